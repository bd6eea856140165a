/*
 * Drives the device manager against a scripted plug-in and checks both the objects it builds and
 * the calls the plug-in logs. A script is installed before the load, Open builds the patient,
 * study and acquisitions from it, and Acquire or OnPluginMessage feeds events back, which
 * EventRecorder keeps as text. The loaded devices are shared state that outlives a test body, so
 * TearDown unloads them. Reference counts are compared with exact numbers to show that objects
 * give back what they hold.
 */
#include "pluginhost/DeviceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "acquisition/interface/ObjectId.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageQueue.h"
#include "pluginhost/AcquisitionParametersValidation.h"
#include "pluginhost/AcquisitionPlugin.h"
#include "pluginhost/IPatient.h"
#include "pluginhost/IStudy.h"
#include "pluginhost/_3DAcquisitionPlugin.h"
#include "twain/tests/ScriptedPluginSetup.h"

using namespace velor::pluginhost;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace acq = velor::acquisition;

// Device index 2, as the scripted plug-in numbers by default.
constexpr int32_t kDeviceId = 0x10000000;
// Channel ids step by 0x10000: channel 8 is 0x10810000 + 7 * 0x10000 = 0x10880000, the id that the
// channel limit test expects.
constexpr int32_t kChannel1 = 0x10810000;
constexpr int32_t kChannel2 = 0x10820000;

class DeviceManagerTest : public ::testing::Test
{
protected:
  void TearDown() override { UnloadDevices(); }

  // Null when the load fails. The device list holds the only reference, so the pointer is borrowed
  // and must not be used after UnloadDevices.
  DevicePlugin* LoadOne(const std::string& script, const std::string& name = "Px5120Plugin")
  {
    setup_.Install(name, script);
    if (!LoadDevice(name + ".dll"))
      return nullptr;
    return FindDeviceByModule(name + ".dll");
  }

  velor::twain::testing::ScriptedPluginSetup setup_;
};

// Records every event an object raises, as "<object id>:<event>:<list size>".
class EventRecorder : public IDMObjectListener
{
public:
  void Notify(IDMObject* object, int32_t event, intptr_t p1, const void* p2) override
  {
    size_t size = 0;
    // p2 is read as an acquisition list only when p1 is 1; otherwise the size stays 0.
    if (p1 == 1 && p2 != nullptr)
      size = static_cast<const AcquisitionList*>(p2)->size();
    char text[64];
    // Event 0 of device 0x10000000 with two acquisitions gives "10000000:0:2". The longest text
    // needs 42 of the 64 bytes: 8 hex digits, an 11-character event, a 20-digit size, two colons
    // and the terminator.
    std::snprintf(text, sizeof text, "%x:%d:%zu", static_cast<uint32_t>(object->GetObjectId()),
                  event, size);
    events.emplace_back(text);
  }
  std::vector<std::string> events;
};

TEST_F(DeviceManagerTest, LoadsFromThePluginFolderOnce)
{
  setup_.Install("Px5120Plugin", "");
  // Three names give one device: the second module is not installed, and the third differs from
  // the first only in case. One loaded module is enough for true.
  EXPECT_TRUE(LoadDevices({"Px5120Plugin.dll", "DuerrPlugin.dll", "px5120plugin.DLL"}));
  ASSERT_EQ(GetDevices().size(), 1u);
  DevicePlugin* device = GetDevices().front();
  EXPECT_EQ(device->GetObjectId(), kDeviceId);
  EXPECT_EQ(device->GetRefCount(), 1); // the list's
  EXPECT_THAT(setup_.Log("Px5120Plugin"), ElementsAre("GetDeviceId"));
  EXPECT_EQ(FindDeviceByModule("PX5120PLUGIN.DLL"), device);

  UnloadDevices();
  EXPECT_TRUE(GetDevices().empty());
  // Closing the device, then unbinding it.
  EXPECT_THAT(setup_.Log("Px5120Plugin"), ElementsAre("GetDeviceId", "Close", "Close"));
}

