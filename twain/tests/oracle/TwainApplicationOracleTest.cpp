// The command-line application against our manager and the staged source: the PNG files it
// writes, read back with Pillow and checked with pngcheck.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/TwainHarness.h"

namespace {

// Gives the argument vector for RunCommand, with the program first. The options follow the output
// folder, so each test picks its transfer mechanism there.
std::vector<std::string> App(const std::filesystem::path& output,
                             const std::vector<std::string>& options = {})
{
  std::vector<std::string> argv = {VELOR_TWAIN_APP, "--output", output.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

// Writes the expected bytes to a file beside the PNG and lets the Python script compare the two;
// exit status 0 means a match. Samples go row by row from the top, colours interleaved, and 16-bit
// samples low byte first.
void ExpectPng(const std::filesystem::path& png, const char* mode, int width, int height, int bits,
               const std::vector<uint8_t>& expected)
{
  const std::filesystem::path raw = png.string() + ".expected";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the script opens it.
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(expected.data()),
             static_cast<std::streamsize>(expected.size()));
  std::string output;
  const std::vector<std::string> command = {
      VELOR_PYTHON,          std::string(VELOR_TEST_DIR) + "/oracle/check_png.py",
      png.string(),          mode,
      std::to_string(width), std::to_string(height),
      std::to_string(bits),  raw.string()};
  EXPECT_EQ(RunCommand(command, &output), 0) << png << "\n" << output;
}

TEST(TwainApplication, SavesEveryImageByNativeTransfer)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  std::vector<uint16_t> grey;
  std::vector<uint8_t> expectedGrey;
  // Sample 1 is 5077, and its upper byte is 19 where rounding would give 20, so the check tells
  // the two apart. The largest, 55077, still fits 16 bits.
  for (int i = 0; i < 4 * 3; ++i) {
    grey.push_back(static_cast<uint16_t>(i * 5000 + 77));
    expectedGrey.push_back(static_cast<uint8_t>((i * 5000 + 77) >> 8));
  }
  harness.StageImage(4, 3, 1, 65535, grey);
  std::vector<uint16_t> colour;
  for (int i = 0; i < 2 * 2 * 3; ++i) {
    colour.push_back(static_cast<uint16_t>(i * 20));
  }
  harness.StageImage(2, 2, 3, 255, colour);

  const std::filesystem::path output = harness.Folder() / "out";
  std::filesystem::create_directories(output);
  std::string log;
  // Stops the test here on failure, since the PNG checks mean nothing if the application did not
  // finish.
  ASSERT_EQ(RunCommand(App(output, {"--transfer", "native"}), &log), 0) << log;
  EXPECT_NE(log.find("2 image(s) saved"), std::string::npos) << log;
  ExpectPng(output / "image_001.png", "L", 4, 3, 8, expectedGrey);
  ExpectPng(output / "image_002.png", "RGB", 2, 2, 8,
            std::vector<uint8_t>(colour.begin(), colour.end()));
  // Two images were staged, so a third file would mean one transfer too many.
  EXPECT_FALSE(std::filesystem::exists(output / "image_003.png"));
}

TEST(TwainApplication, SavesFullDepthSamplesByMemoryTransfer)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  const std::vector<uint16_t> samples = {0, 1, 4095, 2048, 300, 4000};
  // The maximum of 4095 makes the staged source allocate a 12-bit image, as 12 is the smallest
  // depth that holds it.
  harness.StageImage(3, 2, 1, 4095, samples);
  const std::filesystem::path output = harness.Folder() / "out";
  std::filesystem::create_directories(output);
  std::string log;
  ASSERT_EQ(RunCommand(App(output, {"--transfer", "memory"}), &log), 0) << log;
  std::vector<uint8_t> expected;
  // Splits each sample low byte first: 300 (0x012c) becomes 2c 01. The values stay unscaled, so
  // 4095 must not turn into 65535.
  for (uint16_t sample : samples) {
    expected.push_back(static_cast<uint8_t>(sample & 0xff));
    expected.push_back(static_cast<uint8_t>(sample >> 8));
  }
  ExpectPng(output / "image_001.png", "L", 3, 2, 16, expected);
  std::string pngcheck;
  EXPECT_EQ(RunCommand({"pngcheck", "-v", (output / "image_001.png").string()}, &pngcheck), 0)
      << pngcheck;
  // The 12 bits travel in 16-bit words, as the image information says.
  EXPECT_NE(pngcheck.find("16-bit grayscale"), std::string::npos) << pngcheck;
}

TEST(TwainApplication, SavesColourImagesByMemoryTransfer)
{
  // The application sizes each plane's rows from the image information's bits per pixel and
  // samples per pixel: a colour image must give 24 bits in 3 samples.
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  std::vector<uint16_t> colour;
  // The 18 samples run from 1 to 222 without repeats, so swapped planes or rows change the result.
  for (int i = 0; i < 3 * 2 * 3; ++i) {
    colour.push_back(static_cast<uint16_t>(i * 13 + 1));
  }
  harness.StageImage(3, 2, 3, 255, colour);
  const std::filesystem::path output = harness.Folder() / "out";
  std::filesystem::create_directories(output);
  std::string log;
  ASSERT_EQ(RunCommand(App(output, {"--transfer", "memory"}), &log), 0) << log;
  // The source splits the staged pixels into planes, and the PNG must hold them interleaved again
  // in the staged order.
  ExpectPng(output / "image_001.png", "RGB", 3, 2, 8,
            std::vector<uint8_t>(colour.begin(), colour.end()));
}

} // namespace
