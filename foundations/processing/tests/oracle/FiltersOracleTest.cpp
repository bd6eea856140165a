// The spatial filters and their plane kernels held against OpenCV.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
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
#include "testing/RunProgram.h"

using namespace velor::processing;

namespace {

using testimages::Tools;

// Jobs for the OpenCV script, run in one interpreter: each packed plane goes in as a file and
// its answer comes back as one.
class OracleBatch
{
public:
  // Writes the input right away but only queues the job. The returned index names both files of
  // the job and is what Result takes once Run has finished.
  template <class T>
  size_t Add(const std::string& op, const std::vector<T>& input, int32_t width, int32_t height,
             uint32_t bits, const std::string& argument)
  {
    const size_t index = count_++;
    const auto in = dir_.Path() / ("in" + std::to_string(index) + ".raw");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the script can read it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()),
               static_cast<std::streamsize>(input.size() * sizeof(T)));
    // One line of space-separated fields per job. The argument comes last because it may be empty,
    // as it is for dilate and pyrdown.
    jobs_ += op + " " + in.string() + " " + Output(index).string() + " " + std::to_string(width) +
             " " + std::to_string(height) + " " + std::to_string(bits) + " " + argument + "\n";
    return index;
  }

  // Call it once, after the last Add. The assertion leaves only this method, so after a failed run
  // the caller still goes on to read results.
  void Run()
  {
    const auto list = dir_.Path() / "jobs.txt";
    std::ofstream(list) << jobs_;
    const auto run = velor::testing::RunPython(
        std::string(VELOR_TEST_DIR) + "/oracle/filters_oracle.py", {list.string()});
    ASSERT_TRUE(run.Succeeded()) << run.output;
  }

  // T must be the sample type the script writes for that job. A file that cannot be opened yields
  // an empty vector, which a size or equality check then reports.
  template <class T>
  std::vector<T> Result(size_t index) const
  {
    std::ifstream file(Output(index), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // Whole elements only: 7 bytes read as 16-bit samples give 3 values, and the last byte is
    // dropped.
    std::vector<T> result(bytes.size() / sizeof(T));
    std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(result.size() * sizeof(T)),
              reinterpret_cast<char*>(result.data()));
    return result;
  }

private:
  // Shared by Add and Result, so the name given to the script and the name read back cannot drift
  // apart.
  std::filesystem::path Output(size_t index) const
  {
    return dir_.Path() / ("out" + std::to_string(index) + ".raw");
  }

  testimages::TempDir dir_;
  std::string jobs_;
  // Index of the next job, which is also the number of jobs queued so far.
  size_t count_ = 0;
};

// Copies plane 0 row by row without stride padding, so sample (x, y) lands at y * width + x. T has
// to be wide enough for the samples, since the cast drops higher bits.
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

// The generator is seeded by the caller, so a given size, depth and seed repeat the same image
// from run to run.
std::unique_ptr<VXImage> Noise(int32_t width, int32_t height, uint32_t bits, uint32_t seed)
{
  auto image = testimages::Make(width, height, 1, bits);
  std::mt19937 random(seed);
  // Valid for depths below 32, where the shift is still defined.
  const uint32_t top = (1u << bits) - 1;
  // Smooth ramps with noise on top: both flat and busy neighbourhoods.
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    // A sawtooth scaled to the depth: at 8 bits, x = 10 and y = 5 give 85 * 255 / 97 = 223.
    const uint32_t base = static_cast<uint32_t>((x * 7 + y * 3) % 97) * top / 97;
    // Half the ramp plus noise of up to half of full scale: at 8 bits at most 126 + 127 = 253, so
    // the minimum does not flatten any peaks.
    return std::min<uint32_t>(top, base / 2 + static_cast<uint32_t>(random() % (top / 2 + 1)));
  });
  return image;
}

// Our packed result beside the batch job that must reproduce it.
class Comparisons
{
public:
  // The job for the input plane; ours is compared with its answer after the run.
  void Add(const std::string& label, const std::string& op, const VXBuffer2D& input,
           const VXBuffer2D& ours, const std::string& argument)
  {
    // The job carries the input's size. Ours may have another shape, as after a quarter turn or a
    // reduction.
    const int32_t w = input.GetWidth();
    const int32_t h = input.GetHeight();
    const uint32_t bits = input.GetBits();
    // The container, not the depth, picks the sample type: a 12-bit plane travels as 16-bit
    // samples while the job still says 12. Ours is packed with the same type as the input.
    if (input.GetContainerBits() == 8) {
      checks_.push_back({label, batch_.Add(op, Packed<uint8_t>(input), w, h, bits, argument),
                         Widen(Packed<uint8_t>(ours)), true});
    } else {
      checks_.push_back({label, batch_.Add(op, Packed<uint16_t>(input), w, h, bits, argument),
                         Widen(Packed<uint16_t>(ours)), false});
    }
  }

