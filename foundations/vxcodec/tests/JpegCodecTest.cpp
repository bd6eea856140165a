// JPEG codecs of the three libjpeg builds: which build reads and writes which precision and
// process, comments, the dispatchers, and malformed streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXImageDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXImageEncoderJpeg.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"

using namespace codectest;

namespace {

// The encoding mode is process-wide; each test sets it and puts it back.
class ModeScope
{
public:
  explicit ModeScope(int mode) : saved_(GetJpegEncodingMode()) { SetJpegEncodingMode(&mode); }
  ~ModeScope() { SetJpegEncodingMode(&saved_); }

private:
  int saved_;
};

std::vector<uint8_t> EncodeImage(VXImage& image, const std::string& comment = std::string())
{
  VXImageEncoderJpeg encoder(&image, nullptr);
  encoder.SetComment(comment);
  return EncodedBytes(encoder);
}

// The first start-of-frame marker's second byte (C0 baseline, C1 extended, C3 lossless) and its
// sample precision.
std::pair<int, int> FrameMarker(const std::vector<uint8_t>& jpeg)
{
  for (size_t i = 2; i + 4 < jpeg.size();) {
    if (jpeg[i] != 0xFF)
      return {-1, -1};
    const int marker = jpeg[i + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {marker, jpeg[i + 4]};
    i += 2 + ((jpeg[i + 2] << 8) | jpeg[i + 3]);
  }
  return {-1, -1};
}

// A smooth ramp below 2^10 (for 40 x 24 pixels), scaled to `bits`.
uint32_t Smooth(int x, int y, uint32_t p, uint32_t bits)
{
  const uint32_t v = static_cast<uint32_t>(x * 9 + y * 11 + p * 100);
  return bits >= 10 ? v << (bits - 10) : v >> (10 - bits);
}

} // namespace

// Every precision and mode: the build that writes it, the frame marker, and what reading it
// back gives (exact for lossless, close for quality-driven coding).
TEST(JpegCodec, PrecisionModeAndProcessTable)
{
  struct Case
  {
    uint32_t bits;
    uint32_t channels;
    int mode;
    int marker;
    int precision;
    uint32_t tolerance;
  };
  const Case cases[] = {
      {8, 1, 0, 0xC0, 8, 24},  {8, 3, 0, 0xC0, 8, 40},    {8, 1, 1, 0xC3, 8, 0},
      {8, 3, 1, 0xC3, 8, 0},   {12, 1, 0, 0xC1, 12, 400}, {12, 1, 1, 0xC3, 12, 0},
      {16, 1, 0, 0xC3, 16, 0}, {16, 1, 1, 0xC3, 16, 0},   {16, 3, 1, 0xC3, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, " << c.channels << " channels, mode " << c.mode);
    ModeScope mode(c.mode);
    SetJpegQuality(90);
    VXImage source;
    // A smooth pattern keeps the lossy error small enough to bound.
    ASSERT_TRUE(source.Allocate(40, 24, c.channels, c.bits, 0));
    for (uint32_t p = 0; p < c.channels; ++p)
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
          SetSample(source, p, x, y, Smooth(x, y, p, c.bits));
    const std::vector<uint8_t> jpeg = EncodeImage(source);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(FrameMarker(jpeg), std::make_pair(c.marker, c.precision));

    VXImage decoded;
    VXImageDecoderJpeg decoder(nullptr);
    decoder.SetTarget(&decoded);
    ASSERT_TRUE(decoder.DecodeMemory(jpeg.data(), jpeg.size(), false));
    ASSERT_EQ(decoded.GetWidth(), 40);
    ASSERT_EQ(decoded.GetHeight(), 24);
    ASSERT_EQ(decoded.GetChannels(), c.channels);
    ASSERT_EQ(decoded.GetBits(), c.bits);
    uint32_t worst = 0;
    for (uint32_t p = 0; p < c.channels; ++p)
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
          const int64_t a = Sample(decoded, p, x, y);
          const int64_t b = Sample(source, p, x, y);
          worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::llabs(a - b)));
        }
    EXPECT_LE(worst, c.tolerance);
  }
}

// Only the build of the stream's precision reads it; the others refuse with a message.
TEST(JpegCodec, EachBuildReadsOnlyItsPrecision)
{
  ModeScope mode(1);
  for (uint32_t bits : {8u, 12u, 16u}) {
    SCOPED_TRACE(bits);
    VXImage source;
    FillPattern(source, 9, 5, 1, bits);
    const std::vector<uint8_t> jpeg = EncodeImage(source);
    ASSERT_FALSE(jpeg.empty());
    VXDecoderJpeg8 d8(nullptr);
    VXDecoderJpeg12 d12(nullptr);
    VXDecoderJpeg16 d16(nullptr);
    EXPECT_EQ(d8.DecodeMemory(jpeg.data(), jpeg.size(), true), bits == 8);
    EXPECT_EQ(d12.DecodeMemory(jpeg.data(), jpeg.size(), true), bits == 12);
    EXPECT_EQ(d16.DecodeMemory(jpeg.data(), jpeg.size(), true), bits == 16);
    VXDecoderJpeg any(nullptr);
    ASSERT_TRUE(any.DecodeMemory(jpeg.data(), jpeg.size(), true));
    EXPECT_EQ(any.GetBits(), static_cast<int>(bits));
    EXPECT_EQ(any.GetContainerBits(), bits == 8 ? 8 : 16);
  }
}

