// JPEG codecs of the three libjpeg builds and libjpeg-turbo: which build reads and writes which
// precision and process, libjpeg-turbo against the 8-bit build, comments, the dispatchers, and
// malformed streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundations/core/ByteOrder.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpegTurbo.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpegTurbo.h"
#include "foundations/vxcodec/jpeg/VXImageDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXImageEncoderJpeg.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"
#include "testing/LargestAllocation.h"

using namespace velor::vxcodec;

using namespace codectest;
using velor::testing::LargestAllocation;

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

namespace {

// A noisy picture with edges, of a size that is no multiple of the coding blocks, so that every
// coding step (colour conversion, subsampling, edge blocks, quantisation) is exercised.
void FillNoisy(VXImage& image, int width, int height, uint32_t channels)
{
  ASSERT_TRUE(image.Allocate(width, height, channels, 8, 0));
  uint32_t noise = 99;
  for (uint32_t p = 0; p < channels; ++p)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        noise = noise * 1103515245u + 12345u;
        const uint32_t edge = ((x / 13 + y / 7 + static_cast<int>(p)) % 3) * 70;
        SetSample(image, p, x, y, (edge + (x * 3 + y) % 60 + ((noise >> 16) & 31)) & 0xFF);
      }
}

template <class Decoder>
std::pair<bool, std::vector<uint32_t>> DecodedSamples(const std::vector<uint8_t>& jpeg)
{
  VXImage image;
  Decoder decoder(nullptr);
  decoder.SetTarget(&image);
  if (!decoder.DecodeMemory(jpeg.data(), jpeg.size(), false))
    return {false, {}};
  std::vector<uint32_t> samples{image.GetChannels(), static_cast<uint32_t>(image.GetWidth()),
                                static_cast<uint32_t>(image.GetHeight())};
  for (uint32_t p = 0; p < image.GetChannels(); ++p)
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        samples.push_back(Sample(image, p, x, y));
  return {true, samples};
}

} // namespace

// libjpeg-turbo stands in for the 8-bit build on every 8-bit DCT stream: it must write the same
// bytes at every quality, grey and colour, and read every stream (ours and the test corpus's) to
// the same pixels. Lossless coding stays with the 8-bit build, and the dispatchers choose by the
// frame marker.
TEST(JpegCodec, TurboMatchesTheEightBitBuild)
{
  ModeScope mode(0);
  std::vector<std::vector<uint8_t>> streams;
  for (uint32_t channels : {1u, 3u})
    for (int quality : {10, 50, 75, 90, 100}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, quality " << quality);
      SetJpegQuality(quality);
      VXImage source;
      FillNoisy(source, 67, 45, channels);
      VXImageEncoderJpegTurbo turbo(&source, nullptr);
      VXImageEncoderJpeg8 ijg(&source, nullptr);
      const std::vector<uint8_t> bytes = EncodedBytes(turbo);
      ASSERT_FALSE(bytes.empty());
      EXPECT_EQ(bytes, EncodedBytes(ijg));
      EXPECT_EQ(bytes, EncodeImage(source)); // the dispatcher
      streams.push_back(bytes);
    }
  SetJpegQuality(90);
  int corpus = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(VELOR_TEST_DIR) + "/corpus/jpeg")) {
    const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
    if (JpegFrameSuitsTurbo(FindJpegFrame(bytes.data(), bytes.size()))) {
      streams.push_back(bytes);
      ++corpus;
    }
  }
  EXPECT_GE(corpus, 1);
  for (size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    const auto turbo = DecodedSamples<VXImageDecoderJpegTurbo>(streams[i]);
    const auto ijg = DecodedSamples<VXImageDecoderJpeg8>(streams[i]);
    EXPECT_EQ(turbo.first, ijg.first);
    EXPECT_TRUE(turbo.second == ijg.second);
    EXPECT_TRUE(DecodedSamples<VXImageDecoderJpeg>(streams[i]).second == ijg.second);
  }

  // Lossless: libjpeg-turbo refuses both ways; the dispatchers take the 8-bit build.
  ModeScope lossless(1);
  VXImage source;
  FillNoisy(source, 20, 9, 1);
  VXImageEncoderJpegTurbo turbo(&source, nullptr);
  EXPECT_TRUE(EncodedBytes(turbo).empty());
  const std::vector<uint8_t> jpeg = EncodeImage(source);
  EXPECT_EQ(FindJpegFrame(jpeg.data(), jpeg.size()).marker, 0xC3);
  EXPECT_FALSE(JpegFrameSuitsTurbo(FindJpegFrame(jpeg.data(), jpeg.size())));
  VXDecoderJpegTurbo refusing(nullptr);
  EXPECT_FALSE(refusing.DecodeMemory(jpeg.data(), jpeg.size(), true));
  const auto decoded = DecodedSamples<VXImageDecoderJpeg>(jpeg);
  ASSERT_TRUE(decoded.first);
  EXPECT_EQ(decoded.second[3 + 9 * 20 - 1], Sample(source, 0, 19, 8));
}

