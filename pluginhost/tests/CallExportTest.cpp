// A plug-in whose gate has closed refuses the host's call with errno ESHUTDOWN: the process
// exits, whichever module's exit handlers run first, and the host closes its own gate on it (in
// a process of its own: the gate stays closed for good).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win32/ExitGate.h"
#include "pluginhost/PluginWrapper.h"

namespace call_export_test {
namespace {

int32_t Answers()
{
  return 1;
}

// What a plug-in's export answers once its gate has closed.
int32_t Refuses()
{
  errno = ESHUTDOWN;
  return 0;
}

TEST(CallExport, APlugInsRefusalAtExitClosesTheHostsGate)
{
  EXPECT_EXIT(
      {
        // An ESHUTDOWN left over from before the call says nothing of it.
        errno = ESHUTDOWN;
        if (velor::pluginhost::CallExport(&Answers) != 1 || win32::ExitGate::Closing())
          std::_Exit(1);
        if (velor::pluginhost::CallExport(&Refuses) != 0 || !win32::ExitGate::Closing())
          std::_Exit(2);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace call_export_test
