// Native transfers checked with Pillow: the packed bitmap the application receives, given a
// file header, opens as a bitmap with the expected pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "twain/tests/TwainTransferFixture.h"

namespace {

class TwainBitmapOracle : public TwainTransfer
{
protected:
  // Checks a packed bitmap with Pillow: a 14-byte file header is put in front of it.
  void ExpectPillowPixels(const std::vector<uint8_t>& dib, const char* mode, int width, int height,
                          const std::vector<uint8_t>& expected)
  {
    // The names are fixed, so a second check in the same test overwrites the files of the first.
    const std::filesystem::path bitmap = harness_.Folder() / "image.bmp";
    const std::filesystem::path raw = harness_.Folder() / "expected.raw";
    uint16_t bitCount = 0;
    // The bit count lies at byte 14 of the 40-byte bitmap information header, so the bitmap must
    // hold at least that header.
    std::memcpy(&bitCount, dib.data() + 14, 2);
    // Pixels start after both headers and the palette of four-byte entries: 14 + 40 + 1024 = 1078
    // for 8 bits, and 54 for 24 bits, which has no palette.
    const uint32_t offset = 14 + 40 + (bitCount <= 8 ? 4u << bitCount : 0u);
    const uint32_t fileSize = static_cast<uint32_t>(14 + dib.size());
    std::ofstream out(bitmap, std::ios::binary);
    // Writing the fields one by one gives exactly 2 + 4 + 4 + 4 = 14 bytes, without the padding a
    // struct could add.
    out.write("BM", 2);
    out.write(reinterpret_cast<const char*>(&fileSize), 4);
    out.write("\0\0\0\0", 4);
    out.write(reinterpret_cast<const char*>(&offset), 4);
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
    // The stream lives until the function ends, so it must be closed here for the script to find
    // the whole file.
    out.close();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(expected.data()),
               static_cast<std::streamsize>(expected.size()));
    std::string output;
    const std::vector<std::string> command = {
        VELOR_PYTHON,          std::string(VELOR_TEST_DIR) + "/oracle/check_bitmap.py",
        bitmap.string(),       mode,
        std::to_string(width), std::to_string(height),
        raw.string()};
    EXPECT_EQ(RunCommand(command, &output), 0) << output;
  }
};

