// The panoramic kernels held against OpenCV and scipy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "foundations/processing/filters/PanoramicSharpness.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/tests/TestImages.h"
#include "testing/RunProgram.h"

using namespace velor::processing;

namespace {

// Random images and shuffled histograms go through our kernels and, as raw files, through a Python
// script whose answers must match exactly. This helper is the path both tests share: it writes the
// input, runs one named operation and reads the answer back as the same element type. A histogram
// travels as an image one row high. A failed run is recorded here without stopping the test, so
// callers check the size of the result before indexing it.
template <class T>
std::vector<T> RunOracle(const std::string& op, const std::vector<T>& input, uint32_t width,
                         uint32_t height, uint32_t bits)
{
  testimages::TempDir dir;
  const auto in = dir.Path() / "in.raw";
  const auto out = dir.Path() / "out.raw";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()),
             static_cast<std::streamsize>(input.size() * sizeof(T)));
  const auto run =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/panoramic_oracle.py",
                                {op, in.string(), out.string(), std::to_string(width),
                                 std::to_string(height), std::to_string(bits)});
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(run.Succeeded()) << run.output;
  std::ifstream file(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<T> result(bytes.size() / sizeof(T));
  std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(result.size() * sizeof(T)),
            reinterpret_cast<char*>(result.data()));
  return result;
}

// T must hold samples of the given depth. The seed fixes the random image, so a failure can be
// repeated.
template <class T>
void ExpectResidueMatchesTwoErosions(uint32_t bits, uint32_t seed)
{
  const uint32_t width = 37;
  const uint32_t height = 23;
  std::mt19937 random(seed);
  // Both ends are inclusive, so at 8 bits the values run from 0 to 255.
  std::uniform_int_distribution<uint32_t> value(0, (1u << bits) - 1);
  std::vector<T> source(width * height);
  for (auto& s : source) {
    s = static_cast<T>(value(random));
  }
  std::vector<T> ours(source.size());
  // The stride counts bytes, not samples: 37 for 8-bit samples and 74 for 16-bit ones.
  const auto stride = static_cast<int32_t>(width * sizeof(T));
  ASSERT_TRUE(ErosionResidue<T>(source.data(), stride, ours.data(), stride, width, height));
  const auto expected = RunOracle("erode2", source, width, height, bits);
  ASSERT_EQ(expected.size(), source.size());
  // OpenCV erodes the border from the samples it has; here the border is copied. Away from it
  // both agree.
  for (uint32_t y = 2; y + 2 < height; ++y) {
    // Written as x + 2 < width to keep the unsigned arithmetic free of a subtraction; the columns
    // checked are 2 to 34.
    for (uint32_t x = 2; x + 2 < width; ++x) {
      ASSERT_EQ(ours[y * width + x], expected[y * width + x]) << x << "," << y;
    }
  }
  for (uint32_t x = 0; x < width; ++x) {
    EXPECT_EQ(ours[x], source[x]) << "the top row keeps the source";
  }
}

TEST(PanoramicOracle, ErosionResidueEqualsTwoOpenCvErosions)
{
  ExpectResidueMatchesTwoErosions<uint8_t>(8, 1);
  ExpectResidueMatchesTwoErosions<uint16_t>(16, 2);
}

TEST(PanoramicOracle, PeakProminencesEqualScipyOnTieFreeHistograms)
{
  auto tools = testimages::Tools();
  for (uint32_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    // Distinct counts; the end bins are emptied and bin 1 is the lowest of the rest, as the
    // callers prepare their histograms (bin 0 is never visited on the way left).
    std::vector<uint32_t> counts(256);
    // The counts 1000 to 1255 are all different, so no two peaks tie and the prominences are
    // unambiguous.
    std::iota(counts.begin(), counts.end(), 1000u);
    std::mt19937 random(seed);
    // Shuffles bins 2 to 254 only; bins 0, 1 and 255 get their fixed values just below.
    std::shuffle(counts.begin() + 2, counts.end() - 1, random);
    counts[0] = 0;
    counts[255] = 0;
    // The shuffled bins hold 1002 to 1254, so 1 is lower than each of them.
    counts[1] = 1;
    VXHistogram h;
    ASSERT_TRUE(h.Create(8, 1));
    for (uint32_t i = 0; i < 256; ++i) {
      ASSERT_TRUE(h.SetCount(i, &counts[i], 0));
    }
    VXHistogram prominence;
    ASSERT_TRUE(HistogramPeakProminence(tools, &h, &prominence, 0));
    // The 256 counts are passed as a 256 x 1 plane of 32-bit samples.
    const auto expected = RunOracle("prominence", counts, 256, 1, 32);
    ASSERT_EQ(expected.size(), 256u);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t ours = 0;
      ASSERT_TRUE(prominence.GetCount(i, &ours, 0));
      EXPECT_EQ(ours, expected[i]) << "bin " << i;
    }
  }
}

} // namespace