  // All jobs run in one go, then each answer is read with the sample type it was queued with.
  // Vector equality also covers the length, so a missing or short answer fails under its label.
  void RunAndCompare()
  {
    batch_.Run();
    for (const Check& c : checks_) {
      const auto expected = c.narrow ? Widen(batch_.Result<uint8_t>(c.index))
                                     : Widen(batch_.Result<uint16_t>(c.index));
      EXPECT_EQ(c.ours, expected) << c.label;
    }
  }

private:
  struct Check
  {
    std::string label;
    size_t index;
    // A copy taken when the check is added, so the images may be gone by the time the batch runs.
    std::vector<uint32_t> ours;
    // True when the answer file holds one-byte samples, false for two-byte ones.
    bool narrow;
  };

  template <class T>
  static std::vector<uint32_t> Widen(const std::vector<T>& values)
  {
    return std::vector<uint32_t>(values.begin(), values.end());
  }

  OracleBatch batch_;
  std::vector<Check> checks_;
};

struct GaussianCase
{
  uint32_t bits;
  // Handed unchanged to the filter and to the kernel that the test builds for itself.
  int32_t spread;
};

// The separable Gaussian is two rounded integer passes with reflected borders: exactly
// sepFilter2D in float64 with the integer taps and BORDER_REFLECT, rounded after each pass.
TEST(GaussianFilter, EqualsTwoRoundedOpenCvPasses)
{
  const GaussianCase cases[] = {{8, 100},  {8, 200},  {8, 300},  {12, 100},
                                {12, 300}, {16, 200}, {16, 300}, {10, 150}};
  Comparisons comparisons;
  for (const GaussianCase& c : cases) {
    const std::string label =
        "bits " + std::to_string(c.bits) + " spread " + std::to_string(c.spread);
    // Bits and spread together form the seed (8 and 100 give 8100), so each case gets its own
    // noise.
    auto input = Noise(53, 41, c.bits, c.bits * 1000u + static_cast<uint32_t>(c.spread));
    auto output = testimages::Make(53, 41, 1, c.bits);
    Algorithm_Gaussian filter(Tools(), c.spread);
    ASSERT_TRUE(filter.Apply(input.get(), output.get())) << label;

    VXConvolutionKernel kernel;
    // The test builds the kernel a second time to pass its integer taps to OpenCV. The comparison
    // therefore holds only while the filter uses these same taps for this spread and maximum
    // value.
    ASSERT_TRUE(kernel.CreateGaussian(c.spread, input->GetMaxValue(true)));
    // 41 is the shorter side, so a reflected border never needs more samples than the image has.
    ASSERT_LT(kernel.GetHalfWidth(), 41);
    std::string taps;
    for (int32_t i = 0; i < kernel.GetWidth(); ++i) {
      // Joins the taps with commas and no spaces, because spaces separate the fields of a job
      // line.
      taps += (i ? "," : "") + std::to_string(kernel.GetTaps()[i]);
    }
    comparisons.Add(label, "gauss", *input, *output, taps);
  }
  comparisons.RunAndCompare();
}

TEST(FlipAndRotateFilters, EqualOpenCvFlipAndRotate)
{
  Comparisons comparisons;
  for (const uint32_t bits : {8u, 12u}) {
    auto input = Noise(37, 23, bits, 7 + bits);
    for (const int32_t code : {1, 2, 3}) {
      const std::string label = "bits " + std::to_string(bits) + " code " + std::to_string(code);
      auto flipped = testimages::Make(37, 23, 1, bits);
      Algorithm_FlipFilter flip(Tools(), code);
      ASSERT_TRUE(flip.Apply(input.get(), flipped.get())) << label;
      // Codes 1 and 3 swap the sides, so 37 x 23 becomes 23 x 37. Code 2 keeps the size.
      const bool quarter = code != 2;
      auto turned = testimages::Make(quarter ? 23 : 37, quarter ? 37 : 23, 1, bits);
      Algorithm_RotateFilter rotate(Tools(), code);
      ASSERT_TRUE(rotate.Apply(input.get(), turned.get())) << label;
      comparisons.Add("flip " + label, "flip", *input, *flipped, std::to_string(code));
      comparisons.Add("rotate " + label, "rotate", *input, *turned, std::to_string(code));
    }
  }
  comparisons.RunAndCompare();
}

