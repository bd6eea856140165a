// The bridge's exports: what the older imaging host calls. Every export runs on the host's
// thread; nothing escapes as an exception.
#include "bridge/module/ZelmBridge.h"

#include "bridge/module/HostAcquisition.h"
#include "bridge/module/VemraDentAdaptation.h"
#include "bridge/module/VersionList.h"
#include "foundations/core/TraceLog.h"

namespace {

VemraDentAdaptation gAdaptation;

template <typename Call>
auto Guarded(Call call, decltype(call()) failure) -> decltype(call())
{
  try {
    return call();
  } catch (...) {
    VX_TRACE(TraceLog::ERROR)("Unexpected failure in a bridge export");
    return failure;
  }
}

} // namespace

ZELM_EXPORT int32_t ILMOOpen(void* hostWindow, const char* /*text*/, int32_t /*value*/)
{
  return Guarded([&] { return gAdaptation.Open(hostWindow) ? 1 : -1; }, -1);
}

ZELM_EXPORT int32_t ILMOClose()
{
  return Guarded([] { return gAdaptation.Close() ? 1 : 0; }, 0);
}

ZELM_EXPORT int32_t ILMOPrepareAcquisition(const SHOST_PATIENT_PARAM* host)
{
  return Guarded([&] { return velor::bridge::PrepareAcquisition(gAdaptation, host); }, -1);
}

ZELM_EXPORT velor::bridge::VersionNode* pTWGetVersion()
{
  return Guarded([] { return velor::bridge::GetVersionList(); },
                 static_cast<velor::bridge::VersionNode*>(nullptr));
}

ZELM_EXPORT velor::bridge::VersionNode* PTWGETVERSION()
{
  return pTWGetVersion();
}

ZELM_EXPORT void TWFreeVersion()
{
  try {
    velor::bridge::FreeVersionList();
  } catch (...) {
  }
}

ZELM_EXPORT void TWFREEVERSION()
{
  TWFreeVersion();
}
