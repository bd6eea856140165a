/*
 * Runs the VistaScan device against a simulated scanner program and checks what reaches the store
 * and which files remain. A test lays out a scenario, which fills in the folders, then either
 * acquires through the plug-in module or prepares descriptions by hand and calls the channel
 * directly. The recording store keeps the delivered images, while listings of the job, image and
 * backup folders show what was deleted, kept or moved aside. Several tests acquire twice, because
 * much of the behaviour concerns what an earlier job left behind.
 */
#include "acquisition/duerr/VistaScanInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "acquisition/cr/tests/CrTestRig.h"
#include "acquisition/framework/QueueFilesCallback.h"
#include "platform/devices/DeviceLayout.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"
#include "platform/win32/Registry.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::acquisition;

// Holds the device, its module and the recording store for one test. LayOut has to run before
// Jobs, Image or Left are used on the device's folders, since it fills folders_.
class VistaScanChannelTest : public ::testing::Test
{
protected:
  // A program a failed case left running is stopped with the test.
  void TearDown() override { velor::devices::StopProgramsUnder(root_.Path()); }
  // The scenario is INI text: a [Scenario] section for the run and one [ImageN] section for each
  // image. A second call in the same test leaves the files of the first run in place, which the
  // tests of earlier jobs depend on.
  void LayOut(const std::string& scenario)
  {
    ASSERT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::VistaScan, DEVICE_PROGRAMS,
                                             scenario, folders_));
  }
  // Opens the module on the first call only, so a second acquisition in a test runs on the same
  // open device. The open is checked with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  int32_t Acquire()
  {
    if (!module_.IsOpen()) {
      EXPECT_EQ(module_.Open(velor::testing::RecordEvent), 1);
    }
    return module_.Acquire(kDuerrPlugin.ChannelId());
  }
  std::string Jobs(const std::string& name) { return folders_.extra + "\\" + name; }
  std::string Image(const std::string& name) { return folders_.imageFolder + "\\" + name; }
  // Subfolders are not listed, so "ImagesSav" never shows up among the image folder's files. A
  // folder that cannot be opened gives an empty list. The names are sorted because directory order
  // is not defined.
  std::vector<std::string> Left(const std::string& windowsFolder)
  {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(win32::NativePath(windowsFolder), ec))
      if (entry.is_regular_file())
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order matters: store_ and module_ are built from device_, so they follow it and are
  // destroyed before it, and root_ outlives them all.
  velor::testing::TempSystemRoot root_;
  VistaScanInterface device_;
  velor::testing::RecordingStore store_{device_};
  PluginModule module_{device_};
  velor::devices::DeviceFolders folders_;
};

