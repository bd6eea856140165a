/*
 * Runs the built Merovale program as a separate process and checks the raw files it leaves and the
 * code it ends with. Each test hands a scenario text to the fixture, which lays out the device,
 * points the INI at the image folder, and waits for the program to end. The files are then read
 * back and compared byte by byte at fixed header offsets, so a change to the header layout has to
 * be made here too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundations/core/ByteOrder.h"
#include "platform/devices/DeviceLayout.h"
#include "platform/devices/SyntheticRadiograph.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

namespace {

using velor::core::LoadLittle;

class MerovaleProgramTest : public ::testing::Test
{
protected:
  // Lays the program out with the scenario, points the INI at the image folder, runs it.
  uint32_t Run(const std::string& scenario)
  {
    // The layout comes first because the INI path, image folder and program path used below are
    // all taken from folders_.
    EXPECT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::Merovale, DEVICE_PROGRAMS,
                                             scenario, folders_));
    EXPECT_TRUE(win32::WritePrivateProfileString(
        "SCAN INIT", "Image Path", folders_.imageFolder + "\\cr.raw", folders_.extra));
    win32::ProcessHandle process;
    EXPECT_TRUE(win32::CreateProcess(
        win32::QuoteProgramPath(folders_.program) + " 1,Jane,Doe,12345", process));
    // The wait must come before the exit code is read, and it also ensures the program has
    // finished writing its files.
    process.Wait(win32::INFINITE);
    uint32_t code = 0;
    process.GetExitCode(code);
    return code;
  }
  // The tests take an empty result to mean that no such file was written.
  std::string Raw(const char* name)
  {
    return velor::testing::ReadFileBytes(win32::NativePath(folders_.imageFolder + "\\" + name));
  }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_F(MerovaleProgramTest, WritesNumberedRawFilesWithTheirHeaders)
{
  const uint32_t code = Run("[Scenario]\nImages=3\n"
                            "[Image1]\nKind=intraoral\nWidth=120\nHeight=160\nBits=8\n"
                            "SpacingX=0.04\nSpacingY=0.05\n"
                            "[Image2]\nKind=panoramic\nWidth=300\nHeight=150\nBits=12\n"
                            "HolderPosition=7\n"
                            "[Image3]\nKind=cephalometric\nWidth=200\nHeight=180\nBits=16\n");
  EXPECT_EQ(code, 3u);
  // With several images the files are numbered from 1, so the plain name must not appear.
  EXPECT_TRUE(Raw("cr.raw").empty());
  const struct
  {
    const char* name;
    uint32_t width, height, bits, bytes, holder;
    const char* kind;
  } cases[] = {
      {"cr1.raw", 120, 160, 8, 1, 0, "Intra-Oral"},
      {"cr2.raw", 300, 150, 12, 2, 7, "Panoramic"},
      {"cr3.raw", 200, 180, 16, 2, 0, "Cephalometric"},
  };
  for (const auto& c : cases) {
    const std::string file = Raw(c.name);
    // An assertion that stops the test, since the reads below would run past the end of a shorter
    // file. For cr1.raw the size is 728 + 120 * 160 = 19928.
    ASSERT_EQ(file.size(), 728u + c.width * c.height * c.bytes) << c.name;
    EXPECT_EQ(LoadLittle<uint32_t>(file.data()), 728u);
    EXPECT_EQ(LoadLittle<uint32_t>(file.data() + 8), c.width);
    EXPECT_EQ(LoadLittle<uint32_t>(file.data() + 12), c.height);
    EXPECT_EQ(static_cast<uint8_t>(file[32]), c.bits);
    EXPECT_STREQ(file.data() + 33, c.kind);
    EXPECT_EQ(static_cast<uint8_t>(file[228]), c.holder);
    // The marker's first sample sits at full scale.
    const auto marker = velor::devices::MarkerFor(c.width, c.height);
    // Skips the header, then margin rows and margin columns. For cr1.raw the margin is 120 / 25 =
    // 4, giving 728 + 4 * 120 + 4 = 1212.
    const size_t at = 728 + (size_t{marker.margin} * c.width + marker.margin) * c.bytes;
    const uint32_t sample =
        c.bytes == 1 ? static_cast<uint8_t>(file[at]) : LoadLittle<uint16_t>(file.data() + at);
    EXPECT_EQ(sample, (1u << c.bits) - 1) << c.name;
  }
  const std::string first = Raw("cr1.raw");
  EXPECT_FLOAT_EQ(LoadLittle<float>(first.data() + 16), 0.04f);
  EXPECT_FLOAT_EQ(LoadLittle<float>(first.data() + 20), 0.05f);
}

TEST_F(MerovaleProgramTest, OneImageIsCrRawAndFaultsAreAsTheScenarioSays)
{
  // Without a [Scenario] section one image is made, at the default 12 bits and so two bytes a
  // sample.
  EXPECT_EQ(Run("[Image1]\nWidth=50\nHeight=40\n"), 1u);
  EXPECT_EQ(Raw("cr.raw").size(), 728u + 50 * 40 * 2);

  std::filesystem::remove(win32::NativePath(folders_.imageFolder + "\\cr.raw"));
  // Image 2 is announced but not written, yet the code is still 3 and the last file keeps its
  // number. Image 1 would have 4728 bytes uncut; 900 leaves the header and 172 bytes of samples.
  EXPECT_EQ(Run("[Scenario]\nImages=3\n[Image1]\nWidth=50\nHeight=40\nTruncate=900\n"
                "[Image2]\nWrite=0\n[Image3]\nWidth=10\nHeight=10\n"),
            3u);
  EXPECT_EQ(Raw("cr1.raw").size(), 900u);
  EXPECT_TRUE(Raw("cr2.raw").empty());
  EXPECT_EQ(Raw("cr3.raw").size(), 728u + 200);

  // The crash replaces the image count as the way the run ends.
  EXPECT_EQ(Run("[Scenario]\nFault=crash\n[Image1]\nWidth=10\nHeight=10\n"),
            win32::EXIT_CODE_ACCESS_VIOLATION);
  // The whole code, as the program ends on Windows.
  EXPECT_EQ(Run("[Scenario]\nExitCode=-1\n[Image1]\nWidth=10\nHeight=10\n"), 0xFFFFFFFFu);
  // 1001 does not fit in one byte: an exit status cut to 8 bits would arrive as 233.
  EXPECT_EQ(Run("[Scenario]\nExitCode=1001\n[Image1]\nWidth=10\nHeight=10\n"), 1001u);
}

} // namespace
