#include "pluginhost/AcquisitionStop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "acquisition/interface/PluginInterface.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/DevicePlugin.h"
#include "twain/tests/ScriptedPluginSetup.h"

using namespace velor::pluginhost;

namespace {

namespace acq = velor::acquisition;

// What the scripted plug-in logs when its channel 7 is set to "disabled": capability 0x10006,
// one UI4 of four bytes, value 1.
constexpr const char* kChannel7Disabled = "SetCapability 0x7 0x10006 19 4 1 1";

class AcquisitionStopTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setup_.Install("Px5120Plugin", "");
    ASSERT_TRUE(LoadDevice("Px5120Plugin.dll"));
    device_ = FindDeviceByModule("Px5120Plugin.dll");
    ASSERT_NE(device_, nullptr);
    setup_.ClearLog("Px5120Plugin");
  }
  void TearDown() override
  {
    // The stop state is the process's: nothing of one case reaches the next.
    BeginAcquisitions();
    AcquisitionReturned();
    UnloadDevices();
  }

  // Steps, blank-separated: "begin", "stop", "returned", "enabled:<channel>",
  // "disabled:<channel>".
  void Run(const std::string& steps)
  {
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
      if (step == "begin")
        BeginAcquisitions();
      else if (step == "stop")
        StopAcquisitions();
      else if (step == "returned")
        AcquisitionReturned();
      else if (step.starts_with("enabled:"))
        NoteSensorState(device_, std::stoi(step.substr(8)), acq::SensorState::Enabled);
      else if (step.starts_with("disabled:"))
        NoteSensorState(device_, std::stoi(step.substr(9)), acq::SensorState::Disabled);
      else
        FAIL() << "unknown step " << step;
    }
  }

  // The sets the plug-in received.
  std::vector<std::string> SetsReceived() const
  {
    std::vector<std::string> sets;
    for (const std::string& line : setup_.Log("Px5120Plugin"))
      if (line.starts_with("SetCapability"))
        sets.push_back(line);
    return sets;
  }

  velor::twain::testing::ScriptedPluginSetup setup_;
  DevicePlugin* device_ = nullptr;
};

// A stop reaches the channel that acquires, whether it was asked before the channel reported its
// acquisition running or while it runs; it never reaches a channel that has finished, nor an
// acquisition begun after it.
TEST_F(AcquisitionStopTest, AStopReachesTheRunningChannelAndNothingElse)
{
  const struct
  {
    const char* name;
    const char* steps;
    bool told;
    bool stopped;
  } cases[] = {
      {"asked before the channel reports its state", "begin stop enabled:7", true, true},
      {"asked while the channel runs", "begin enabled:7 stop", true, true},
      {"another channel ended meanwhile", "begin enabled:7 disabled:8 stop", true, true},
      {"asked of an earlier run", "stop begin enabled:7", false, false},
      {"the channel reported its end", "begin enabled:7 disabled:7 stop", false, true},
      {"its Acquire returned", "begin enabled:7 returned stop", false, true},
      {"no channel runs", "begin stop", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BeginAcquisitions();
    AcquisitionReturned();
    setup_.ClearLog("Px5120Plugin");
    ASSERT_NO_FATAL_FAILURE(Run(c.steps));
    EXPECT_EQ(SetsReceived(),
              c.told ? std::vector<std::string>{kChannel7Disabled} : std::vector<std::string>{});
    EXPECT_EQ(AcquisitionsStopped(), c.stopped);
  }
}

} // namespace