// A module that is not in the plug-in folder is not looked for in the current folder, nor in the
// host program's folder: only by absolute path in the plug-in folder (or in the absolute folder
// its own name gives).
TEST_F(DeviceManagerTest, NeverLoadsFromTheCurrentFolder)
{
  const std::filesystem::path planted = setup_.Root().Path() / "planted";
  setup_.Install("DuerrPlugin", "", planted);
  const std::string before = win32::GetCurrentDirectory();
  // The module now lies in the current folder, so a search there would find it and make the checks
  // below fail.
  ASSERT_TRUE(win32::SetCurrentDirectory(planted.string()));
  EXPECT_FALSE(LoadDevices({"DuerrPlugin.dll"}));
  // This name has a folder part, but a relative one, which must not count as the module's own
  // folder.
  EXPECT_FALSE(LoadDevices({"./DuerrPlugin.dll"}));
  // The current folder belongs to the process, so it is put back before anything else runs.
  win32::SetCurrentDirectory(before);
  EXPECT_TRUE(GetDevices().empty());
  EXPECT_THAT(setup_.Log("DuerrPlugin", planted), IsEmpty());

  // Named with its absolute folder, the module is found there.
  EXPECT_TRUE(LoadDevice((planted / "DuerrPlugin.dll").string()));
  EXPECT_THAT(setup_.Log("DuerrPlugin", planted), ElementsAre("GetDeviceId"));
}

TEST_F(DeviceManagerTest, ModuleWithoutAllExportsIsClosedOnceAndNotUsed)
{
  setup_.Install("MerovalePlugin", "", /*partial=*/true);
  EXPECT_FALSE(LoadDevices({"MerovalePlugin.dll"}));
  EXPECT_TRUE(GetDevices().empty());
  // BindAll stops at the first export it cannot find, so seeing Close means that it was bound
  // before the missing one was reached. UnbindPlugin then calls it and clears the wrapper, which
  // leaves no entry for a second call.
  EXPECT_THAT(setup_.Log("MerovalePlugin"), ElementsAre("Close"));
}

TEST_F(DeviceManagerTest, OpenCreatesPatientStudyAndEnabledAcquisitions)
{
  DevicePlugin* device = LoadOne("channels 2\n");
  ASSERT_NE(device, nullptr);
  EventRecorder recorder;
  device->GetListeners().push_back(&recorder);
  ASSERT_TRUE(device->Open());
  ASSERT_NE(device->GetPatient(), nullptr);
  EXPECT_EQ(device->GetPatient()->GetObjectId(), acq::PatientOf(kDeviceId));
  EXPECT_EQ(device->GetStudy()->GetObjectId(), acq::StudyOf(kDeviceId));
  std::vector<int32_t> ids;
  for (IAcquisition* acquisition : device->GetAcquisitions()) {
    ids.push_back(acquisition->GetObjectId());
    EXPECT_TRUE(acquisition->IsEnabled());
    EXPECT_EQ(acquisition->GetSensorType(), 512u);
    EXPECT_FALSE(acquisition->HasCapability10018());
  }
  EXPECT_THAT(ids, ElementsAre(kChannel1, kChannel2));
  // One event for the whole list, not one for each acquisition.
  EXPECT_THAT(recorder.events, ElementsAre("10000000:0:2"));
  // Device, list, patient, study and two acquisitions.
  EXPECT_EQ(device->GetRefCount(), 5);

  // Opening again closes first and makes every object anew.
  IPatient* before = device->GetPatient();
  ASSERT_TRUE(device->Open());
  EXPECT_NE(device->GetPatient(), nullptr);
  EXPECT_EQ(device->GetAcquisitions().size(), 2u);
  (void)before;
  // Had the first four objects kept their references, the count would be 9 instead of 5.
  EXPECT_EQ(device->GetRefCount(), 5);

  EXPECT_TRUE(device->Close());
  EXPECT_EQ(device->GetPatient(), nullptr);
  EXPECT_TRUE(device->GetAcquisitions().empty());
  EXPECT_EQ(device->GetRefCount(), 1);
  // The recorder dies with the test body, while TearDown unloads the device later, so it must
  // leave the listener list first.
  device->GetListeners().clear();
}

