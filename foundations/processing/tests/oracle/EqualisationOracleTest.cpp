// The deep (32-bit) difference of Gaussians of the equalisation held against a float64 reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/tests/TestImages.h"
#include "testing/RunProgram.h"

using namespace velor::processing;

namespace {

// A bright plateau of a 16-bit image (full scale inside, a dark surround) widened to 32 bits:
// blurA + M sits near 2 M and, times a divisor near 65535, is about 8.6e9.
TEST(EqualisationOracle, BrightDeepPlateauMatchesFloat64)
{
  constexpr int32_t width = 64;
  constexpr int32_t height = 48;
  constexpr int32_t maxValue = 65535;
  std::vector<uint32_t> plane(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool inside = x >= 12 && x < 52 && y >= 10 && y < 38;
      plane[static_cast<size_t>(y) * width + x] =
          inside ? 65535u - static_cast<uint32_t>((x * 13 + y * 7) % 5) : 1000u + x * 3u;
    }
  }
  std::vector<int32_t> tapsA(7);
  std::vector<int32_t> tapsB(25);
  const uint32_t divisorA = MakeGaussianTaps(100, tapsA.data(), 7);
  const uint32_t divisorB = MakeGaussianTaps(400, tapsB.data(), 25);
  std::vector<uint32_t> band(plane.size());
  std::vector<uint32_t> blurred(plane.size());
  std::vector<uint32_t> work(plane.size());
  int32_t mn = 0;
  int32_t mx = 0;
  const int32_t stride = width * 4;
  ASSERT_TRUE(DifferenceOfGaussians(plane.data(), band.data(), blurred.data(), work.data(), width,
                                    height, stride, stride, stride, tapsA.data(), 7, divisorA,
                                    tapsB.data(), 25, divisorB, maxValue, mn, mx, false));
  // Without wide sums the bright samples wrap to small values; the true band peaks well above M.
  EXPECT_GT(mx, maxValue);

  testimages::TempDir dir;
  const auto in = dir.Path() / "in.raw";
  const auto out = dir.Path() / "out.raw";
  const auto taps = dir.Path() / "taps.txt";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(plane.data()),
             static_cast<std::streamsize>(plane.size() * 4));
  {
    std::ofstream list(taps);
    list << tapsA.size();
    for (int32_t t : tapsA) {
      list << ' ' << t;
    }
    list << ' ' << tapsB.size();
    for (int32_t t : tapsB) {
      list << ' ' << t;
    }
    list << '\n';
  }
  const auto run =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/equalisation_oracle.py",
                                {in.string(), out.string(), std::to_string(width),
                                 std::to_string(height), std::to_string(maxValue), taps.string()});
  ASSERT_TRUE(run.Succeeded()) << run.output;
  std::ifstream file(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), band.size() * 4);
  std::vector<uint32_t> reference(band.size());
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(reference.data()));
  int32_t mismatches = 0;
  for (size_t i = 0; i < band.size(); ++i) {
    mismatches += band[i] != reference[i] ? 1 : 0;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(band[static_cast<size_t>(24) * width + 32],
            reference[static_cast<size_t>(24) * width + 32]);
}

} // namespace
