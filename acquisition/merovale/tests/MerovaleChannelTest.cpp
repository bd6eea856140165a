/*
 * Runs the whole Merovale device against a scanner program whose behaviour a scenario text
 * describes: the images it writes and the fault it shows. Each test lays the device out under a
 * temporary root, opens the module and acquires, then compares what reached the recording store
 * with the raw files still in the image folder. The two belong together, because a raw file may
 * disappear only when its image was stored.
 */
#include "acquisition/merovale/MerovaleInterface.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "acquisition/cr/tests/CrTestRig.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "platform/devices/DeviceLayout.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/ProfileFile.h"
#include "platform/win32/Registry.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::acquisition;

// The message handler is a plain function that cannot reach the fixture, so its messages are
// gathered in a static list.
std::vector<std::string>& Messages()
{
  static std::vector<std::string> messages;
  return messages;
}

// Records a message as "caption: text". Each UTF-16 unit is cut to one byte, which keeps ASCII
// text intact.
int32_t RecordMessage(int32_t, int32_t, const char16_t* caption, int32_t captionLength,
                      const char16_t* text, int32_t textLength)
{
  std::string line;
  for (int32_t i = 0; i < captionLength; ++i)
    line += static_cast<char>(caption[i]);
  line += ": ";
  for (int32_t i = 0; i < textLength; ++i)
    line += static_cast<char>(text[i]);
  Messages().push_back(line);
  return 0;
}

class MerovaleChannelTest : public ::testing::Test
{
protected:
  // A program a failed case left running is stopped with the test.
  void TearDown() override { velor::devices::StopProgramsUnder(root_.Path()); }
  // The list outlives the fixture, so it is emptied here to keep one test's messages out of the
  // next.
  void SetUp() override { Messages().clear(); }

  // Lays out the scanner with the scenario, opens the module and acquires once.
  int32_t Acquire(const std::string& scenario)
  {
    EXPECT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::Merovale, DEVICE_PROGRAMS,
                                             scenario, folders_));
    // The module stays open between calls, so a test can acquire repeatedly with a new scenario
    // each time. The handler is set before Open so that messages raised while opening are recorded
    // too.
    if (!module_.IsOpen()) {
      module_.SetMessageHandler(RecordMessage);
      EXPECT_EQ(module_.Open(velor::testing::RecordEvent), 1);
    }
    return module_.Acquire(kMerovalePlugin.ChannelId());
  }
  fs::path Images() { return win32::NativePath(folders_.imageFolder); }
  std::vector<std::string> Left(const fs::path& folder)
  {
    // Sorted because directory iteration has no fixed order. With the error code, a folder that
    // does not exist gives an empty list instead of an exception.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order of these members matters: the store and the module are built on the device, and
  // destruction in reverse takes them down before the device and the temporary root.
  velor::testing::TempSystemRoot root_;
  MerovaleInterface device_;
  velor::testing::RecordingStore store_{device_};
  PluginModule module_{device_};
  velor::devices::DeviceFolders folders_;
};

// The images differ in kind, size and depth, so each result can be tied to its own image.
// SpacingX=0.04 and SpacingY=0.05 are expected back as {0.05, 0.04}, the row spacing first. Only
// the second image has a holder position, so the first must report none.
constexpr const char* kThreeImages =
    "[Scenario]\nImages=3\n"
    "[Image1]\nKind=intraoral\nKindText=Intra-Oral upper\nWidth=60\nHeight=80\nBits=8\n"
    "SpacingX=0.04\nSpacingY=0.05\n"
    "[Image2]\nKind=panoramic\nWidth=150\nHeight=70\nBits=12\nHolderPosition=7\n"
    "SpacingX=0.1\nSpacingY=0.1\n"
    "[Image3]\nKind=cephalometric\nWidth=90\nHeight=80\nBits=16\n";

TEST_F(MerovaleChannelTest, ReadsEveryAnnouncedRawFileAndDeletesItOnceStored)
{
  // A leftover of an earlier run is moved aside first.
  fs::create_directories(root_.Path() / "c/Ilmo/Images");
  root_.Write("c/Ilmo/Images/cr.raw", "old");
  EXPECT_EQ(Acquire(kThreeImages), 1);

  EXPECT_EQ(win32::GetPrivateProfileString("SCAN INIT", "Image Path", "", folders_.extra),
            "C:\\Ilmo\\Images\\cr.raw");
  const auto images = store_.Images();
  ASSERT_EQ(images.size(), 3u);
  // The header's float spacing as the scanner's program entered it, not widened digit by digit.
  EXPECT_EQ(images[0].imagerPixelSpacing, (std::vector<double>{0.05, 0.04}));
  EXPECT_EQ(images[0].anatomy, "T-54280/SRT/Maxillary right central incisor tooth");
  EXPECT_EQ(images[0].plateType, "Vemra IO");
  EXPECT_TRUE(images[0].holderPositionNull);
  EXPECT_EQ(images[1].bodyPart, "JAW");
  EXPECT_EQ(images[1].plateType, "Vemra PANO");
  EXPECT_FALSE(images[1].holderPositionNull);
  EXPECT_EQ(images[1].holderPosition, 7);
  EXPECT_EQ(images[2].bodyPart, "SKULL");
  EXPECT_EQ(images[2].manufacturer, "Ilmo");
  EXPECT_EQ(images[2].model, "Merovale HS");
  // One series per modality.
  EXPECT_NE(images[0].seriesUid, images[1].seriesUid);
  EXPECT_NE(images[1].seriesUid, images[2].seriesUid);

  // The three new raw files are deleted, while the older one survives in ReadySav with its name
  // unchanged.
  EXPECT_EQ(Left(Images()), std::vector<std::string>{});
  EXPECT_EQ(Left(root_.Path() / "c/Ilmo/ReadySav"), std::vector<std::string>{"cr.raw"});
}