TEST_F(DeviceManagerTest, ChannelListChangesAndLimits)
{
  DevicePlugin* device = LoadOne("channels 9\nsensortype 288\n");
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open());
  ASSERT_EQ(device->GetAcquisitions().size(), 8u); // the ninth is not seen
  // Sensor type 288 makes the channel a three-dimensional acquisition.
  EXPECT_NE(dynamic_cast<_3DAcquisitionPlugin*>(device->GetAcquisitions().front()), nullptr);

  // The plug-in now lists two: six go, each disabled, with one device event.
  setup_.WriteScript("Px5120Plugin", "channels 2\n");
  EventRecorder deviceEvents;
  EventRecorder keptEvents;
  EventRecorder goneEvents;
  device->GetListeners().push_back(&deviceEvents);
  device->GetAcquisitions().front()->GetListeners().push_back(&keptEvents);
  // The last of the eight is channel 8, which will go; the first is channel 1, which stays.
  device->GetAcquisitions().back()->GetListeners().push_back(&goneEvents);
  OnPluginMessage(kDeviceId, acq::ChannelListChanged);
  EXPECT_EQ(device->GetAcquisitions().size(), 2u);
  // Eight channels less the two still listed make the 6 in the device's event; the dropped
  // acquisition's own event carries no list.
  EXPECT_THAT(deviceEvents.events, ElementsAre("10000000:1:6"));
  EXPECT_THAT(goneEvents.events, ElementsAre("10880000:1:0"));
  EXPECT_THAT(keptEvents.events, IsEmpty());
  // The dropped acquisition's recorder needs no removal here: that acquisition has left the
  // device, and back() would now give channel 2.
  device->GetAcquisitions().front()->GetListeners().clear();
  device->GetListeners().clear();
  // The list, patient, study and the two acquisitions left.
  EXPECT_EQ(device->GetRefCount(), 5);
}

TEST_F(DeviceManagerTest, EventsReachTheAcquisitionOfTheirChannel)
{
  // Acquiring on channel 1 plays these events for both channels. The third id is neither channel's
  // own, yet it must arrive at channel 1, followed by one image event for each path in the order
  // of the script.
  const std::string script = "channels 2\n"
                             "event 0x10810000 3\n"
                             "event 0x10820000 3\n"
                             "event 0x11010007 5\n"
                             "image /data/one.dcm\n"
                             "image /data/two.dcm\n";
  DevicePlugin* device = LoadOne(script);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open());
  IAcquisition* first = device->GetAcquisitions().front();
  IAcquisition* second = device->GetAcquisitions().back();
  EventRecorder firstEvents;
  EventRecorder secondEvents;
  first->GetListeners().push_back(&firstEvents);
  second->GetListeners().push_back(&secondEvents);
  // Mouse input queued meanwhile is dropped; key presses stay.
  win32::PostMessage(nullptr, win32::WM_KEYDOWN, 1, 0);
  win32::PostMessage(nullptr, win32::WM_LBUTTONDOWN, 2, 0);

  // The scripted events and images have arrived by the time Acquire returns, so the checks below
  // need no waiting.
  ASSERT_TRUE(first->Acquire());
  std::vector<std::string> paths;
  for (IImage* image : first->GetImages()) {
    std::string path;
    image->GetFilePath(path);
    paths.push_back(path);
    EXPECT_EQ(image->GetOwner(), first);
  }
  EXPECT_THAT(paths, ElementsAre("/data/one.dcm", "/data/two.dcm"));
  // Sensor state 1 gives event 5; plug-in event 5 gives 8; images give 2.
  EXPECT_THAT(firstEvents.events,
              ElementsAre("10810000:5:0", "10810000:8:0", "10810000:2:0", "10810000:2:0"));
  EXPECT_THAT(secondEvents.events, ElementsAre("10820000:5:0"));
  EXPECT_TRUE(second->GetImages().empty());
  win32::QueuedMessage message;
  // The range from WM_MOUSEMOVE to WM_MBUTTONDBLCLK covers the queued button press. Peeking
  // without removal leaves the queue as it is for the next check.
  EXPECT_FALSE(win32::PeekMessage(message, nullptr, win32::WM_MOUSEMOVE, win32::WM_MBUTTONDBLCLK,
                                  win32::PM_NOREMOVE));
  // A zero range matches any message, so this takes the first one left. Removing it also keeps the
  // key press from reaching later tests.
  EXPECT_TRUE(win32::PeekMessage(message, nullptr, 0, 0, win32::PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<uint32_t>(win32::WM_KEYDOWN));

  // Images hold their acquisition, which holds the device.
  EXPECT_TRUE(first->ReleaseImages());
  EXPECT_TRUE(first->GetImages().empty());
  first->GetListeners().clear();
  second->GetListeners().clear();
}

