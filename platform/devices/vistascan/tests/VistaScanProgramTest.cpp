#include <gtest/gtest.h>

#include <filesystem>

#include "platform/devices/DeviceLayout.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;

class VistaScanProgramTest : public ::testing::Test
{
protected:
  std::string Image(const std::string& name)
  {
    return win32::NativePath(folders_.imageFolder + "\\" + name);
  }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

// The front end starts the configuration process, which is found by its program name, waited
// for although it is not our child, and leaves the job's files behind.
TEST_F(VistaScanProgramTest, TheConfigurationProcessWritesTheNewestJobsImages)
{
  ASSERT_TRUE(velor::devices::LayOutDevice(
      velor::devices::Device::VistaScan, DEVICE_PROGRAMS,
      "[Scenario]\nImages=2\nDelay=300\n"
      "[Image1]\nKind=panoramic\nWidth=300\nHeight=120\nBits=12\nSpacingX=0.04\n"
      "SpacingY=0.05\nFormat=both\n"
      "[Image2]\nKindText=Extra\nWidth=90\nHeight=100\nBits=8\nFormat=bmp\n",
      folders_));
  for (const char* job : {"VSJob007", "VSJob012"})
    ASSERT_TRUE(win32::WritePrivateProfileString("Parameter", "IdentifierString", job,
                                                 folders_.extra + "\\" + job + ".ini"));

  ASSERT_GT(win32::WinExec(win32::QuoteProgramPath(folders_.program) +
                               "  /VistaScanEasy /CloseOnCloseScan",
                           1),
            31u);
  // This test's own copy: the one whose program lies in its system root.
  int32_t found = 0;
  for (int32_t pid : win32::EnumProcesses()) {
    std::error_code ec;
    const auto program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    if (win32::ProcessImageName(pid) == "VistaScanConfig.exe" &&
        program.rfind(root_.Path().string(), 0) == 0)
      found = pid;
  }
  ASSERT_GT(found, 0);
  win32::ProcessHandle config = win32::OpenProcess(found);
  EXPECT_EQ(config.Wait(30000), win32::WAIT_OBJECT_0);

  const std::string dat = Image("VSJob012_1.dat");
  const struct
  {
    const char* section;
    const char* key;
    const char* value;
  } keys[] = {
      {"imageinfo", "IdentifierString", "VSJob012"},
      {"imageinfo", "Pixel_X", "300"},
      {"imageinfo", "Pixel_Y", "120"},
      {"imageinfo", "BitsPerPixel", "12"},
      {"imageinfo", "Res_X", "40000"},
      {"imageinfo", "Res_Y", "50000"},
      {"RawImageParamset", "ImgTypes", "Pano"},
  };
  for (const auto& k : keys)
    EXPECT_EQ(win32::GetPrivateProfileString(k.section, k.key, "", dat), k.value) << k.key;
  EXPECT_EQ(velor::testing::ReadFileBytes(Image("VSJob012_1.xyz")).size(), 300u * 120 * 2);
  EXPECT_TRUE(std::filesystem::exists(Image("VSJob012_1.txt")));
  EXPECT_FALSE(std::filesystem::exists(Image("VSJob012_2.xyz")));
  EXPECT_EQ(
      win32::GetPrivateProfileString("RawImageParamset", "ImgTypes", "", Image("VSJob012_2.dat")),
      "Extra");

  // Pillow reads the bitmaps: size, and which top corner holds the marker (the file's rows run
  // bottom-up). The panoramic plate comes mirrored, as the scanner reads it from its back.
  const auto bitmap =
      velor::testing::RunProgram({VELOR_PYTHON, "-c",
                                  "import sys\nfrom PIL import Image\nfor f in sys.argv[1:]:\n"
                                  "    i = Image.open(f)\n"
                                  "    print(i.size, i.mode, i.getpixel((6, 6)) == 255, "
                                  "i.getpixel((i.size[0] - 7, 6)) == 255)\n",
                                  Image("VSJob012_1.bmp"), Image("VSJob012_2.bmp")});
  ASSERT_TRUE(bitmap.Succeeded()) << bitmap.output;
  EXPECT_EQ(bitmap.output, "(300, 120) L False True\n(90, 100) L True False\n");
}

} // namespace
