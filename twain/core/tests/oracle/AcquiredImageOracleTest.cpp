// The acquisition end to end on DICOM files that pydicom writes at test time, as the plug-ins
// store them: the scripted plug-in reports them, the data source reads them through the own
// parser and keeps the finished images pending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/processing/factory/FilterFactory.h"
#include "foundations/processing/framework/Algorithm.h"
#include "platform/win32/Registry.h"
#include "pluginhost/DeviceManager.h"
#include "testing/RunProgram.h"
#include "twain/CTwainCR.h"
#include "twain/tests/ScriptedPluginSetup.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

namespace fs = std::filesystem;

class AcquiredImageOracleTest : public ::testing::Test
{
protected:
  // Runs even when an ASSERT ended the test early, so devices still loaded are closed while the
  // dispatcher exists.
  void TearDown() override { dispatcher_.GetDataSource().CloseDevices(); }

  fs::path ImageFolder() const { return setup_.Root().Path() / "images" / "Data"; }

  std::string MakeDicom(const std::string& name, const std::vector<std::string>& options) const
  {
    fs::create_directories(ImageFolder());
    const std::string path = (ImageFolder() / name).string();
    std::vector<std::string> command = {VELOR_PYTHON, VELOR_ACQUIRED_DICOM_SCRIPT, path};
    command.insert(command.end(), options.begin(), options.end());
    const auto result = velor::testing::RunProgram(command);
    // EXPECT, since ASSERT cannot leave a function that returns a value: the path comes back even
    // when the script failed, and OwnParserReads can then tell.
    EXPECT_TRUE(result.Succeeded()) << result.output;
    return path;
  }

  // The reading back end of the data source.
  bool OwnParserReads(const std::string& path) const
  {
    namespace DA = VemraDental::DataModule::DataAdapterModule;
    std::unique_ptr<DA::DataAdapter> adapter(DA::CreateDataAdapter(2, path));
    return adapter != nullptr;
  }

  void SetUserDword(const std::string& key, const std::string& value, uint32_t number) const
  {
    // ASSERT_EQ leaves this helper only; the calling test goes on after a failed write.
    ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::CurrentUser, "Software\\" + key, value,
                                      number),
              win32::RegistryStatus::Ok);
  }

  static uint32_t Sample(const VXImage& image, int32_t x, int32_t y)
  {
    // The stride counts bytes, so the row is found on the byte pointer before its samples are read
    // as 16-bit values.
    const uint8_t* row = image.GetPlanePtr(0) + y * image.GetStride();
    return image.GetBits() <= 8 ? row[x] : reinterpret_cast<const uint16_t*>(row)[x];
  }

  // Declared first, so it is built before the dispatcher and destroyed after it.
  velor::twain::testing::ScriptedPluginSetup setup_;
  CTwainCR dispatcher_;
  int window_ = 0;
};

TEST_F(AcquiredImageOracleTest, ThreeFilesWithTheSecondUnreadableGiveTwoImages)
{
  const std::string first = MakeDicom("s_1.dcm", {"--plate", "Unlisted"});
  fs::create_directories(ImageFolder());
  const std::string second = (ImageFolder() / "s_2.dcm").string();
  // Long enough to reach offset 128, where a DICOM file carries its DICM mark, but without that
  // mark.
  std::ofstream(second) << std::string(300, '\x01');
  const std::string third = MakeDicom("s_3.dcm", {"--plate", "Unlisted", "--bits", "16"});
  ASSERT_TRUE(OwnParserReads(first));
  setup_.Install("DuerrPlugin",
                 "deviceindex 4\nimage " + first + "\nimage " + second + "\nimage " + third);
  // 0 means that images are pending: the unreadable file in the middle neither fails the
  // acquisition nor keeps the third from being taken.
  EXPECT_EQ(dispatcher_.Acquire(&window_), 0);
  ASSERT_EQ(dispatcher_.GetPendingImages().size(), 2u);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(third));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(fs::exists(setup_.Root().Path() / "images" / "Failed" / "s_2.dcm"));
}

