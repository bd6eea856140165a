#include "twain/CTwainCR.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/MessageBox.h"
#include "pluginhost/DeviceManager.h"
#include "testing/TraceCapture.h"
#include "twain/core/CDSCore.h"
#include "twain/tests/ScriptedPluginSetup.h"

using namespace velor::twain;
using namespace velor::pluginhost;

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

class DataSourceCoreTest : public ::testing::Test
{
protected:
  // Devices left loaded by an acquisition that opened none still hold the open reference.
  void TearDown() override { dispatcher_.GetDataSource().CloseDevices(); }

  // A file the plug-in "stored" that the data source cannot read.
  std::string WriteUnreadable(const std::string& name) const
  {
    const std::filesystem::path folder = setup_.Root().Path() / "images" / "Data";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name) << "not a DICOM file";
    return (folder / name).string();
  }

  velor::twain::testing::ScriptedPluginSetup setup_;
  CTwainCR dispatcher_;
  int window_ = 0;
};

// The exact order in which the data source drives one plug-in, with the arguments it passes.
TEST_F(DataSourceCoreTest, DrivesThePluginInOrder)
{
  const std::string first = WriteUnreadable("a_1.dcm");
  const std::string second = WriteUnreadable("a_2.dcm");
  setup_.Install("Px5120Plugin", "image " + first + "\nimage " + second + "\n");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_THAT(
      setup_.Log("Px5120Plugin"),
      ElementsAre(
          // load and bind, set up
          "GetDeviceId", "SetCapability 0x10000000 0x10004 19 4 1 1",
          "SetCapability 0x2 0x1000c 26 4 1 pointer", "GetCapability 0x10000000 0x0 30 256 1",
          // open: the plug-in reports its channel from inside Open
          "Close", "Open callback", "GetCapability 0x10000000 0x2 26 4 1",
          "GetCapability 0x10000000 0x3 8218 4 8", "GetCapability 0x10810000 0x20000 19 4 1",
          "GetCapability 0x10000000 0x4 26 4 1", "GetCapability 0x10000000 0x5 26 4 1",
          // the acquisition is chosen, then acquires; each image reported by event 2
          "GetCapability 0x10810000 0x20000 19 4 1", "GetCapability 0x10810000 0x10018 19 4 1",
          "Acquire 0x10810000", "GetCapability 0x11010001 0x2 26 4 1",
          "GetCapability 0x11010001 0x3 8218 4 8", "GetCapability 0x11010001 0x0 30 256 1",
          "GetCapability 0x11010002 0x2 26 4 1", "GetCapability 0x11010002 0x3 8218 4 8",
          "GetCapability 0x11010002 0x0 30 256 1",
          // close the devices, then unload (close again and unbind)
          "Close", "Close", "Close"));
  EXPECT_TRUE(GetDevices().empty());
  EXPECT_TRUE(dispatcher_.GetPendingImages().empty());
}

// An image that cannot be turned into a pending image keeps its file, in "Failed" beside the
// image folder, so the exposure is not lost.
TEST_F(DataSourceCoreTest, UnusableFilesAreKeptNotDeleted)
{
  const std::string first = WriteUnreadable("s_1.dcm");
  const std::string again = WriteUnreadable("s_2.dcm");
  const std::filesystem::path failed = setup_.Root().Path() / "images" / "Failed";
  std::filesystem::create_directories(failed);
  std::ofstream(failed / "s_2.dcm") << "an older one";
  setup_.Install("Px5120Plugin", "image " + first + "\nimage " + again + "\n");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(again));
  EXPECT_TRUE(std::filesystem::exists(failed / "s_1.dcm"));
  EXPECT_TRUE(std::filesystem::exists(failed / "s_2_1.dcm"));
  std::ifstream older(failed / "s_2.dcm");
  std::string text;
  std::getline(older, text);
  EXPECT_EQ(text, "an older one");
  EXPECT_EQ(velor::twain::KeepFailedFile(first), "");
}