TEST_F(VistaScanChannelTest, NewJobAfterTheHighestAndEarlierJobsBackedUp)
{
  LayOut("[Scenario]\nImages=3\n"
         "[Image1]\nKind=panoramic\nWidth=120\nHeight=60\nBits=12\nSpacingX=0.04\n"
         "SpacingY=0.05\n"
         "[Image2]\nKindText=EXTRA\nKind=cephalometric\nWidth=100\nHeight=80\nBits=8\n"
         "Format=bmp\n"
         "[Image3]\nKind=intraoral\nWidth=40\nHeight=50\nBits=16\n");
  // Two earlier jobs: number 7 under another program's JobName and number 12 under this system's.
  // The new job must be 13, and only the job file of number 12 may disappear.
  win32::WritePrivateProfileString("Parameter", "JobName", "Another", Jobs("VSJob007.ini"));
  win32::WritePrivateProfileString("Parameter", "IdentifierString", "VSJob007",
                                   Jobs("VSJob007.ini"));
  win32::WritePrivateProfileString("Parameter", "JobName", "Vemra Solvex", Jobs("VSJob012.ini"));
  win32::WritePrivateProfileString("Parameter", "IdentifierString", "VSJob012",
                                   Jobs("VSJob012.ini"));
  // A description belongs to a job through its IdentifierString, not its file name. So old_1.dat,
  // of job 12, goes to the backup folder, and other_1.dat, of job 7, is left where it is.
  win32::WritePrivateProfileString("imageinfo", "IdentifierString", "VSJob012", Image("old_1.dat"));
  win32::WritePrivateProfileString("imageinfo", "IdentifierString", "VSJob007",
                                   Image("other_1.dat"));

  EXPECT_EQ(Acquire(), 1);
  EXPECT_EQ(device_.GetChannel().GetJobIdentifier(), "VSJob013");
  EXPECT_EQ(Left(folders_.extra), (std::vector<std::string>{"VSJob007.ini", "VSJob013.ini"}));
  const std::string job = Jobs("VSJob013.ini");
  EXPECT_EQ(win32::GetPrivateProfileString("Parameter", "Scanmode", "", job), "-1");
  EXPECT_EQ(win32::GetPrivateProfileString("Parameter", "JobName", "", job), "Vemra Solvex");
  EXPECT_EQ(win32::GetPrivateProfileString("Parameter", "AutoClose", "", job), "1");
  EXPECT_EQ(Left(Image("ImagesSav")), std::vector<std::string>{"old_1.dat"});

  // The descriptions come in the folder's order; each image is found by its plate type.
  std::map<std::string, velor::testing::WrittenImage> images;
  for (const auto& image : store_.Images())
    images[image.plateType] = image;
  // Images of equal plate type would overwrite each other in the map, so a size of 3 also shows
  // that the three kinds were told apart.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images["Vemra PANO"].bodyPart, "JAW");
  // Res_Y and Res_X in nanometres, row spacing first.
  EXPECT_EQ(images["Vemra PANO"].imagerPixelSpacing,
            (std::vector<double>{50000 * 0.000001, 40000 * 0.000001}));
  EXPECT_EQ(images["Vemra CEPH"].bodyPart, "SKULL"); // "Extra", 80 / 100 >= 0.7
  EXPECT_EQ(images["Vemra IO"].anatomy, "T-54280/SRT/Maxillary right central incisor tooth");
  // The device gives this name in Windows-1252, where the umlaut is the single byte 0xFC; the
  // stored image carries it in UTF-8 as 0xC3 0xBC.
  EXPECT_EQ(images["Vemra IO"].manufacturer, "D\xc3\xbcrr");
  EXPECT_EQ(images["Vemra IO"].model, "VistaScan");
  // The job's files are gone once stored; the other program's description stays.
  EXPECT_EQ(Left(folders_.imageFolder), std::vector<std::string>{"other_1.dat"});

  // The next acquisition deletes this system's job file and numbers on.
  EXPECT_EQ(Acquire(), 1);
  EXPECT_EQ(device_.GetChannel().GetJobIdentifier(), "VSJob014");
  EXPECT_EQ(Left(folders_.extra), (std::vector<std::string>{"VSJob007.ini", "VSJob014.ini"}));
}

// With no earlier job file, numbering starts at 1, written with three digits. The one description
// has both a raw image and a bitmap, and each of them is delivered.
TEST_F(VistaScanChannelTest, FirstJobAndADescriptionWithBothImages)
{
  LayOut("[Image1]\nKind=intraoral\nWidth=30\nHeight=40\nBits=12\nFormat=both\n");
  EXPECT_EQ(Acquire(), 1);
  EXPECT_EQ(device_.GetChannel().GetJobIdentifier(), "VSJob001");
  EXPECT_EQ(store_.Images().size(), 2u); // stored twice, the files deleted once
  EXPECT_EQ(Left(folders_.imageFolder), std::vector<std::string>{});
}

