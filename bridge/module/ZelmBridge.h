// The bridge's exports, which the older imaging host finds by name. The upper-case version
// entries are the same calls under the names older hosts look for.
#pragma once

#include <cstdint>

#include "bridge/records/HostRecords.h"

#define ZELM_EXPORT extern "C" __attribute__((visibility("default")))

ZELM_EXPORT int32_t ILMOOpen(void* hostWindow, const char* text, int32_t value);
ZELM_EXPORT int32_t ILMOClose();
ZELM_EXPORT int32_t ILMOPrepareAcquisition(const SHOST_PATIENT_PARAM* host);
ZELM_EXPORT velor::bridge::VersionNode* pTWGetVersion();
ZELM_EXPORT velor::bridge::VersionNode* PTWGETVERSION();
ZELM_EXPORT void TWFreeVersion();
ZELM_EXPORT void TWFREEVERSION();