// A plug-in that drops its channels when it closes (as the plate scanners do) after an
// acquisition: the dropped acquisition still holds its images, which hold it. Its images go with
// it, so closing gives back every reference the objects took on the device.
TEST_F(DeviceManagerTest, ChannelDroppedWithImagesReleasesTheDevice)
{
  const std::string script = "channels 1\n"
                             "event 0x11010007 5\n"
                             "image /data/one.dcm\n";
  DevicePlugin* device = LoadOne(script);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open());
  IAcquisition* acquisition = device->GetAcquisitions().front();
  ASSERT_TRUE(acquisition->Acquire());
  ASSERT_EQ(acquisition->GetImages().size(), 1u);
  EXPECT_EQ(acquisition->GetRefCount(), 2); // the device's list and the image

  setup_.WriteScript("Px5120Plugin", "channels 0\n");
  // If the image stayed behind, its acquisition would keep a reference on the device: the count
  // would be 4 here instead of 3, and 2 after Close instead of 1.
  OnPluginMessage(kDeviceId, acq::ChannelListChanged);
  EXPECT_TRUE(device->GetAcquisitions().empty());
  // The list, patient and study.
  EXPECT_EQ(device->GetRefCount(), 3);
  EXPECT_TRUE(device->Close());
  EXPECT_EQ(device->GetRefCount(), 1);
}

TEST_F(DeviceManagerTest, CallsForUnknownObjectsAreIgnored)
{
  DevicePlugin* device = LoadOne("");
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open());
  // From here on the device pointer is stale; the messages below name their objects by id alone.
  UnloadDevices();
  // Cleared after the unload, so that its Close calls do not count as answers to the messages.
  setup_.ClearLog("Px5120Plugin");
  OnPluginMessage(kDeviceId, acq::ChannelListChanged);
  OnPluginMessage(kChannel1, 3);
  EXPECT_THAT(setup_.Log("Px5120Plugin"), IsEmpty());
}

TEST_F(DeviceManagerTest, FailedStartKeepsTheDeviceButEveryCallFails)
{
  // An id of -1 from the plug-in does not fail the load, so the device is still found by its
  // module name.
  DevicePlugin* device = LoadOne("deviceid -1\n");
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetObjectId(), -1);
  EXPECT_FALSE(device->Open());
  std::string name;
  EXPECT_FALSE(device->GetPluginName(name));
  EXPECT_EQ(device->GetPatient(), nullptr);
}