// A failed acquisition may have stored images before it failed: they are taken all the same
// (here unreadable, so kept in "Failed" rather than left or deleted) and the user is told.
TEST_F(DataSourceCoreTest, ImagesOfAFailedAcquisitionAreTakenAndTheUserIsTold)
{
  const std::string first = WriteUnreadable("f_1.dcm");
  setup_.Install("Px5120Plugin", "acquire 0\nimage " + first + "\n");
  std::vector<std::string> boxes;
  const auto previous = win32::SetMessageBoxHandler(
      [&](const std::string& text, const std::string& caption, uint32_t) {
        boxes.push_back(caption + ": " + text);
        return win32::IDOK;
      });
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  win32::SetMessageBoxHandler(previous);
  EXPECT_THAT(setup_.Log("Px5120Plugin"), Contains("GetCapability 0x11010001 0x0 30 256 1"));
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(setup_.Root().Path() / "images" / "Failed" / "f_1.dcm"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_THAT(boxes[0], ::testing::HasSubstr("Not every image of the acquisition could be taken"));
  EXPECT_THAT(boxes[0], ::testing::HasSubstr("0 image(s) were received"));
}

// The opening of the devices on the scan thread tells the trace what it did, in its own words:
// the loading ahead of it (at MSG_ENABLEDS) has its own.
TEST_F(DataSourceCoreTest, TheOpeningTracesItsSteps)
{
  setup_.Install("Px5120Plugin", "");
  velor::testing::TraceCapture trace;
  dispatcher_.Acquire(&window_);
  std::vector<std::string> opening;
  for (const std::string& text : trace.Texts())
    if (text.rfind("CRDataSource::", 0) == 0 || text.rfind("CDSCore::Open", 0) == 0)
      opening.push_back(text);
  EXPECT_THAT(opening, ElementsAre("CRDataSource::Load entry", "CRDataSource::Load ended status 1",
                                   "CRDataSource::Open entry", "CDSCore::Open entry",
                                   "CDSCore::Open LoadDevices ended 1",
                                   "CRDataSource::Open ended status 1"));
}

// The open succeeds when any device opens, wherever it stands in the list.
TEST_F(DataSourceCoreTest, AnyOpenedDeviceAcquires)
{
  const struct
  {
    const char* px5120Script;
    const char* merovaleScript;
    const char* acquiring;
  } cases[] = {
      {"", "deviceindex 3\nopen 0\n", "Px5120Plugin"},
      {"open 0\n", "deviceindex 3\n", "MerovalePlugin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acquiring);
    setup_.ClearLog("Px5120Plugin");
    setup_.ClearLog("MerovalePlugin");
    setup_.Install("Px5120Plugin", c.px5120Script);
    setup_.Install("MerovalePlugin", c.merovaleScript);
    dispatcher_.Acquire(&window_);
    EXPECT_THAT(setup_.Log(c.acquiring), Contains(::testing::StartsWith("Acquire ")));
    EXPECT_TRUE(GetDevices().empty());
  }
}

TEST_F(DataSourceCoreTest, OnlyDevicesWithASuitableAcquisitionAcquire)
{
  setup_.Install("Px5120Plugin", "sensortype 256\n");
  setup_.Install("DuerrPlugin", "deviceindex 4\n");
  setup_.Install("MerovalePlugin", "deviceindex 3\nanswer10018 1\n");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_THAT(setup_.Log("Px5120Plugin"), Not(Contains("Acquire 0x10810000")));
  EXPECT_THAT(setup_.Log("DuerrPlugin"), Contains("Acquire 0x20810000"));
  EXPECT_THAT(setup_.Log("MerovalePlugin"), Not(Contains("Acquire 0x18810000")));
  // Each was closed and unloaded.
  for (const char* name : {"Px5120Plugin", "DuerrPlugin", "MerovalePlugin"}) {
    const auto log = setup_.Log(name);
    ASSERT_GE(log.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(log.end() - 3, log.end()),
                ElementsAre("Close", "Close", "Close"))
        << name;
  }
}

// When no device opens, the devices stay loaded without being closed; the next enable finds
// them, neither loads nor opens them, acquires on them and then closes and unloads them.
TEST_F(DataSourceCoreTest, DevicesThatDidNotOpenStayUntilTheNextAcquisition)
{
  setup_.Install("Px5120Plugin", "open 0\n");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_EQ(GetDevices().size(), 1u);
  const size_t calls = setup_.Log("Px5120Plugin").size();
  EXPECT_EQ(setup_.Log("Px5120Plugin").back(), "Open callback");

  setup_.WriteScript("Px5120Plugin", "");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_TRUE(GetDevices().empty());
  const auto log = setup_.Log("Px5120Plugin");
  // No second load, no open, no acquisition (no patient object): closing and unloading only.
  EXPECT_THAT(std::vector<std::string>(log.begin() + static_cast<ptrdiff_t>(calls), log.end()),
              ElementsAre("Close", "Close", "Close"));
}

TEST_F(DataSourceCoreTest, EarlierPendingImagesStillCount)
{
  PendingImage earlier;
  earlier.image = std::make_unique<VXImage>();
  ASSERT_TRUE(earlier.image->Allocate(2, 2, 1, 8, 0));
  dispatcher_.GetPendingImages().push_back(std::move(earlier));
  setup_.Install("Px5120Plugin", "");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 0);
  EXPECT_EQ(dispatcher_.GetPendingImages().size(), 1u);
}

TEST_F(DataSourceCoreTest, NothingToLoad)
{
  // No plug-in in the folder: nothing loads, nothing is closed.
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_TRUE(GetDevices().empty());
  // The failed plug-in start keeps the device, which then cannot open.
  setup_.Install("Px5120Plugin", "deviceid -1\n");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_EQ(GetDevices().size(), 1u);
}

// An enable that found no plug-in leaves nothing behind: a plug-in installed afterwards is
// loaded, opened and acquires at the next one.
TEST_F(DataSourceCoreTest, APluginInstalledAfterAnEnableThatFoundNoneAcquiresAtTheNext)
{
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  EXPECT_TRUE(GetDevices().empty());
  setup_.Install("Px5120Plugin", "");
  EXPECT_EQ(dispatcher_.Acquire(&window_), 1);
  const std::vector<std::string> log = setup_.Log("Px5120Plugin");
  EXPECT_THAT(log, Contains("Open callback"));
  EXPECT_THAT(log, Contains(::testing::StartsWith("Acquire 0x")));
  EXPECT_TRUE(GetDevices().empty());
}

} // namespace