// The dispatcher picks the 12- or 16-bit build for 9 to 15 bits, whose precision needs at least
// 12 or 16 significant bits, so those depths are refused; 17 bits has no build.
TEST(JpegCodec, DepthsWithoutABuildAreRefused)
{
  TempFolder folder;
  for (uint32_t bits : {9u, 10u, 11u, 13u, 14u, 15u}) {
    SCOPED_TRACE(bits);
    VXImage source;
    FillPattern(source, 4, 4, 1, bits);
    EXPECT_TRUE(EncodeImage(source).empty());
    EXPECT_FALSE(SaveImageFile(&source, folder / "refused.jpg", nullptr, nullptr, 0));
  }
  VXEncoderJpeg wide(4, 4, 1, 17, 0, nullptr);
  uint8_t* data = reinterpret_cast<uint8_t*>(&wide);
  size_t size = 1;
  EXPECT_FALSE(wide.EncodeMemory(data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

// Comment markers keep their exact bytes; one that does not fit a marker fails the encode
// instead of ending the process.
TEST(JpegCodec, CommentsRoundTripAndAnOversizedOneFails)
{
  VXImage source;
  FillPattern(source, 8, 8, 1, 8);
  const std::string comment("first\0second\xff", 13);
  const std::vector<uint8_t> jpeg = EncodeImage(source, comment);
  ASSERT_FALSE(jpeg.empty());
  VXDecoderJpeg decoder(nullptr);
  ASSERT_TRUE(decoder.DecodeMemory(jpeg.data(), jpeg.size(), true));
  EXPECT_EQ(decoder.GetComment(0), comment);

  EXPECT_TRUE(EncodeImage(source, std::string(65534, 'c')).empty());
  EXPECT_FALSE(EncodeImage(source, std::string(65533, 'c')).empty());
}

// Through the registry: a 16-bit image saved with flags 8 keeps its top 8 bits; the file save
// leaves the quality at 90.
TEST(JpegCodec, RegistrySaveWithEightBitFlag)
{
  TempFolder folder;
  ModeScope mode(1);
  VXImage source;
  FillPattern(source, 12, 7, 1, 16);
  const std::string path = folder / "grey.JPG";
  ASSERT_TRUE(SaveImageFile(&source, path, nullptr, nullptr, 8));
  EXPECT_EQ(GetJpegQuality(), 90);
  VXImage loaded;
  ASSERT_TRUE(LoadImageFile(&loaded, path, nullptr, nullptr, 0));
  EXPECT_EQ(loaded.GetBits(), 8u);
  EXPECT_TRUE(
      SamplesEqual(loaded, [&](uint32_t p, int x, int y) { return Sample(source, p, x, y) >> 8; }));
  VXBuffer2DInfo info;
  ASSERT_TRUE(ReadImageFileInfo(&info, path, 4));
  EXPECT_EQ(info.GetWidth(), 12);
  EXPECT_EQ(info.GetBits(), 8u);
}

// Cut, damaged and foreign streams fail cleanly; a failed decode leaves the target empty.
TEST(JpegCodec, MalformedStreamsFail)
{
  TempFolder folder;
  ModeScope mode(1);
  VXImage source;
  FillPattern(source, 30, 20, 1, 16);
  const std::vector<uint8_t> jpeg = EncodeImage(source);
  ASSERT_GT(jpeg.size(), 200u);

  struct Input
  {
    std::vector<uint8_t> bytes;
    bool pastHeader; // the target was allocated before the failure
  };
  std::vector<Input> inputs;
  inputs.push_back(
      {std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)),
       true});
  inputs.push_back({std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 2), false});
  std::vector<uint8_t> lying = jpeg;
  for (size_t i = 2; i + 8 < lying.size(); ++i)
    if (lying[i] == 0xFF && lying[i + 1] == 0xC3) {
      lying[i + 5] = 0x7F; // height far beyond the data
      break;
    }
  inputs.push_back({lying, true});
  inputs.push_back({{0x00, 0xFF, 0xD8, 0xFF}, false});
  inputs.push_back({{0xFF, 0xD8, 0xFF, 0xFE, 0x00}, false});
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    VXImage target;
    FillPattern(target, 3, 3, 3, 8);
    VXImageDecoderJpeg decoder(nullptr);
    decoder.SetTarget(&target);
    EXPECT_FALSE(decoder.DecodeMemory(inputs[i].bytes.data(), inputs[i].bytes.size(), false));
    EXPECT_EQ(target.GetPlanePtr(0) == nullptr, inputs[i].pastHeader);
    WriteBytes(folder / "bad.jpg", inputs[i].bytes);
    VXImage loaded;
    EXPECT_FALSE(LoadImageFile(&loaded, folder / "bad.jpg", nullptr, nullptr, 0));
  }
}