// Odd factors have no ties, so the rounded block mean is OpenCV's area resize of the whole
// blocks.
TEST(BlockMeanReduce, EqualsOpenCvAreaResizeForOddFactors)
{
  Comparisons comparisons;
  // With factor 3 a block sum is divided by 9, and no whole sum leaves exactly one half: 4 / 9
  // rounds down and 5 / 9 rounds up.
  for (const int32_t factor : {1, 3, 5, 7}) {
    const std::string label = "factor " + std::to_string(factor);
    auto input8 = Noise(50, 38, 8, 31u + static_cast<uint32_t>(factor));
    auto input16 = Noise(50, 38, 16, 71u + static_cast<uint32_t>(factor));
    // Integer division keeps whole blocks only: factor 3 gives 16 x 12 and leaves two columns and
    // two rows of the input unused.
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
    comparisons.Add(label, "area", *input8, *out8, std::to_string(factor));
    comparisons.Add(label, "area", *input16, *out16, std::to_string(factor));
  }
  comparisons.RunAndCompare();
}

TEST(Dilate3x3, EqualsOpenCvDilateOnTheInterior)
{
  auto input = Noise(41, 29, 12, 5);
  auto output = testimages::Make(41, 29, 1, 12);
  ASSERT_TRUE(Dilate3x3(output->GetPlaneAs<uint16_t>(0), input->GetPlaneAs<const uint16_t>(0), 41,
                        29, input->GetStride(), output->GetStride()));
  // Uses the batch directly because Comparisons would compare the whole plane, border included.
  OracleBatch batch;
  const size_t job = batch.Add("dilate", Packed<uint16_t>(*input), 41, 29, 12, "");
  batch.Run();
  const auto expected = batch.Result<uint16_t>(job);
  ASSERT_EQ(expected.size(), size_t{41 * 29});
  // Rows 1 to 27 and columns 1 to 39 are those whose 3 x 3 window lies fully inside the 41 x 29
  // image.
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
  OracleBatch batch;
  std::vector<std::unique_ptr<CPyramid>> levels;
  std::vector<size_t> jobs;
  // Odd and even sides are mixed, and the last size is barely larger than the five-tap kernel.
  for (const auto& [w, h] : {std::pair{67, 45}, std::pair{64, 50}, std::pair{9, 6}}) {
    std::mt19937 random(static_cast<uint32_t>(w * h));
    std::vector<float> values(static_cast<size_t>(w * h));
    for (float& v : values) {
      // Whole numbers below 4096 are exact in a float, so the input itself adds no rounding.
      v = static_cast<float>(random() % 4096);
    }
    C2DArr<float> array;
    ASSERT_TRUE(array.Allocate(w, h, 1, nullptr));
    for (int32_t y = 0; y < h; ++y) {
      std::copy_n(values.begin() + y * w, w, array.Row(y));
    }
    auto level = std::make_unique<CPyramid>();
    ASSERT_TRUE(level->LoadFromArray(array));
    // Selected before Decompose, which produces the child level compared below.
    level->SetFilterIndex(1);
    ASSERT_TRUE(level->Decompose());
    jobs.push_back(batch.Add("pyrdown", values, w, h, 32, ""));
    // The levels are kept until the batch has run, since their children are read only then. Entry
    // i here belongs to entry i of jobs.
    levels.push_back(std::move(level));
  }
  batch.Run();
  for (size_t i = 0; i < levels.size(); ++i) {
    const C2DArr<float>& child = *levels[i]->GetChild()->GetData();
    const auto expected = batch.Result<float>(jobs[i]);
    ASSERT_EQ(expected.size(), static_cast<size_t>(child.Width() * child.Height()));
    for (int32_t y = 0; y < child.Height(); ++y) {
      for (int32_t x = 0; x < child.Width(); ++x) {
        // The tolerance is absolute, on samples that reach 4095.
        ASSERT_NEAR(child.Row(y)[x], expected[static_cast<size_t>(y * child.Width() + x)], 0.01)
            << x << "," << y;
      }
    }
  }
}

} // namespace
