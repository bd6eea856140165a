// JPEG 2000 codec: lossless round trips through files and memory, format detection, and the
// streams the reader must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <openjpeg.h>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecUtils.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/openjpeg/OpenJpegWrapper.h"
#include "foundations/vxcodec/openjpeg/VXImageDecoderJpeg2000.h"
#include "foundations/vxcodec/openjpeg/VXImageEncoderJpeg2000.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"

using namespace velor::vxcodec;

using namespace codectest;

namespace {

std::vector<uint8_t> EncodeToMemory(VXImage& image)
{
  VXImageEncoderJpeg2000 encoder(&image, nullptr);
  return EncodedBytes(encoder);
}

// The SIZ marker segment right after SOC: offset of Xsiz, Ysiz and the first component's Ssiz.
constexpr size_t kXsiz = 8;
constexpr size_t kYsiz = 12;
constexpr size_t kFirstSsiz = 42;

void PutBig32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

} // namespace

// Grey and colour images of every container round-trip exactly, whatever the output form.
TEST(Jpeg2000Codec, LosslessRoundTrips)
{
  TempFolder folder;
  struct Case
  {
    uint32_t channels;
    uint32_t bits;
    const char* name;
    int format; // of the written bytes
  };
  const Case cases[] = {
      {1, 8, "grey8.j2k", 0}, {1, 12, "grey12.jp2", 2}, {1, 16, "grey16.JP2", 2},
      {3, 8, "rgb8.jp2", 2},  {3, 16, "rgb16.j2c", 0},  {1, 10, "small.j2k", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VXImage source;
    // The last case is smaller than the six resolutions need.
    const bool small = std::strcmp(c.name, "small.j2k") == 0;
    FillPattern(source, small ? 5 : 70, small ? 3 : 45, c.channels, c.bits);
    const std::string path = folder / c.name;
    VXImageEncoderJpeg2000 encoder(&source, nullptr);
    ASSERT_TRUE(encoder.EncodeFile(path));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(Jpeg2000DetectFormat(bytes.data(), bytes.size()), c.format);

    VXImage loaded;
    VXImageDecoderJpeg2000 decoder(nullptr);
    decoder.SetTarget(&loaded);
    ASSERT_TRUE(decoder.DecodeFile(path, false));
    EXPECT_EQ(loaded.GetChannels(), c.channels);
    // Samples are written with the container's precision.
    EXPECT_EQ(loaded.GetBits(), c.bits <= 8 ? 8u : 16u);
    EXPECT_TRUE(
        SamplesEqual(loaded, [&](uint32_t p, int x, int y) { return Sample(source, p, x, y); }));

    const std::vector<uint8_t> memory = EncodeToMemory(source);
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(Jpeg2000DetectFormat(memory.data(), memory.size()), 0);
  }
}

TEST(Jpeg2000Codec, RegistryLoadSaveAndDescribe)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 33, 17, 3, 8);
  const std::string path = folder / "colour.jp2";
  ASSERT_TRUE(SaveImageFile(&source, path, nullptr, nullptr, 0));
  VXBuffer2DInfo info;
  ASSERT_TRUE(ReadImageFileInfo(&info, path, 4));
  EXPECT_EQ(info.GetWidth(), 33);
  EXPECT_EQ(info.GetHeight(), 17);
  EXPECT_EQ(info.GetChannels(), 3u);
  VXImage loaded;
  ASSERT_TRUE(LoadImageFile(&loaded, path, nullptr, nullptr, 0));
  EXPECT_TRUE(
      SamplesEqual(loaded, [&](uint32_t p, int x, int y) { return Sample(source, p, x, y); }));
}

TEST(Jpeg2000Codec, FormatDetection)
{
  std::vector<uint8_t> jp2 = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20,
                              0x0D, 0x0A, 0x87, 0x0A, 0x00, 0x00, 0x00, 0x14,
                              'f',  't',  'y',  'p',  'j',  'p',  '2',  ' '};
  EXPECT_EQ(Jpeg2000DetectFormat(jp2.data(), jp2.size()), 2);
  std::vector<uint8_t> otherBrand = jp2;
  otherBrand[22] = 'x';
  EXPECT_EQ(Jpeg2000DetectFormat(otherBrand.data(), otherBrand.size()), -1);
  EXPECT_EQ(Jpeg2000DetectFormat(jp2.data(), 22), -1);
  const uint8_t codeStream[] = {0xFF, 0x4F};
  EXPECT_EQ(Jpeg2000DetectFormat(codeStream, 2), 0);
  EXPECT_EQ(Jpeg2000DetectFormat(codeStream, 1), -1);
}

