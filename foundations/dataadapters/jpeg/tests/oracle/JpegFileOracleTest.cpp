// What the JPEG file adapter writes, read from outside: the frame marker of each sample depth
// (scanned by python struct) and the 8-bit samples as Pillow decodes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"
#include "foundations/dataadapters/tests/ImageFileFixtures.h"
#include "foundations/dataadapters/tests/PillowImage.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

using namespace velor::vxcodec;

namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule {
namespace {

using namespace velor::dataadapters::testing;

// Prints the first start-of-frame marker, its precision, size and component count.
constexpr const char* kFrameScript = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:2] == b'\xff\xd8', data[:2]
i = 2
while i < len(data):
    assert data[i] == 0xFF, (i, data[i])
    marker = data[i + 1]
    length = struct.unpack('>H', data[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2, 0xC3):
        precision, height, width, components = struct.unpack('>BHHB', data[i + 4:i + 10])
        print('SOF%d %d %dx%d %d' % (marker - 0xC0, precision, width, height, components))
        break
    assert marker != 0xFE, 'comment segment written'
    i += 2 + length
)";

TEST(JpegWriteOracleTest, EachSampleDepthGetsItsCodingProcess)
{
  struct Case
  {
    SampleLayout layout;
    const char* frame;
  } const cases[] = {
      {{"grey8.jpg", 1, 8, 8}, "SOF0 8 33x17 1"},
      {{"rgb8.jpg", 3, 8, 8}, "SOF0 8 33x17 3"},
      // 12 bits: the extended sequential process of the 12-bit codec.
      {{"grey12.jpg", 1, 16, 12}, "SOF1 12 33x17 1"},
      // 16 bits can only be coded losslessly.
      {{"grey16.jpg", 1, 16, 16}, "SOF3 16 33x17 1"},
  };
  velor::testing::TempSystemRoot folder;
  const int32_t modeBefore = GetJpegEncodingMode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.file);
    ImageSet source;
    const std::string path = WriteRampImage<JpegDataAdapter>(
        source, folder, c.layout, SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, 33,
        17);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(GetJpegEncodingMode(), modeBefore);
    const auto result = velor::testing::RunProgram({VELOR_PYTHON, "-c", kFrameScript, path});
    ASSERT_TRUE(result.Succeeded()) << result.output;
    EXPECT_EQ(result.output, std::string(c.frame) + "\n");
  }
}

TEST(JpegWriteOracleTest, EightBitFilesDecodeInPillowAsTheAdapterReadsThem)
{
  velor::testing::TempSystemRoot folder;
  for (uint32_t channels : {1u, 3u}) {
    SCOPED_TRACE(channels);
    ImageSet source;
    const std::string path =
        WriteRampImage<JpegDataAdapter>(source, folder, {"image.jpg", channels, 8, 8},
                                        SOPClass::SecondaryCaptureImageStorage, 40, 24);
    ASSERT_FALSE(path.empty());
    FillResult filled;
    FillFromFile<JpegDataAdapter>(filled, path, FillOption::LoadPixelData, 0, 1);
    ASSERT_TRUE(filled.ok);
    const auto ours = DecodedSamples(*filled.Image());

    const PillowImage read = ReadWithPillow(path);
    ASSERT_TRUE(read.ok) << read.text;
    EXPECT_EQ(read.text, channels == 1 ? "L 40x24\n" : "RGB 40x24\n");
    const std::string& pillow = read.samples;
    ASSERT_EQ(pillow.size(), ours.size());
    // Two IDCT implementations may differ by one step.
    for (size_t i = 0; i < ours.size(); ++i)
      ASSERT_LE(std::abs(static_cast<uint8_t>(pillow[i]) - ours[i]), 1) << i;
  }
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