namespace {

// A build's encoder fed from packed rows through GetRow, and a build's decoder whose rows arrive
// through OnRow: the plain row path, without the one-plane image paths.
template <class E>
class RowFedEncoder : public E
{
public:
  RowFedEncoder(const VXImage& image)
      : E(image.GetWidth(), image.GetHeight(), 1, static_cast<int>(image.GetBits()),
          static_cast<int>(image.GetContainerBits()), nullptr),
        image_(image)
  {
  }

  bool GetRow(int row, uint8_t* buffer, int bytes) override
  {
    const int sampleBytes = static_cast<int>(image_.GetContainerBits() / 8);
    if (bytes != image_.GetWidth() * sampleBytes)
      return false;
    for (int x = 0; x < image_.GetWidth(); ++x) {
      const uint32_t v = Sample(image_, 0, x, row);
      if (sampleBytes == 1)
        buffer[x] = static_cast<uint8_t>(v);
      else
        std::memcpy(buffer + 2 * x, &v, 2); // little-endian host, as the library reads it
    }
    return true;
  }

private:
  const VXImage& image_;
};

template <class D>
class RowCollector : public D
{
public:
  using D::D;
  bool OnRow(int /*row*/, const uint8_t* data, int bytes) override
  {
    rows.insert(rows.end(), data, data + bytes);
    return true;
  }
  std::vector<uint8_t> rows;
};

// The samples of a one-plane image as packed little-endian rows of its container.
std::vector<uint8_t> PackedRows(const VXImage& image)
{
  std::vector<uint8_t> rows;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const uint32_t v = Sample(image, 0, x, y);
      if (image.GetContainerBits() == 16)
        velor::core::AppendLittle(rows, static_cast<uint16_t>(v));
      else
        rows.push_back(static_cast<uint8_t>(v));
    }
  return rows;
}

template <class ImageEncoder, class Encoder, class ImageDecoder, class Decoder>
void ExpectOnePlanePathsMatchRowPaths(VXImage& source)
{
  ImageEncoder fromPlane(&source, nullptr);
  RowFedEncoder<Encoder> fromRows(source);
  const std::vector<uint8_t> jpeg = EncodedBytes(fromPlane);
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(jpeg, EncodedBytes(fromRows));

  VXImage decoded;
  ImageDecoder intoPlane(nullptr);
  intoPlane.SetTarget(&decoded);
  ASSERT_TRUE(intoPlane.DecodeMemory(jpeg.data(), jpeg.size(), false));
  RowCollector<Decoder> rows(nullptr);
  ASSERT_TRUE(rows.DecodeMemory(jpeg.data(), jpeg.size(), false));
  ASSERT_EQ(decoded.GetChannels(), 1u);
  EXPECT_EQ(PackedRows(decoded), rows.rows);
}

} // namespace