// Nothing is written and the outputs stay null when there is nothing to encode, the path
// cannot be written or the rows stop coming.
TEST(Jpeg2000Codec, EncodeFailuresAreReported)
{
  TempFolder folder;
  VXEncoderJpeg2000 empty(0, 0, 1, 8, 8, nullptr);
  uint8_t* data = reinterpret_cast<uint8_t*>(&empty);
  size_t size = 7;
  EXPECT_FALSE(empty.EncodeMemory(data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);

  VXImage source;
  FillPattern(source, 16, 16, 1, 8);
  VXImageEncoderJpeg2000 encoder(&source, nullptr);
  EXPECT_FALSE(encoder.EncodeFile(folder / "missing-folder/x.j2k"));
  EXPECT_FALSE(encoder.EncodeFile(folder / "no-extension"));
  VXImage twoChannels;
  FillPattern(twoChannels, 16, 16, 2, 8);
  EXPECT_TRUE(EncodeToMemory(twoChannels).empty());

  // A save stopped after its first rows compresses nothing and leaves no file behind.
  int reports = 0;
  auto stopEarly = [](VXBuffer2D*, int32_t, void* user) { return ++*static_cast<int*>(user) < 3; };
  const std::string stopped = folder / "stopped.j2k";
  EXPECT_FALSE(SaveImageFile(&source, stopped, stopEarly, &reports, 0));
  EXPECT_FALSE(std::filesystem::exists(stopped));
}

// Cut streams, a SIZ that lies about the size, and components that do not match the image
// (subsampled, of another size) are refused; the target is left without planes.
TEST(Jpeg2000Codec, MalformedAndUnexpectedStreamsFail)
{
  VXImage source;
  FillPattern(source, 64, 48, 1, 16);
  const std::vector<uint8_t> good = EncodeToMemory(source);
  ASSERT_GT(good.size(), 100u);
  ASSERT_EQ(good[2], 0xFF);
  ASSERT_EQ(good[3], 0x51);

  std::vector<std::vector<uint8_t>> inputs;
  inputs.emplace_back(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  inputs.emplace_back(good.begin(), good.begin() + 30);
  std::vector<uint8_t> huge = good;
  PutBig32(huge, kXsiz, 60000);
  PutBig32(huge, kYsiz, 60000);
  inputs.push_back(huge);
  std::vector<uint8_t> wider = good;
  PutBig32(wider, kXsiz, 65);
  inputs.push_back(wider);
  std::vector<uint8_t> subsampled = good;
  subsampled[kFirstSsiz + 1] = 2;
  inputs.push_back(subsampled);
  inputs.push_back({0xFF, 0x4F, 0xFF, 0x51, 0x00});
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    VXImage target;
    VXImageDecoderJpeg2000 decoder(nullptr);
    decoder.SetTarget(&target);
    EXPECT_FALSE(decoder.DecodeMemory(inputs[i].data(), inputs[i].size(), false));
    EXPECT_EQ(target.GetPlanePtr(0), nullptr);
  }
}

// A component marked signed is read without the unsigned level shift, and its samples come out in
// two's complement: the same coded values flagged signed give every sample less 2^15.
TEST(Jpeg2000Codec, SignedSamplesComeOutInTwosComplement)
{
  VXImage source;
  FillPattern(source, 64, 48, 1, 16);
  std::vector<uint8_t> sign = EncodeToMemory(source);
  ASSERT_GT(sign.size(), kFirstSsiz);
  ASSERT_EQ(sign[kFirstSsiz], 15);
  sign[kFirstSsiz] = 0x80 | 15;
  VXImage loaded;
  VXImageDecoderJpeg2000 decoder(nullptr);
  decoder.SetTarget(&loaded);
  ASSERT_TRUE(decoder.DecodeMemory(sign.data(), sign.size(), false));
  EXPECT_EQ(loaded.GetBits(), 16u);
  EXPECT_TRUE(SamplesEqual(loaded, [&](uint32_t p, int x, int y) {
    return (Sample(source, p, x, y) - 0x8000u) & 0xFFFFu;
  }));
}

// A 3-component 10-bit stream made directly with the library decodes as RGB in 16-bit
// containers with bits 10.
TEST(Jpeg2000Codec, TenBitColourFromTheLibrary)
{
  Jpeg2000EncoderContext context(9, 11, 3, 16, std::string());
  ASSERT_TRUE(context.Start());
  for (int c = 0; c < 3; ++c) {
    context.image->comps[c].prec = 10;
    for (int i = 0; i < 99; ++i)
      context.image->comps[c].data[i] = (i * 37 + c * 100) % 1024;
  }
  ASSERT_TRUE(context.Finish());
  VXImage loaded;
  VXImageDecoderJpeg2000 decoder(nullptr);
  decoder.SetTarget(&loaded);
  ASSERT_TRUE(decoder.DecodeMemory(context.stream.data(), context.stream.size(), false));
  EXPECT_EQ(loaded.GetBits(), 10u);
  EXPECT_EQ(loaded.GetContainerBits(), 16u);
  EXPECT_TRUE(SamplesEqual(loaded, [](uint32_t p, int x, int y) {
    return static_cast<uint32_t>(((y * 11 + x) * 37 + static_cast<int>(p) * 100) % 1024);
  }));
}
