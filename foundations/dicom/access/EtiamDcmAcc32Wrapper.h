#pragma once

#include "foundations/core/ExternalLibrary.h"
#include "platform/dcmacc/DcmAcc.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {

// The access library ("dcmacc32.dll"), loaded by name on first use and bound by name. One
// process-wide instance exists; its entry pointers below are read by the adapters over the
// library once EnsureDcmAcc32Loaded has answered true.
class EtiamDcmAcc32Wrapper : public ExternalLibrary
{
public:
  EtiamDcmAcc32Wrapper() = default;
  ~EtiamDcmAcc32Wrapper() override = default;

  // Looks up every name in table order (a missing one does not stop the others); true only
  // when all were found. False without a loaded module.
  bool BindFunctions() override;
};

// The library's entry points, null until bound.
namespace DcmAcc32 {
#define DCMACC_FUNCTION(name) extern decltype(&::name) name;
#include "platform/dcmacc/DcmAccFunctions.inc"
#undef DCMACC_FUNCTION
} // namespace DcmAcc32

// Loads and binds the library the first time (once per process, whichever threads ask at
// once); true when every entry point is bound. A library that lacks a name is never used.
bool EnsureDcmAcc32Loaded();
// Whether the library loads at all: a temporary load, nothing bound, the process-wide
// instance untouched.
bool IsDcmAcc32Available();

} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