TEST_F(VistaScanChannelTest, ProgramFaults)
{
  // The rows depend on their order. The first leaves the files of job 1 behind, and the second, as
  // job 2, has to find them there and move them. The kept column lists the image folder right
  // after each run.
  const struct
  {
    const char* name;
    const char* scenario;
    int32_t result;
    size_t delivered;
    std::vector<std::string> kept;
  } cases[] = {
      {"truncated raw image",
       "[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\nTruncate=100\n"
       "[Image2]\nWidth=20\nHeight=20\n",
       0,
       1,
       {"VSJob001_1.dat", "VSJob001_1.txt", "VSJob001_1.xyz"}},
      // The next job moves the earlier job's failed image aside, all its files together.
      {"description without image",
       "[Scenario]\nImages=1\n[Image1]\nWrite=0\n",
       0,
       0,
       {"VSJob002_1.dat", "VSJob002_1.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayOut(c.scenario);
    // The store gathers images over all rows, so only the growth during this run is compared.
    const size_t before = store_.Images().size();
    EXPECT_EQ(Acquire(), c.result);
    EXPECT_EQ(store_.Images().size() - before, c.delivered);
    EXPECT_EQ(Left(folders_.imageFolder), c.kept);
  }
  // The first row's failed image ends up here because of the second row's run. Its second image is
  // absent, as that one was delivered and its files deleted.
  EXPECT_EQ(Left(Image("ImagesSav")),
            (std::vector<std::string>{"VSJob001_1.dat", "VSJob001_1.txt", "VSJob001_1.xyz"}));
}

// A bad description is not forgotten by the good ones after it: the descriptions are laid out
// by hand and the first in the folder's order gets a short raw image.
TEST_F(VistaScanChannelTest, AnEarlierFailedImageFailsTheCollection)
{
  LayOut("[Image1]\nWidth=20\nHeight=20\n");
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  VistaScanChannel& channel = device_.GetChannel();
  // The job comes first because the descriptions below must carry its identifier to be collected.
  ASSERT_TRUE(channel.CreateScanJob(folders_.imageFolder));
  for (const char* name : {"a_1", "a_2", "a_3"}) {
    const std::string dat = Image(std::string(name) + ".dat");
    win32::WritePrivateProfileString("imageinfo", "IdentifierString", channel.GetJobIdentifier(),
                                     dat);
    win32::WritePrivateProfileString("imageinfo", "Pixel_X", "4", dat);
    win32::WritePrivateProfileString("imageinfo", "Pixel_Y", "4", dat);
    win32::WritePrivateProfileString("imageinfo", "BitsPerPixel", "8", dat);
    // 4 x 4 samples of 8 bits need exactly 16 bytes, so all three images start out complete.
    velor::testing::WriteFileBytes(win32::NativePath(Image(std::string(name) + ".xyz")),
                                   std::string(16, '\x40'));
  }
  // Walks the folder for the same kind of files to learn which description comes first, instead of
  // assuming it from the names.
  QueueFilesCallback order;
  ASSERT_TRUE(FileUtils::WalkDirectory(folders_.imageFolder, ".*\\.dat", order, nullptr,
                                       kWalkCaseInsensitive));
  ASSERT_EQ(order.Files().size(), 3u);
  const std::string first = order.Files().front();
  const std::string firstRaw = first.substr(0, first.rfind('.')) + ".xyz";
  // Five bytes are fewer than the 16 described, so this raw image is refused as too short.
  velor::testing::WriteFileBytes(win32::NativePath(firstRaw), std::string(5, '\x40'));

  // The two good images are still delivered after the bad one, yet the collection as a whole
  // reports failure. The files of the bad image stay on disk.
  EXPECT_FALSE(channel.CollectScanImages(folders_.imageFolder));
  EXPECT_EQ(store_.Images().size(), 2u);
  EXPECT_TRUE(fs::exists(win32::NativePath(first)));
  EXPECT_TRUE(fs::exists(win32::NativePath(firstRaw)));
}

// Every scan of one folder hands its images over in the same order, the folder's order by name
// without regard to case, whatever order the Linux file system keeps the names in.
TEST_F(VistaScanChannelTest, ImagesComeInNameOrderIgnoringCase)
{
  LayOut("[Image1]\nWidth=20\nHeight=20\n");
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  VistaScanChannel& channel = device_.GetChannel();
  ASSERT_TRUE(channel.CreateScanJob(folders_.imageFolder));
  // Sorting with regard to case would put b_1 after D. Digits are compared as characters, so C_10
  // comes before c_9.
  const std::vector<std::string> byName = {"A_1", "b_1", "B_2", "c_1", "C_10", "c_9", "D"};
  const std::vector<std::string> made = {"c_9", "b_1", "D", "A_1", "C_10", "B_2", "c_1"};
  for (const std::string& name : made) {
    const std::string dat = Image(name + ".dat");
    // Each description is told apart by its row spacing: its place in the name order.
    const auto place = std::find(byName.begin(), byName.end(), name) - byName.begin();
    win32::WritePrivateProfileString("imageinfo", "IdentifierString", channel.GetJobIdentifier(),
                                     dat);
    win32::WritePrivateProfileString("imageinfo", "Pixel_X", "4", dat);
    win32::WritePrivateProfileString("imageinfo", "Pixel_Y", "4", dat);
    win32::WritePrivateProfileString("imageinfo", "BitsPerPixel", "8", dat);
    // The spacing serves as a label: c_9 has place 5, is written as 6000 nanometres and is
    // expected back as 0.006.
    win32::WritePrivateProfileString("imageinfo", "Res_Y", std::to_string((place + 1) * 1000), dat);
    win32::WritePrivateProfileString("RawImageParamset", "ImgTypes", "Intra", dat);
    velor::testing::WriteFileBytes(win32::NativePath(Image(name + ".xyz")),
                                   std::string(16, '\x40'));
  }
  // Lists the names just as the file system returns them. If they already come in name order, a
  // pass would prove nothing about sorting, and the test is skipped.
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(win32::NativePath(folders_.imageFolder)))
    if (entry.path().extension() == ".dat")
      listed.push_back(entry.path().stem().string());
  if (listed == byName)
    GTEST_SKIP() << "this file system already lists by name";

  ASSERT_TRUE(channel.CollectScanImages(folders_.imageFolder));
  const auto images = store_.Images();
  ASSERT_EQ(images.size(), byName.size());
  for (size_t i = 0; i < byName.size(); ++i) {
    const auto& image = images[i];
    ASSERT_EQ(image.imagerPixelSpacing.size(), 2u);
    EXPECT_DOUBLE_EQ(image.imagerPixelSpacing[0], static_cast<double>(i + 1) * 0.001)
        << "image " << i << " should be " << byName[i];
    // Instance numbers count from 1 in the order in which the images are handed over.
    EXPECT_EQ(image.instanceNumber, static_cast<int>(i + 1)) << byName[i];
  }
}

// A name taken in the backup folder by any file of the image renames all of them alike.
TEST_F(VistaScanChannelTest, AFailedImageMovesAsideWithAllItsFilesUnderOneName)
{
  // The short raw image makes the first run fail, so the files of VSJob001_1 are still there for
  // the second run to move.
  LayOut("[Image1]\nWidth=20\nHeight=20\nTruncate=100\n");
  EXPECT_EQ(Acquire(), 0);
  // Only the .xyz name is taken in the backup folder. The .dat and .txt files must get the added
  // underscore as well, or the image's files would no longer share one base name.
  velor::testing::WriteFileBytes(win32::NativePath(Image("ImagesSav\\VSJob001_1.xyz")), "older");
  LayOut("[Image1]\nWidth=20\nHeight=20\n");
  EXPECT_EQ(Acquire(), 1);
  EXPECT_EQ(Left(Image("ImagesSav")),
            (std::vector<std::string>{"VSJob001_1.xyz", "VSJob001_1_.dat", "VSJob001_1_.txt",
                                      "VSJob001_1_.xyz"}));
  // The file that was there first keeps its content: the move neither replaces it nor renames it.
  EXPECT_EQ(velor::testing::ReadFileBytes(win32::NativePath(Image("ImagesSav\\VSJob001_1.xyz"))),
            "older");
  EXPECT_EQ(Left(folders_.imageFolder), std::vector<std::string>{});
}

// The configuration process, found by its name and not started by the plug-in itself, is
// stopped with the helper it started, which does not answer a polite stop.
TEST_F(VistaScanChannelTest, AHangingConfigurationProcessIsStopped)
{
  LayOut("[Scenario]\nFault=hang\nHelper=1\n[Image1]\nWidth=20\nHeight=20\n");
  // Seconds enough for a loaded machine to start the program and its helper before the stop.
  ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX",
                                    "AcquisitionTimeout", 3),
            win32::RegistryStatus::Ok);
  EXPECT_EQ(Acquire(), 0);
  EXPECT_EQ(store_.Images().size(), 0u);
  const std::vector<int32_t> ids = velor::devices::StartedProcessIds(folders_);
  // The program and its helper make two. The count is asserted first, because the loop below would
  // pass on an empty list.
  ASSERT_EQ(ids.size(), 2u);
  for (int32_t id : ids)
    EXPECT_TRUE(velor::devices::ProcessEnded(id)) << "process " << id << " left running";
  // The images it wrote stay for the next acquisition.
  EXPECT_EQ(Left(folders_.imageFolder).size(), 3u);
}

