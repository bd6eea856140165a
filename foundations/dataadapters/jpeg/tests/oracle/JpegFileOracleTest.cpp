// What the JPEG file adapter writes, read from outside: the frame marker of each sample depth
// (scanned by python struct), the 8-bit samples as Pillow decodes them and the deeper ones as
// GDCM does.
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

// Decodes a grey JPEG stream of more than 8 bits with GDCM (through pydicom, wrapped as the
// encapsulated pixel data of its transfer syntax) and writes the 16-bit samples.
constexpr const char* kGdcmScript = R"(
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.uid import ExplicitVRLittleEndian
import pydicom.config
from pydicom.pixel_data_handlers import gdcm_handler
pydicom.config.pixel_data_handlers = [gdcm_handler]
path, out, syntax, width, height, bits = sys.argv[1:7]
ds = Dataset()
ds.file_meta = FileMetaDataset()
ds.file_meta.TransferSyntaxUID = syntax
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.Rows, ds.Columns = int(height), int(width)
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME2'
ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, int(bits), int(bits) - 1
ds.PixelRepresentation = 0
ds.PixelData = encapsulate([open(path, 'rb').read()])
ds['PixelData'].VR = 'OB'
open(out, 'wb').write(ds.pixel_array.astype('<u2').tobytes())
)";

// 12- and 16-bit files written by the adapter are read back by it, and GDCM decodes the same
// samples from them: the 12-bit extended process within its loss, 16 bits losslessly.
TEST(JpegWriteOracleTest, DeepFilesReadBackAsGdcmDecodesThem)
{
  struct Case
  {
    SampleLayout layout;
    const char* syntax; // the stream's process, as GDCM is told
    uint32_t tolerance; // against the source samples
  } const cases[] = {
      {{"grey12.jpg", 1, 16, 12}, "1.2.840.10008.1.2.4.51", 64},
      {{"grey16.jpg", 1, 16, 16}, "1.2.840.10008.1.2.4.57", 0},
  };
  velor::testing::TempSystemRoot folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.file);
    ImageSet source;
    const std::string path = WriteRampImage<JpegDataAdapter>(
        source, folder, c.layout, SOPClass::SecondaryCaptureImageStorage, 33, 17);
    ASSERT_FALSE(path.empty());
    FillResult filled;
    FillFromFile<JpegDataAdapter>(filled, path, FillOption::LoadPixelData, 0, 1);
    ASSERT_TRUE(filled.ok);
    ImageDataRow* image = filled.Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ImagePixel.BitsStored.GetValue(), c.layout.bitsStored);
    EXPECT_EQ(image->ImagePixel.BitsAllocated.GetValue(), 16u);
    const auto ours = DecodedSamples(*image);
    ASSERT_EQ(ours.size(), source.samples.size());

    const std::string raw = path + ".gdcm";
    const auto result =
        velor::testing::RunProgram({VELOR_PYTHON, "-c", kGdcmScript, path, raw, c.syntax, "33",
                                    "17", std::to_string(c.layout.bitsStored)});
    ASSERT_TRUE(result.Succeeded()) << result.output;
    const std::string gdcm = velor::testing::ReadFileBytes(raw);
    ASSERT_EQ(gdcm.size(), ours.size());
    for (size_t i = 0; i + 1 < ours.size(); i += 2) {
      const int mine = ours[i] | ours[i + 1] << 8;
      const int theirs = static_cast<uint8_t>(gdcm[i]) | static_cast<uint8_t>(gdcm[i + 1]) << 8;
      const int truth = source.samples[i] | source.samples[i + 1] << 8;
      ASSERT_EQ(mine, theirs) << i / 2;
      ASSERT_LE(static_cast<uint32_t>(std::abs(mine - truth)), c.tolerance) << i / 2;
    }
  }
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
