// The radial distortion resampling held against a direct float64 evaluation.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_Distortion.h"
#include "foundations/processing/tests/TestImages.h"
#include "testing/RunProgram.h"

namespace {

using testimages::Get;

// Each case draws a test image, resamples it with the filter and has a Python script compute the
// same resampling from the same source. The script gets the source as an unpadded raw file and the
// geometry and coefficients as arguments, and it leaves its answer in a second raw file. The two
// results are then compared sample by sample. One level of difference is tolerated, but only on a
// small share of the samples, and a minimum number of samples must differ from the source.
TEST(DistortionOracle, PolynomialAndCubicKernelMatchFloat64)
{
  struct Case
  {
    // Sets the full-scale value and also the sample size in the raw files: one byte for 8, two for
    // 16.
    uint32_t bits;
    std::vector<double> coefficients;
  };
  const std::vector<Case> cases = {
      {16, {0.0032879, 0.99253, 0.00127847, -9.58284e-05}},
      {16, {0.0, 1.1}},
      {8, {0.02, 0.9, 0.05, -0.01}},
  };
  constexpr int32_t width = 72;
  constexpr int32_t height = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    auto src = testimages::Make(width, height, 1, c.bits);
    // 255 for 8 bits, 65535 for 16.
    const uint32_t top = (1u << c.bits) - 1;
    // Checkers on a ramp: sharp edges drive the kernel's overshoot into both clamps.
    testimages::FillWith(*src, [&](uint32_t, int32_t x, int32_t y) {
      // The ramp peaks at 71 * 3 + 59 = 272 of 300, so it stays below full scale (231 of 255 at 8
      // bits), and 272 * 65535 still fits 32 bits.
      return ((x / 6 + y / 5) % 2 == 0) ? top : static_cast<uint32_t>(x * 3 + y) * top / 300;
    });
    auto out = testimages::Make(width, height, 1, c.bits);
    Algorithm_Distortion filter(testimages::Tools(), c.coefficients.data(),
                                static_cast<uint8_t>(c.coefficients.size()), width >> 1,
                                height >> 1);
    ASSERT_TRUE(filter.Apply(src.get(), out.get()));

    testimages::TempDir dir;
    const auto in = dir.Path() / "in.raw";
    const auto ref = dir.Path() / "ref.raw";
    const size_t sampleBytes = c.bits == 8 ? 1 : 2;
    {
      // The inner scope closes the stream, so the file is complete on disk before the script opens
      // it.
      std::ofstream file(in, std::ios::binary);
      for (int32_t y = 0; y < height; ++y) {
        // Rows go out one at a time because the stride may be larger than the row, and the script
        // is told only width and height.
        file.write(reinterpret_cast<const char*>(src->GetPlanePtr(0) + y * src->GetStride()),
                   static_cast<std::streamsize>(width * sampleBytes));
      }
    }
    std::vector<std::string> arguments = {in.string(),
                                          ref.string(),
                                          std::to_string(width),
                                          std::to_string(height),
                                          std::to_string(c.bits),
                                          std::to_string(width >> 1),
                                          std::to_string(height >> 1)};
    for (double k : c.coefficients) {
      std::ostringstream text;
      // Seventeen significant digits bring a double back exactly, so the script works with the
      // same coefficients as the filter.
      text.precision(17);
      text << k;
      arguments.push_back(text.str());
    }
    const auto run = velor::testing::RunPython(
        std::string(VELOR_TEST_DIR) + "/oracle/distortion_oracle.py", arguments);
    ASSERT_TRUE(run.Succeeded()) << run.output;
    std::ifstream file(ref, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // Guards the indexing below: 72 * 60 samples are 4320 bytes at 8 bits and 8640 at 16.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(width * height) * sampleBytes);
    int32_t differing = 0;
    int32_t moved = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const size_t at = (static_cast<size_t>(y) * width + x) * sampleBytes;
        // Two-byte samples are read low byte first: 0x34 followed by 0x12 gives 0x1234.
        const uint32_t expected =
            sampleBytes == 1 ? bytes[at] : static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8));
        const uint32_t ours = Get(*out, 0, x, y);
        // The radius is taken in extended precision here: a truncation may land one level apart.
        const uint32_t gap = ours > expected ? ours - expected : expected - ours;
        EXPECT_LE(gap, 1u) << x << "," << y;
        differing += gap != 0 ? 1 : 0;
        moved += ours != Get(*src, 0, x, y) ? 1 : 0;
      }
    }
    // Those are the flat checker cells, whose interpolated sum lies within rounding of a level.
    EXPECT_LE(differing, width * height / 50);
    // More than 432 of the 4320 samples must change, so a filter that merely copied its input
    // fails.
    EXPECT_GT(moved, width * height / 10);
  }
}

} // namespace