// One-plane images go between their planes and the library without the row buffer: the bytes
// written and the samples read equal those of the plain row path, for every build, at sizes
// that are no multiple of the coding blocks and with the image rows padded to their stride.
TEST(JpegCodec, OnePlaneImagesCodeLikeTheRowPath)
{
  struct Case
  {
    uint32_t bits;
    int mode;
    int width;
    int height;
  };
  const Case cases[] = {
      {8, 0, 67, 45}, {8, 0, 1, 1},    {8, 1, 33, 17}, {12, 0, 35, 19},
      {12, 1, 31, 9}, {16, 1, 37, 21}, {16, 1, 2, 3},
  };
  SetJpegQuality(85);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, mode " << c.mode << ", " << c.width << " x " << c.height);
    ModeScope mode(c.mode);
    VXImage source;
    if (c.bits == 8)
      FillNoisy(source, c.width, c.height, 1);
    else
      FillPattern(source, c.width, c.height, 1, c.bits);
    if (c.bits == 8 && c.mode == 0)
      ExpectOnePlanePathsMatchRowPaths<VXImageEncoderJpegTurbo, VXEncoderJpegTurbo,
                                       VXImageDecoderJpegTurbo, VXDecoderJpegTurbo>(source);
    else if (c.bits == 8)
      ExpectOnePlanePathsMatchRowPaths<VXImageEncoderJpeg8, VXEncoderJpeg8, VXImageDecoderJpeg8,
                                       VXDecoderJpeg8>(source);
    else if (c.bits == 12)
      ExpectOnePlanePathsMatchRowPaths<VXImageEncoderJpeg12, VXEncoderJpeg12, VXImageDecoderJpeg12,
                                       VXDecoderJpeg12>(source);
    else
      ExpectOnePlanePathsMatchRowPaths<VXImageEncoderJpeg16, VXEncoderJpeg16, VXImageDecoderJpeg16,
                                       VXDecoderJpeg16>(source);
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
  inputs.push_back({lying, false}); // refused at its header: the stream cannot hold the frame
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

namespace {

// A build's decoder that only counts what the driver hands it.
template <class Build>
class CountingDecoder : public Build
{
public:
  CountingDecoder() : Build(nullptr) {}
  bool BeginOutput() override
  {
    ++begun;
    return true;
  }
  bool OnRow(int, const uint8_t*, int) override
  {
    ++rows;
    return true;
  }
  int begun = 0;
  int rows = 0;
};

struct CountedDecode
{
  bool decoded = false;
  int begun = 0;
  int rows = 0;
  velor::core::Status refusal;
};

template <class Build>
CountedDecode DecodeCounting(const std::vector<uint8_t>& jpeg, const std::string& path)
{
  CountingDecoder<Build> decoder;
  CountedDecode result;
  result.decoded = path.empty() ? decoder.DecodeMemory(jpeg.data(), jpeg.size(), false)
                                : decoder.DecodeFile(path, false);
  result.begun = decoder.begun;
  result.rows = decoder.rows;
  result.refusal = decoder.GetRefusal();
  return result;
}

// Through the build that reads a stream of `bits` (libjpeg-turbo for 8-bit DCT when `turbo`).
CountedDecode DecodeCounting(const std::vector<uint8_t>& jpeg, uint32_t bits, bool turbo,
                             const std::string& path = std::string())
{
  if (turbo)
    return DecodeCounting<VXDecoderJpegTurbo>(jpeg, path);
  if (bits <= 8)
    return DecodeCounting<VXDecoderJpeg8>(jpeg, path);
  if (bits <= 12)
    return DecodeCounting<VXDecoderJpeg12>(jpeg, path);
  return DecodeCounting<VXDecoderJpeg16>(jpeg, path);
}

// Sets the frame header's height and width.
void DeclareFrame(std::vector<uint8_t>& jpeg, uint16_t height, uint16_t width)
{
  for (size_t i = 2; i + 9 < jpeg.size();) {
    ASSERT_EQ(jpeg[i], 0xFF);
    const int marker = jpeg[i + 1];
    if (marker >= 0xC0 && marker <= 0xC3) {
      velor::core::StoreBig<uint16_t>(jpeg.data() + i + 5, height);
      velor::core::StoreBig<uint16_t>(jpeg.data() + i + 7, width);
      return;
    }
    i += 2 + ((jpeg[i + 2] << 8) | jpeg[i + 3]);
  }
  FAIL() << "no frame header";
}

} // namespace

// A frame header that declares far more than the stream's scan can code (each 8 x 8 block, or
// each sample of the lossless process, takes at least one bit) is refused as truncated when the
// header is read: nothing is allocated or begun for the frame, from memory or from a file, by
// every build and through the dispatcher.
TEST(JpegCodec, FramesTheStreamCannotHoldAreRefusedAtTheHeader)
{
  TempFolder folder;
  struct Case
  {
    uint32_t bits;
    uint32_t channels;
    int mode;
    bool turbo;
    uint16_t height;
    uint16_t width;
  };
  const Case cases[] = {
      {8, 1, 0, false, 4096, 4096}, {8, 1, 0, true, 4096, 4096},   {8, 3, 0, false, 2048, 2048},
      {8, 3, 0, true, 2048, 2048},  {12, 1, 0, false, 4096, 4096}, {8, 1, 1, false, 512, 512},
      {16, 1, 1, false, 512, 512},  {16, 3, 1, false, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels, mode "
                                    << c.mode << (c.turbo ? ", libjpeg-turbo" : ""));
    ModeScope mode(c.mode);
    SetJpegQuality(90);
    VXImage source;
    FillPattern(source, 30, 20, c.channels, c.bits);
    std::vector<uint8_t> jpeg = EncodeImage(source);
    ASSERT_FALSE(jpeg.empty());
    // As encoded the stream reads whole.
    const CountedDecode whole = DecodeCounting(jpeg, c.bits, c.turbo);
    EXPECT_TRUE(whole.decoded) << whole.refusal.Text();
    EXPECT_EQ(whole.rows, 20);
    DeclareFrame(jpeg, c.height, c.width);
    WriteBytes(folder / "lying.jpg", jpeg);
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(fromFile ? "file" : "memory");
      LargestAllocation largest;
      const CountedDecode lying =
          DecodeCounting(jpeg, c.bits, c.turbo, fromFile ? folder / "lying.jpg" : std::string());
      if (LargestAllocation::Available()) {
        EXPECT_LT(largest.Bytes(), size_t{1} << 20);
      }
      EXPECT_FALSE(lying.decoded);
      EXPECT_EQ(lying.begun, 0);
      EXPECT_EQ(lying.rows, 0);
      EXPECT_EQ(lying.refusal.Code(), velor::core::StatusCode::Truncated) << lying.refusal.Text();
    }
    VXImage target;
    FillPattern(target, 3, 3, 1, 8);
    VXImageDecoderJpeg dispatcher(nullptr);
    dispatcher.SetTarget(&target);
    EXPECT_FALSE(dispatcher.DecodeMemory(jpeg.data(), jpeg.size(), false));
    EXPECT_EQ(target.GetWidth(), 3); // never reallocated for the frame
  }
}