TEST_F(DeviceManagerTest, DeviceCapabilityCalls)
{
  DevicePlugin* device =
      LoadOne("deviceindex 4\nname PX5120 scanner\nversion Px5120Plugin##1.1.0.20##28/01/09\n"
              "version no separators\n");
  ASSERT_NE(device, nullptr);
  setup_.ClearLog("Px5120Plugin");
  uint32_t level = 1;
  EXPECT_TRUE(device->SetTraceLevel(&level));
  // The address of any variable will do as a window: the log shows only that a pointer came. This
  // set goes to object 0x2, not to the device's id.
  int window = 0;
  EXPECT_TRUE(device->SetHostWindow(&window));
  std::string name;
  EXPECT_TRUE(device->GetPluginName(name));
  EXPECT_EQ(name, "PX5120 scanner");
  SubModuleVersionList versions;
  ASSERT_TRUE(device->GetSubModuleVersions(versions));
  // Two version lines were scripted. The one with "##" splits into name, version and date; the one
  // without is left out and does not fail the call.
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions.front().name, "Px5120Plugin");
  EXPECT_EQ(versions.front().version, "1.1.0.20");
  EXPECT_EQ(versions.front().date, "28/01/09");
  EXPECT_THAT(setup_.Log("Px5120Plugin"),
              ElementsAre("SetCapability 0x20000000 0x10004 19 4 1 1",
                          "SetCapability 0x2 0x1000c 26 4 1 pointer",
                          "GetCapability 0x20000000 0x0 30 256 1",
                          "GetCapability 0x20000000 0x10003 8222 512 10"));

  ASSERT_TRUE(device->Unbind());
  EXPECT_FALSE(device->GetPluginName(name));
  EXPECT_FALSE(device->Close()); // not bound: false, objects released all the same
}

TEST_F(DeviceManagerTest, PatientAndStudySettings)
{
  DevicePlugin* device = LoadOne("");
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open());
  setup_.ClearLog("Px5120Plugin");
  IPatient* patient = device->GetPatient();
  // The parts travel together: index 1 fills the second of five slots and the others go as null.
  EXPECT_TRUE(patient->SetName(1, "Given"));
  // The null text and the index 5, just past the last slot, are refused before the plug-in is
  // called, so neither leaves a line in the log below.
  EXPECT_FALSE(patient->SetNamePart(0, nullptr));
  EXPECT_FALSE(patient->SetName(5, "out of range"));
  EXPECT_TRUE(patient->SetBirthDate(1970, 2, 3));
  EXPECT_TRUE(patient->SetSex(2));
  EXPECT_TRUE(device->GetStudy()->SetStudyInstanceUid("1.2.3"));
  EXPECT_TRUE(device->GetStudy()->Reset());
  EXPECT_THAT(setup_.Log("Px5120Plugin"),
              ElementsAre("SetCapability 0x11800000 0x30000 8222 4 5 null \"Given\" null null null",
                          "SetCapability 0x11800000 0x30002 8211 4 3 1970 2 3",
                          "SetCapability 0x11800000 0x30003 19 4 1 2",
                          "SetCapability 0x12000000 0x40004 30 5 1 \"1.2.3\"",
                          "ResetCapabilities 0x12000000"));
}

class SensorTypeIs : public AcquisitionParametersValidation
{
public:
  // Accepts only what an empty script gives, so each of the other scripts breaks exactly one of
  // the two conditions.
  bool Validate(IAcquisition* acquisition) override
  {
    return acquisition->GetSensorType() == 512 && !acquisition->HasCapability10018();
  }
};

TEST_F(DeviceManagerTest, FindAcquisitionSkipsDisabledAndRefusedChannels)
{
  SensorTypeIs validation;
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"sensortype 256\n", false},
      {"answer10018 1\n", false},
  };
  for (const auto& [script, found] : cases) {
    DevicePlugin* device = LoadOne(script);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Open());
    EXPECT_EQ(FindAcquisition(device, &validation) != nullptr, found) << script;
    // Disabling the only channel must hide it even in the first case, where the validation accepts
    // it.
    device->GetAcquisitions().front()->SetEnabled(false);
    EXPECT_EQ(FindAcquisition(device, &validation), nullptr) << script;
    // The module must be unloaded before the next round: each round loads the same name and has to
    // start with its own script.
    UnloadDevices();
  }
  EXPECT_EQ(FindAcquisition(nullptr, &validation), nullptr);
}

} // namespace