// Deletion hangs on the DICOM file having been written, not on the image having been delivered.
// With failing writes, all files of the image must survive.
TEST_F(VistaScanChannelTest, FilesStayWhenTheDicomWriteFails)
{
  LayOut("[Image1]\nWidth=20\nHeight=20\n");
  store_.failWrites = true;
  Acquire();
  EXPECT_EQ(Left(folders_.imageFolder),
            (std::vector<std::string>{"VSJob001_1.dat", "VSJob001_1.txt", "VSJob001_1.xyz"}));
}

// The channel cuts the registered command at its last blank. A path with blanks therefore comes
// out whole only if an argument follows it, as the first two rows show; without a blank the value
// is taken as it is.
TEST_F(VistaScanChannelTest, ProgramPathIsTheCommandBeforeItsLastBlank)
{
  const struct
  {
    const char* value;
    const char* path;
  } cases[] = {
      {"C:\\Program Files\\Duerr\\VistaScan.exe /Start", "C:\\Program Files\\Duerr\\VistaScan.exe"},
      {"C:\\Program Files\\Duerr\\VistaScan.exe", "C:\\Program"},
      {"C:\\Duerr\\VistaScan.exe", "C:\\Duerr\\VistaScan.exe"},
  };
  for (const auto& c : cases) {
    win32::RegistrySetString(win32::RegistryRoot::LocalMachine, "Software\\Duerr\\VistaScan",
                             "VistaScanEasyApp", c.value);
    std::string path;
    EXPECT_TRUE(device_.GetChannel().GetApplicationPathName(path));
    EXPECT_EQ(path, c.path);
  }
}

} // namespace