TEST_F(MerovaleChannelTest, OneImageIsCrRaw)
{
  // The scenario has no Images entry, and exactly one image is expected from it.
  EXPECT_EQ(Acquire("[Image1]\nKind=panoramic\nWidth=40\nHeight=30\n"), 1);
  ASSERT_EQ(store_.Images().size(), 1u);
  EXPECT_EQ(Left(Images()), std::vector<std::string>{});
}

TEST_F(MerovaleChannelTest, ConfigErrorStopsBeforeTheProgramStarts)
{
  EXPECT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::Merovale, DEVICE_PROGRAMS,
                                           kThreeImages, folders_));
  // Acquire cannot be used here, because this value has to change after the device is laid out and
  // before the acquisition starts.
  ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::LocalMachine,
                                    "SOFTWARE\\Ilmo\\Dental HS\\Image", "Header", 0),
            win32::RegistryStatus::Ok);
  module_.SetMessageHandler(RecordMessage);
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  EXPECT_EQ(module_.Acquire(kMerovalePlugin.ChannelId()), 0);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Config error: Merovale acquisition software is not properly "
                                      "configured.\r\nAcquisition process will stop."}));
  EXPECT_EQ(Left(Images()), std::vector<std::string>{});
}

// Faults of the program: the failure is reported, every good image is delivered, no file is lost.
TEST_F(MerovaleChannelTest, ProgramFaults)
{
  const struct
  {
    const char* name;
    const char* scenario;
    size_t delivered;
    std::vector<std::string> kept;
  } cases[] = {
      {"fewer files than announced",
       "[Scenario]\nImages=3\n[Image1]\nWidth=20\nHeight=20\n[Image2]\nWrite=0\n"
       "[Image3]\nWidth=20\nHeight=20\n",
       2,
       {}},
      {"truncated raw file",
       "[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\nTruncate=900\n"
       "[Image2]\nWidth=20\nHeight=20\n",
       1,
       {"cr1.raw"}},
      {"crash after writing",
       "[Scenario]\nFault=crash\n[Image1]\nWidth=20\nHeight=20\n",
       0,
       {"cr.raw"}},
  };
  // The cases share one store and one module. A missing second file must not keep the third from
  // being read, a truncated file stays on disk beside the good image's deletion, and a crash
  // delivers nothing even though a file was written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store keeps the images of earlier cases, so only the increase belongs to this one.
    const size_t before = store_.Images().size();
    EXPECT_EQ(Acquire(c.scenario), 0);
    EXPECT_EQ(store_.Images().size() - before, c.delivered);
    EXPECT_EQ(Left(Images()), c.kept);
    // The next acquisition moves what was kept aside.
    for (const auto& name : c.kept)
      fs::remove(Images() / name);
  }
}

TEST_F(MerovaleChannelTest, AHangingProgramIsStoppedAndReported)
{
  // Written before Acquire lays out the device, so the layout has to leave this key alone.
  ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX",
                                    "AcquisitionTimeout", 1),
            win32::RegistryStatus::Ok);
  EXPECT_EQ(Acquire("[Scenario]\nFault=hang\n[Image1]\nWidth=20\nHeight=20\n"), 0);
  EXPECT_EQ(store_.Images().size(), 0u);
  EXPECT_EQ(Left(Images()), std::vector<std::string>{"cr.raw"});
}

TEST_F(MerovaleChannelTest, RawFilesStayWhenTheirDicomFileWasNotWritten)
{
  // Both images still reach the store and only the writing of their files fails, which is why the
  // raw files must remain as the last copy.
  store_.failWrites = true;
  Acquire("[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\n[Image2]\nWidth=20\nHeight=20\n");
  EXPECT_EQ(store_.Images().size(), 2u);
  EXPECT_EQ(Left(Images()), (std::vector<std::string>{"cr1.raw", "cr2.raw"}));
}

} // namespace