// MONOCHROME1 12-bit data of a plate without filter: inverted, then reduced to 8 bits by the
// exact ramp; the spacing is the second value of Imager Pixel Spacing.
TEST_F(AcquiredImageOracleTest, MonochromeOneTwelveBitsToEight)
{
  const std::string path = MakeDicom(
      "m_1.dcm", {"--plate", "Unlisted", "--photometric", "MONOCHROME1", "--spacing", "0.1\\0.12"});
  ASSERT_TRUE(OwnParserReads(path));
  setup_.Install("Px5120Plugin", "image " + path + "\n");
  ASSERT_EQ(dispatcher_.Acquire(&window_), 0);
  ASSERT_EQ(dispatcher_.GetPendingImages().size(), 1u);
  const PendingImage& entry = dispatcher_.GetPendingImages().front();
  EXPECT_FLOAT_EQ(entry.pixelSpacing, 0.12f);
  const VXImage& image = *entry.image;
  ASSERT_EQ(image.GetBits(), 8u);
  ASSERT_EQ(image.GetWidth(), 64);
  // The 64 columns let pixel i stand for the 12-bit value i, inverted to 4095 - i and divided by
  // 16 with rounding. For i = 2048 that is 2047 / 16 + 0.5 = 128.4, so 128; for i = 0 it is 256.4,
  // cut to 256 and held at 255 by the min.
  for (int32_t i = 0; i < 4096; ++i) {
    const double exact = std::floor((4095 - i) * 256.0 / 4096.0 + 0.5);
    ASSERT_EQ(Sample(image, i % 64, i / 64), static_cast<uint32_t>(std::min(exact, 255.0))) << i;
  }
}

// A computed-radiography panoramic plate: the filter the user's "CRPANO" setting selects, then
// mirrored left to right, at 16 bits.
TEST_F(AcquiredImageOracleTest, PanoramicPlateFilteredByTheSettingAndMirrored)
{
  const std::string path =
      MakeDicom("p_1.dcm", {"--plate", "Vemra PANO", "--rows", "120", "--columns", "160"});
  ASSERT_TRUE(OwnParserReads(path));
  // Both settings are read while an image is processed, so they must be written before Acquire.
  SetUserDword("Solvex", "TwainBitsPerPixel", 16);
  SetUserDword("Solvex\\VEMRADENT\\FILTER", "CRPANO", 1);
  setup_.Install("Px5120Plugin", "image " + path + "\n");
  ASSERT_EQ(dispatcher_.Acquire(&window_), 0);
  ASSERT_EQ(dispatcher_.GetPendingImages().size(), 1u);
  const VXImage& image = *dispatcher_.GetPendingImages().front().image;

  VXImage input;
  ASSERT_TRUE(input.Allocate(160, 120, 1, 12, 0));
  // Rebuilds the samples expected in the file: a row-by-row count that wraps at 4096, so row 26
  // starts at 4160 - 4096 = 64.
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x)
      reinterpret_cast<uint16_t*>(input.GetPlanePtr(0) + y * input.GetStride())[x] =
          static_cast<uint16_t>((y * 160 + x) % 4096);
  VXImage expected;
  ASSERT_TRUE(expected.Allocate(160, 120, 1, 12, 0));
  // The filter alone, 12 bits in and out; its id must be the one that setting 1 selects for this
  // plate.
  std::unique_ptr<Algorithm> filter =
      CreateFilterById(20023, GetBufferToolsInstance(BUFFERTOOLS_ANY, false));
  ASSERT_TRUE(filter);
  ASSERT_TRUE(filter->Apply(&input, &expected));
  ASSERT_EQ(image.GetBits(), 16u);
  // Column 0 is compared with filtered column 159, and the ramp from 12 to 16 bits multiplies by
  // 16, so 4095 becomes 65520. Only the upper 60 of 120 rows are compared: a caption, where the
  // plate has one, is stamped at the bottom right.
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 160; ++x)
      ASSERT_EQ(Sample(image, x, y), Sample(expected, 159 - x, y) * 16) << x << "," << y;
}

} // namespace
