// A module holding the access-library binding, as a plug-in does: the library is looked for
// beside this module.
#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"

namespace codec = VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// The probe's exports, which the tests find by name.
PROBE_EXPORT int ProbeEnsure();
PROBE_EXPORT int ProbeAvailable();
PROBE_EXPORT int ProbeBoundCount();
PROBE_EXPORT int ProbeIsDicomFile(const char* path);

PROBE_EXPORT int ProbeEnsure()
{
  return codec::EnsureDcmAcc32Loaded() ? 1 : 0;
}

PROBE_EXPORT int ProbeAvailable()
{
  return codec::IsDcmAcc32Available() ? 1 : 0;
}

// How many entry points are bound.
PROBE_EXPORT int ProbeBoundCount()
{
  int count = 0;
#define DCMACC_FUNCTION(name) count += codec::DcmAcc32::name != nullptr ? 1 : 0;
#include "platform/dcmacc/DcmAccFunctions.inc"
#undef DCMACC_FUNCTION
  return count;
}

// A call through the bound entries: -1 when the library is not usable.
PROBE_EXPORT int ProbeIsDicomFile(const char* path)
{
  if (!codec::EnsureDcmAcc32Loaded())
    return -1;
  return codec::DcmAcc32::dcIsDicomFile(path);
}
