// The bridge's exports: what the older imaging host calls. Every export runs on the host's
// thread; nothing escapes as an exception.
#include "bridge/module/ZelmBridge.h"

#include "bridge/module/HostAcquisition.h"
#include "bridge/module/VemraDentAdaptation.h"
#include "bridge/module/VersionList.h"
#include "foundations/core/Guarded.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/GatedCall.h"

namespace {

VemraDentAdaptation gAdaptation;

// What each export answers once the process has begun to exit: its failure answer. The bridge
// is a guest in the host's process, whose threads may call it while another thread exits: every
// export is counted while it runs, and one that comes once the exit has begun is answered at
// once and touches nothing.
struct RefusedAnswers
{
  int32_t open = -1;
  int32_t close = 0;
  int32_t prepareAcquisition = -1;
  velor::bridge::VersionNode* getVersion = nullptr;
};
constexpr RefusedAnswers kRefused;

// An export: refused as above, and an exception becomes the same failure answer.
template <typename Result, typename Call>
Result Export(Result refused, Call call)
{
  return win32::GatedCall(refused, [&]() -> Result {
    try {
      return call();
    } catch (...) {
      VX_TRACE(TraceLog::ERROR)("Unexpected failure in a bridge export");
      return refused;
    }
  });
}

} // namespace

ZELM_EXPORT int32_t ILMOOpen(void* hostWindow, const char* /*text*/, int32_t /*value*/)
{
  return Export(kRefused.open, [&] { return gAdaptation.Open(hostWindow) ? 1 : -1; });
}

ZELM_EXPORT int32_t ILMOClose()
{
  return Export(kRefused.close, [] { return gAdaptation.Close() ? 1 : 0; });
}

ZELM_EXPORT int32_t ILMOPrepareAcquisition(const SHOST_PATIENT_PARAM* host)
{
  return Export(kRefused.prepareAcquisition,
                [&] { return velor::bridge::PrepareAcquisition(gAdaptation, host); });
}

ZELM_EXPORT velor::bridge::VersionNode* pTWGetVersion()
{
  return Export(kRefused.getVersion, [] { return velor::bridge::GetVersionList(); });
}

ZELM_EXPORT velor::bridge::VersionNode* PTWGETVERSION()
{
  return pTWGetVersion();
}

ZELM_EXPORT void TWFreeVersion()
{
  win32::GatedCall([] { velor::core::Guarded([] { velor::bridge::FreeVersionList(); }); });
}

ZELM_EXPORT void TWFREEVERSION()
{
  TWFreeVersion();
}