// Deeper samples reach the native bitmap as their upper 8 bits, and the image information of
// the native transfer (the default mechanism) says 8 bits: what Pillow finds in the bitmap.
TEST_F(TwainBitmapOracle, NativeGreyBitmapOfDeepImageOpensInPillow)
{
  // Five grey pixels do not fill a multiple of four bytes, so the rows need padding.
  const int width = 5, height = 3;
  for (const uint32_t bits : {12u, 16u}) {
    SCOPED_TRACE(bits);
    std::vector<uint16_t> samples;
    std::vector<uint8_t> expected;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Both depths lead to the same expected bytes. At x = 4, y = 2 the sum is 5417: for 12
        // bits it wraps to 1321, shifted by 4 to 82; for 16 bits it becomes 86672, wraps to 21136,
        // and shifted by 8 is 82 again.
        const uint32_t value = (x * 700u + y * 1300u + 17u) * (bits == 16 ? 16u : 1u) % 65536u;
        samples.push_back(static_cast<uint16_t>(value % (1u << bits)));
        expected.push_back(static_cast<uint8_t>(samples.back() >> (bits - 8)));
      }
    }
    // The harness serves both depths, so the messages of the earlier pass must be left out of the
    // comparison below.
    const size_t before = harness_.MessagesFor(application_).size();
    harness_.StageImage(width, height, 1, static_cast<int>((1u << bits) - 1), samples);
    ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
    ASSERT_EQ(harness_.SourceState(), 600);

    const TW_IMAGEINFO info = ImageInfo();
    // The unary plus hands the macro a plain integer value instead of a reference to the
    // structure's field.
    EXPECT_EQ(+info.ImageWidth, width);
    EXPECT_EQ(+info.ImageLength, height);
    EXPECT_EQ(+info.PixelType, TWPT_GRAY);
    EXPECT_EQ(+info.Planar, 0);
    EXPECT_EQ(+info.BitsPerPixel, 8);
    EXPECT_EQ(+info.SamplesPerPixel, 1);
    EXPECT_EQ(+info.BitsPerSample[0], 8);
    EXPECT_EQ(+info.BitsPerSample[1], 0);
    EXPECT_EQ(+info.Compression, TWCP_NONE);

    const std::vector<uint8_t> dib = NativeTransfer();
    // Header, 256 palette entries of four bytes, and three rows of five pixels padded to eight
    // bytes: 1088 in all. Asserted first because the reads below rely on that size.
    ASSERT_EQ(dib.size(), 40u + 1024u + 8u * height);
    int32_t biWidth = 0, biHeight = 0;
    uint16_t bitCount = 0;
    std::memcpy(&biWidth, dib.data() + 4, 4);
    std::memcpy(&biHeight, dib.data() + 8, 4);
    std::memcpy(&bitCount, dib.data() + 14, 2);
    EXPECT_EQ(biWidth, width);
    // A positive height means the bottom row is stored first. Pillow returns the rows from the
    // top, the order in which the expected bytes were built.
    EXPECT_EQ(biHeight, height);
    EXPECT_EQ(bitCount, info.BitsPerPixel);
    EXPECT_EQ(harness_.SourceState(), 700);
    ExpectPillowPixels(dib, "L", width, height, expected);

    // Starts at a value that is not a valid count, so the zero checked below must come from the
    // call.
    int count = -1;
    EXPECT_EQ(EndTransfer(count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    // None left: back in state 500.
    EXPECT_EQ(harness_.SourceState(), 500);
    const std::vector<TW_UINT16> messages = harness_.MessagesFor(application_);
    EXPECT_EQ(
        std::vector<TW_UINT16>(messages.begin() + static_cast<ptrdiff_t>(before), messages.end()),
        (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ}));
    // The next depth enables the source again, so a failure here ends the test.
    ASSERT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
  }
}

TEST_F(TwainBitmapOracle, NativeColourBitmapOpensInPillow)
{
  const int width = 3, height = 2;
  std::vector<uint16_t> samples;
  // The step of 37 is odd, so no value repeats among the 18 samples and a swap of channels or
  // pixels shows.
  for (int i = 0; i < width * height * 3; ++i) {
    samples.push_back(static_cast<uint16_t>((i * 37 + 5) % 256));
  }
  harness_.StageImage(width, height, 3, 255, samples);
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  const TW_IMAGEINFO info = ImageInfo();
  EXPECT_EQ(+info.PixelType, TWPT_RGB);
  // The bitmap interleaves the samples of a pixel.
  EXPECT_EQ(+info.Planar, 0);
  EXPECT_EQ(+info.SamplesPerPixel, 3);
  EXPECT_EQ(+info.BitsPerSample[0], 8);
  EXPECT_EQ(+info.BitsPerSample[1], 8);
  EXPECT_EQ(+info.BitsPerSample[2], 8);
  EXPECT_EQ(+info.BitsPerSample[3], 0);
  EXPECT_EQ(+info.BitsPerPixel, 24);
  const std::vector<uint8_t> dib = NativeTransfer();
  uint16_t bitCount = 0;
  std::memcpy(&bitCount, dib.data() + 14, 2);
  EXPECT_EQ(bitCount, 24);
  // A 24-bit bitmap stores blue first; Pillow's RGB mode puts red first again, so the staged order
  // is the expected one. Each row of nine bytes is padded to twelve.
  ExpectPillowPixels(dib, "RGB", width, height,
                     std::vector<uint8_t>(samples.begin(), samples.end()));
}

} // namespace
