#pragma once

#include <cstdint>
#include <string>

#include "bridge/records/HostRecords.h"

class CPluginAdaptation;

// The host's side of one acquisition: its patient record turned into the acquisition input
// record, the run, and the messages that end the call.
namespace velor::bridge {

// 0 when an acquisition ran and succeeded, -1 otherwise (also for a null record, which sends
// nothing). A failure sends 0x722 (1); every call with a record ends with 0x721 (0, 0).
int32_t PrepareAcquisition(CPluginAdaptation& adaptation, const SHOST_PATIENT_PARAM* host);

// Traces the input record, one INFORMATION line per value.
void TraceInputRecord(const SACQUISITION_INPUT_PARAM_V1& input);

// Host text (the system's ANSI code page, read as UTF-8 when the code page has no converter) as
// well-formed UTF-8 (core::DecodeToUtf8). A byte that does not decode there (most often a lead
// byte the host's 64-byte field cut off, or ill-formed UTF-8 under code page 65001) is left out
// on its own and the value's label traced at WARNING; every other character is kept.
std::string HostTextToUtf8(const char* text, const char* label);

} // namespace velor::bridge
