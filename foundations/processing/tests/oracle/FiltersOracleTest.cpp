// The spatial filters and their plane kernels held against OpenCV.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_FlipFilter.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/Algorithm_RotateFilter.h"
#include "foundations/processing/filters/CPyramid.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"
#include "foundations/processing/tests/TestImages.h"

namespace {

using testimages::Tools;

// Runs the OpenCV script on a packed plane and returns its packed answer.
template <class T>
std::vector<T> Oracle(const std::string& op, const std::vector<T>& input, int32_t width,
                      int32_t height, uint32_t bits, const std::string& argument)
{
  testimages::TempDir dir;
  const auto in = dir.Path() / "in.raw";
  const auto out = dir.Path() / "out.raw";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()),
             static_cast<std::streamsize>(input.size() * sizeof(T)));
  const std::string command =
      std::string(VELOR_PYTHON) + " " + VELOR_TEST_DIR + "/oracle/filters_oracle.py " + op + " " +
      in.string() + " " + out.string() + " " + std::to_string(width) + " " +
      std::to_string(height) + " " + std::to_string(bits) + " '" + argument + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream file(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<T> result(bytes.size() / sizeof(T));
  std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(result.size() * sizeof(T)),
            reinterpret_cast<char*>(result.data()));
  return result;
}

template <class T>
std::vector<T> Packed(const VXBuffer2D& b)
{
  std::vector<T> values;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    for (int32_t x = 0; x < b.GetWidth(); ++x) {
      values.push_back(static_cast<T>(testimages::Get(b, 0, x, y)));
    }
  }
  return values;
}

std::unique_ptr<VXImage> Noise(int32_t width, int32_t height, uint32_t bits, uint32_t seed)
{
  auto image = testimages::Make(width, height, 1, bits);
  std::mt19937 random(seed);
  const uint32_t top = (1u << bits) - 1;
  // Smooth ramps with noise on top: both flat and busy neighbourhoods.
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    const uint32_t base = static_cast<uint32_t>((x * 7 + y * 3) % 97) * top / 97;
    return std::min<uint32_t>(top, base / 2 + static_cast<uint32_t>(random() % (top / 2 + 1)));
  });
  return image;
}

struct GaussianCase
{
  uint32_t bits;
  int32_t spread;
};

// The separable Gaussian is two rounded integer passes with reflected borders: exactly
// sepFilter2D in float64 with the integer taps and BORDER_REFLECT, rounded after each pass.
TEST(GaussianFilter, EqualsTwoRoundedOpenCvPasses)
{
  const GaussianCase cases[] = {{8, 100},  {8, 200},  {8, 300},  {12, 100},
                                {12, 300}, {16, 200}, {16, 300}, {10, 150}};
  for (const GaussianCase& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + " spread " + std::to_string(c.spread));
    auto input = Noise(53, 41, c.bits, c.bits * 1000u + static_cast<uint32_t>(c.spread));
    auto output = testimages::Make(53, 41, 1, c.bits);
    Algorithm_Gaussian filter(Tools(), c.spread);
    ASSERT_TRUE(filter.Apply(input.get(), output.get()));

    VXConvolutionKernel kernel;
    ASSERT_TRUE(kernel.CreateGaussian(c.spread, input->GetMaxValue(true)));
    ASSERT_LT(kernel.GetHalfWidth(), 41);
    std::string taps;
    for (int32_t i = 0; i < kernel.GetWidth(); ++i) {
      taps += (i ? "," : "") + std::to_string(kernel.GetTaps()[i]);
    }
    if (c.bits <= 8) {
      EXPECT_EQ(Packed<uint8_t>(*output),
                Oracle("gauss", Packed<uint8_t>(*input), 53, 41, c.bits, taps));
    } else {
      EXPECT_EQ(Packed<uint16_t>(*output),
                Oracle("gauss", Packed<uint16_t>(*input), 53, 41, c.bits, taps));
    }
  }
}

TEST(FlipAndRotateFilters, EqualOpenCvFlipAndRotate)
{
  for (const uint32_t bits : {8u, 12u}) {
    auto input = Noise(37, 23, bits, 7 + bits);
    for (const int32_t code : {1, 2, 3}) {
      SCOPED_TRACE("bits " + std::to_string(bits) + " code " + std::to_string(code));
      auto flipped = testimages::Make(37, 23, 1, bits);
      Algorithm_FlipFilter flip(Tools(), code);
      ASSERT_TRUE(flip.Apply(input.get(), flipped.get()));
      const bool quarter = code != 2;
      auto turned = testimages::Make(quarter ? 23 : 37, quarter ? 37 : 23, 1, bits);
      Algorithm_RotateFilter rotate(Tools(), code);
      ASSERT_TRUE(rotate.Apply(input.get(), turned.get()));
      if (bits == 8) {
        EXPECT_EQ(Packed<uint8_t>(*flipped),
                  Oracle("flip", Packed<uint8_t>(*input), 37, 23, bits, std::to_string(code)));
        EXPECT_EQ(Packed<uint8_t>(*turned),
                  Oracle("rotate", Packed<uint8_t>(*input), 37, 23, bits, std::to_string(code)));
      } else {
        EXPECT_EQ(Packed<uint16_t>(*flipped),
                  Oracle("flip", Packed<uint16_t>(*input), 37, 23, bits, std::to_string(code)));
        EXPECT_EQ(Packed<uint16_t>(*turned),
                  Oracle("rotate", Packed<uint16_t>(*input), 37, 23, bits, std::to_string(code)));
      }
    }
  }
}