// A stream cut inside its scan fails at the row where its data ends: the rows before it are
// handed out, the rest never are, and the decode answers false (libjpeg would pad the rest with
// grey and only warn).
TEST(JpegCodec, StreamCutInsideItsScanFailsAtItsLastCodedRow)
{
  TempFolder folder;
  for (const int modeValue : {0, 1}) {
    SCOPED_TRACE(modeValue == 0 ? "baseline" : "lossless");
    ModeScope mode(modeValue);
    SetJpegQuality(95);
    VXImage source;
    FillNoisy(source, 64, 256, 1);
    const std::vector<uint8_t> jpeg = EncodeImage(source);
    ASSERT_GT(jpeg.size(), 4000u);
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    WriteBytes(folder / "cut.jpg", cut);
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(fromFile ? "file" : "memory");
      const CountedDecode decode =
          DecodeCounting(cut, 8, false, fromFile ? folder / "cut.jpg" : std::string());
      EXPECT_FALSE(decode.decoded);
      EXPECT_EQ(decode.begun, 1);
      EXPECT_GT(decode.rows, 64);
      EXPECT_LT(decode.rows, 200);
    }
  }
}

namespace {

// A progress sink that throws at its n-th report (1 is the report before the first row, when the
// library state is made; later ones fall between rows, with the library's buffers in use).
class ThrowingProgress : public VXCodecProgress
{
public:
  explicit ThrowingProgress(int throwAt) : throwAt_(throwAt) {}
  bool OnProgress(int /*percent*/) override
  {
    if (++calls_ == throwAt_)
      throw std::bad_alloc();
    return true;
  }

private:
  int throwAt_;
  int calls_ = 0;
};

// One build's encoder and decoder, each called to memory and to a file with a progress sink that
// throws: every call answers false, and the same object then runs cleanly, so no state of the
// failed call was left behind. The library's memory of the failed calls is checked by the leak
// sanitizer at the end of the run.
template <class Encoder, class Decoder>
void ExpectThrownProgressFailsTheCall(const TempFolder& folder, uint32_t bits, int mode)
{
  ModeScope scope(mode);
  constexpr int kWidth = 24;
  constexpr int kHeight = 16;
  const int container = bits <= 8 ? 8 : 16;
  Encoder plain(kWidth, kHeight, 1, static_cast<int>(bits), container, nullptr);
  const std::vector<uint8_t> jpeg = EncodedBytes(plain);
  ASSERT_FALSE(jpeg.empty());
  const std::string stream = folder / "stream.jpg";
  WriteBytes(stream, jpeg);
  for (int throwAt : {1, 5}) {
    SCOPED_TRACE(throwAt);
    ThrowingProgress encodeProgress(throwAt);
    Encoder encoder(kWidth, kHeight, 1, static_cast<int>(bits), container, &encodeProgress);
    uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_FALSE(encoder.EncodeMemory(data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    ThrowingProgress fileProgress(throwAt);
    Encoder fileEncoder(kWidth, kHeight, 1, static_cast<int>(bits), container, &fileProgress);
    EXPECT_FALSE(fileEncoder.EncodeFile(folder / "thrown.jpg"));
    EXPECT_FALSE(EncodedBytes(encoder).empty()); // its sink has thrown once only

    ThrowingProgress decodeProgress(throwAt);
    Decoder decoder(&decodeProgress);
    EXPECT_FALSE(decoder.DecodeMemory(jpeg.data(), jpeg.size(), false));
    EXPECT_TRUE(decoder.DecodeMemory(jpeg.data(), jpeg.size(), false));
    ThrowingProgress fileDecodeProgress(throwAt);
    Decoder fileDecoder(&fileDecodeProgress);
    EXPECT_FALSE(fileDecoder.DecodeFile(stream, false));
    EXPECT_TRUE(fileDecoder.DecodeFile(stream, false));
    EXPECT_EQ(fileDecoder.GetBits(), static_cast<int>(bits));
  }
}

} // namespace

// An exception out of a callback of ours (here the progress sink; in the field a refused
// allocation) ends that encode or decode with false and releases the library state of the call,
// in every build and in the dispatchers.
TEST(JpegCodec, AnExceptionIsTheCallsFailure)
{
  TempFolder folder;
  {
    SCOPED_TRACE("turbo");
    ExpectThrownProgressFailsTheCall<VXEncoderJpegTurbo, VXDecoderJpegTurbo>(folder, 8, 0);
  }
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ExpectThrownProgressFailsTheCall<VXEncoderJpeg8, VXDecoderJpeg8>(folder, 8, mode);
    ExpectThrownProgressFailsTheCall<VXEncoderJpeg12, VXDecoderJpeg12>(folder, 12, mode);
    ExpectThrownProgressFailsTheCall<VXEncoderJpeg16, VXDecoderJpeg16>(folder, 16, mode);
    ExpectThrownProgressFailsTheCall<VXEncoderJpeg, VXDecoderJpeg>(folder, 12, mode);
  }
}