// Odd factors have no ties, so the rounded block mean is OpenCV's area resize of the whole
// blocks.
TEST(BlockMeanReduce, EqualsOpenCvAreaResizeForOddFactors)
{
  for (const int32_t factor : {1, 3, 5, 7}) {
    SCOPED_TRACE("factor " + std::to_string(factor));
    auto input8 = Noise(50, 38, 8, 31u + static_cast<uint32_t>(factor));
    auto input16 = Noise(50, 38, 16, 71u + static_cast<uint32_t>(factor));
    const int32_t w = 50 / factor;
    const int32_t h = 38 / factor;
    auto out8 = testimages::Make(w, h, 1, 8);
    auto out16 = testimages::Make(w, h, 1, 16);
    ASSERT_TRUE(BlockMeanReduce(50, 38, input8->GetPlaneAs<const uint8_t>(0),
                                out8->GetPlaneAs<uint8_t>(0), input8->GetStride(),
                                out8->GetStride(), factor));
    ASSERT_TRUE(BlockMeanReduce(50, 38, input16->GetPlaneAs<const uint16_t>(0),
                                out16->GetPlaneAs<uint16_t>(0), input16->GetStride(),
                                out16->GetStride(), factor));
    EXPECT_EQ(Packed<uint8_t>(*out8),
              Oracle("area", Packed<uint8_t>(*input8), 50, 38, 8, std::to_string(factor)));
    EXPECT_EQ(Packed<uint16_t>(*out16),
              Oracle("area", Packed<uint16_t>(*input16), 50, 38, 16, std::to_string(factor)));
  }
}

TEST(Dilate3x3, EqualsOpenCvDilateOnTheInterior)
{
  auto input = Noise(41, 29, 12, 5);
  auto output = testimages::Make(41, 29, 1, 12);
  ASSERT_TRUE(Dilate3x3(output->GetPlaneAs<uint16_t>(0), input->GetPlaneAs<const uint16_t>(0), 41,
                        29, input->GetStride(), output->GetStride()));
  const auto expected = Oracle("dilate", Packed<uint16_t>(*input), 41, 29, 12, "");
  ASSERT_EQ(expected.size(), size_t{41 * 29});
  for (int32_t y = 1; y < 28; ++y) {
    for (int32_t x = 1; x < 40; ++x) {
      ASSERT_EQ(testimages::Get(*output, 0, x, y), expected[static_cast<size_t>(y * 41 + x)])
          << x << "," << y;
    }
  }
}

// The reduce step of the pyramid with the 0.375 generating kernel is OpenCV's pyrDown (5 taps,
// reflect-101 borders), up to float rounding.
TEST(PyramidReduce, EqualsOpenCvPyrDown)
{
  for (const auto& [w, h] : {std::pair{67, 45}, std::pair{64, 50}, std::pair{9, 6}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::mt19937 random(static_cast<uint32_t>(w * h));
    std::vector<float> values(static_cast<size_t>(w * h));
    for (float& v : values) {
      v = static_cast<float>(random() % 4096);
    }
    C2DArr<float> array;
    ASSERT_TRUE(array.Allocate(w, h, 1, nullptr));
    for (int32_t y = 0; y < h; ++y) {
      std::copy_n(values.begin() + y * w, w, array.Row(y));
    }
    CPyramid level;
    ASSERT_TRUE(level.LoadFromArray(array));
    level.SetFilterIndex(1);
    ASSERT_TRUE(level.Decompose());
    const C2DArr<float>& child = *level.GetChild()->GetData();
    const auto expected = Oracle("pyrdown", values, w, h, 32, "");
    ASSERT_EQ(expected.size(), static_cast<size_t>(child.Width() * child.Height()));
    for (int32_t y = 0; y < child.Height(); ++y) {
      for (int32_t x = 0; x < child.Width(); ++x) {
        ASSERT_NEAR(child.Row(y)[x], expected[static_cast<size_t>(y * child.Width() + x)], 0.01)
            << x << "," << y;
      }
    }
  }
}

} // namespace
