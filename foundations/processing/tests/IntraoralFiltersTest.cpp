// The intraoral range analyses, tone curves and filters on synthetic sensor images.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundations/core/TraceLog.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/Algorithm_IOFilter.h"
#include "foundations/processing/filters/InfosBCG.h"
#include "foundations/processing/filters/InfosZep.h"
#include "foundations/processing/filters/IntraoralEnhancement.h"
#include "foundations/processing/filters/IntraoralToneCurves.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/lut/VXLutGammaFiller.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Tools;
using velor::processing::CornerCuts;
using velor::processing::IntraoralAnalysisContext;

namespace fs = std::filesystem;

// A sensor image: dark cut corners and margin, soft tissue on a gradient, bright teeth, noise.
std::unique_ptr<VXImage> SensorImage(int32_t width, int32_t height, uint32_t bits, uint32_t seed)
{
  auto image = testimages::Make(width, height, 1, bits);
  std::mt19937 random(seed);
  const int32_t top = (1 << bits) - 1;
  const int32_t noise = std::max(2, top / 80);
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    const int32_t corner = width / 8;
    const bool cut = x + y < corner || (width - 1 - x) + y < corner ||
                     x + (height - 1 - y) < corner || (width - 1 - x) + (height - 1 - y) < corner;
    if (cut || x < 4 || y < 4 || x >= width - 4 || y >= height - 4) {
      return 0u;
    }
    int32_t v = top / 5 + (top / 3) * x / width;
    const int32_t dx = (x % (width / 3)) - width / 6;
    const int32_t dy = y - height / 2;
    if (dx * dx * 4 + dy * dy < (height / 3) * (height / 3)) {
      v = top * 3 / 4 + (top / 10) * y / height;
    }
    v += static_cast<int32_t>(random() % static_cast<uint32_t>(2 * noise + 1)) - noise;
    return static_cast<uint32_t>(std::clamp(v, 0, top));
  });
  return image;
}

std::unique_ptr<Algorithm_IOFilter> IntraoralFilter(int32_t id)
{
  const int32_t type = id - 20001;
  if (type <= 2) {
    return std::make_unique<Algorithm_Zep5Filter>(Tools(), type, -1, -1);
  }
  return std::make_unique<Algorithm_IOFilter>(Tools(), type, -1, -1);
}

// Points VELOR_SYSTEM_ROOT at a fresh folder; the trace masks are the untouched ALL of a module
// that never sets a trace level.
class SystemRootFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char* old = std::getenv("VELOR_SYSTEM_ROOT");
    saved_ = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    setenv("VELOR_SYSTEM_ROOT", root_.Path().c_str(), 1);
    TraceLog::ResetLevelMasks();
  }
  void TearDown() override
  {
    TraceLog::ResetLevelMasks();
    if (saved_) {
      setenv("VELOR_SYSTEM_ROOT", saved_->c_str(), 1);
    } else {
      unsetenv("VELOR_SYSTEM_ROOT");
    }
  }

  size_t FilesUnderRoot() const
  {
    size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root_.Path())) {
      n += entry.is_regular_file() ? 1 : 0;
    }
    return n;
  }

  testimages::TempDir root_;
  std::optional<std::string> saved_;
};

using IntraoralFilters = SystemRootFixture;

// Every intraoral filter builds, from a synthetic sensor image, a monotonic table that is 0 below
// its window and (for the window curves) the maximum above it, and writes no file.
TEST_F(IntraoralFilters, EachTypeBuildsAMonotonicTableOverItsWindow)
{
  const fs::path cwd = fs::current_path();
  for (const uint32_t bits : {12u, 8u}) {
    auto input = SensorImage(360, 280, bits, bits);
    const int32_t top = (1 << bits) - 1;
    for (int32_t id = 20001; id <= 20015; ++id) {
      const int32_t type = id - 20001;
      SCOPED_TRACE("id " + std::to_string(id) + " bits " + std::to_string(bits));
      auto filter = IntraoralFilter(id);
      auto output = testimages::Make(360, 280, 1, bits);
      ASSERT_TRUE(filter->Apply(input.get(), output.get()));
      const int32_t low = filter->GetInputLow(0);
      const int32_t high = filter->GetInputHigh(0);
      EXPECT_GE(low, 0);
      EXPECT_LE(high, top);
      if (type <= 2) {
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, top);
      } else {
        EXPECT_LT(low, high);
        EXPECT_GT(low, 0);
      }
      const VXLut* lut = filter->GetLut();
      ASSERT_NE(lut, nullptr);
      int32_t previous = 0;
      for (uint32_t i = 0; i < lut->Entries(); ++i) {
        int32_t v = 0;
        ASSERT_TRUE(lut->GetEntry(i, &v, 0));
        ASSERT_GE(v, previous) << "entry " << i;
        ASSERT_LE(v, top);
        if (static_cast<int32_t>(i) < low) {
          ASSERT_EQ(v, 0) << "entry " << i;
        }
        const bool saturates = type != 7 && type != 8 && type != 11 && type != 13 && type != 14;
        if (saturates && static_cast<int32_t>(i) > high) {
          ASSERT_EQ(v, top) << "entry " << i;
        }
        previous = v;
      }
      EXPECT_EQ(previous, top);
    }
  }
  EXPECT_EQ(FilesUnderRoot(), 0u);
  EXPECT_FALSE(fs::exists(cwd / "c:\\IV_histoMedian.txt"));
  EXPECT_FALSE(fs::exists(cwd / "c:\\IV_histoDyn.txt"));
}

// The first generation's curve filters cannot be formed from equal tunings (the factory's -1 and
// -1): they fall back to the linear full-range window (the identity) instead of failing the
// image. Different tunings give the compressed curve, a negative one too.
TEST_F(IntraoralFilters, FirstGenerationCurvesFallBackToTheLinearWindowWithoutTunings)
{
  auto input = SensorImage(200, 150, 8, 3);
  for (const int32_t id : {20002, 20003}) {
    for (const auto& [a, b] : {std::pair{-1, -1}, std::pair{500, 500}}) {
      auto filter = IntraoralFilter(id);
      filter->SetTuningA(a);
      filter->SetTuningB(b);
      auto output = testimages::Make(200, 150, 1, 8);
      ASSERT_TRUE(filter->Apply(input.get(), output.get())) << id << " " << a << " " << b;
      for (int32_t y = 0; y < 150; y += 7) {
        for (int32_t x = 0; x < 200; x += 5) {
          ASSERT_EQ(testimages::Get(*output, 0, x, y), testimages::Get(*input, 0, x, y));
        }
      }
    }
    // 8-bit, tunings 0 and 4000 give h = 3400 * 255 / 4000 = 216. With -1 the unsigned
    // arithmetic gives (4000 - 0xFFFFFFFF) = 4001 twice: 3400 * 255 / 4001 = 216 again.
    std::vector<int32_t> curves[2];
    for (const int32_t tuningA : {0, -1}) {
      auto tuned = IntraoralFilter(id);
      InfosZep record(tuningA, 4000);
      ASSERT_TRUE(tuned->SetParameters(&record));
      auto output = testimages::Make(200, 150, 1, 8);
      ASSERT_TRUE(tuned->Apply(input.get(), output.get())) << id << " " << tuningA;
      std::vector<int32_t>& curve = curves[tuningA == 0 ? 0 : 1];
      for (uint32_t i = 0; i < 256; ++i) {
        int32_t v = 0;
        ASSERT_TRUE(tuned->GetLut()->GetEntry(i, &v, 0));
        curve.push_back(v);
      }
      for (uint32_t i = 217; i < 256; ++i)
        EXPECT_EQ(curve[i], 255) << id << " " << tuningA << " " << i;
      EXPECT_LT(curve[100], 100) << id << " " << tuningA;
    }
    EXPECT_EQ(curves[0], curves[1]) << id;
  }
}

// "ZEP8ENDO" with a cut of 0 runs the median analysis, which dumps its two histograms only under
// a trace level that includes DEBUG (not the untouched ALL masks), below the drive folder of the
// system root, never through a link.
TEST_F(IntraoralFilters, DebugDumpsOnlyUnderDebugTracingAndNeverThroughLinks)
{
  auto input = SensorImage(360, 280, 12, 9);
  auto run = [&]() {
    Algorithm_IOFilter filter(Tools(), 10, 0, -1);
    auto output = testimages::Make(360, 280, 1, 12);
    return filter.Apply(input.get(), output.get());
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(FilesUnderRoot(), 0u);

  // A trace level without DEBUG writes nothing either; one with DEBUG writes both dumps.
  const auto none = static_cast<int32_t>(TraceLog::Id::NONE);
  TraceLog::DisableLevels(none, TraceLog::ALL);
  TraceLog::EnableLevels(none, TraceLog::USER | TraceLog::ERROR | TraceLog::WARNING);
  ASSERT_TRUE(run());
  EXPECT_EQ(FilesUnderRoot(), 0u);
  TraceLog::EnableLevels(none, TraceLog::INFORMATION | TraceLog::DEBUG);
  ASSERT_TRUE(run());
  const fs::path median = root_.Path() / "c" / "IV_histoMedian.txt";
  const fs::path dynamic = root_.Path() / "c" / "IV_histoDyn.txt";
  ASSERT_TRUE(fs::exists(median));
  ASSERT_TRUE(fs::exists(dynamic));
  std::ifstream text(median);
  std::string first;
  std::getline(text, first);
  EXPECT_EQ(first, "# bitcount");

  // A link in the dump's place is not followed: its target keeps its content.
  const fs::path target = root_.Path() / "target.txt";
  std::ofstream(target) << "keep";
  fs::remove(median);
  fs::create_symlink(target, median);
  ASSERT_TRUE(run());
  std::ifstream kept(target);
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "keep");
  EXPECT_TRUE(fs::is_symlink(median));
}

TEST_F(IntraoralFilters, LowDynamicImagesWithoutSpikesTakeThePreFilteredCopy)
{
  // A smooth 12-bit ramp over 500 levels: narrower than a quarter of the range, so the
  // pre-filter runs; it changes nothing, which is not a failure.
  auto input = testimages::Make(200, 160, 1, 12);
  testimages::FillWith(*input, [](uint32_t, int32_t x, int32_t) { return 1000u + x * 5u / 2u; });
  for (const int32_t id : {20004, 20005, 20013}) {
    auto filter = IntraoralFilter(id);
    auto output = testimages::Make(200, 160, 1, 12);
    ASSERT_TRUE(filter->Apply(input.get(), output.get())) << id;
    EXPECT_TRUE(filter->GetUseWorkImage()) << id;
  }
}

TEST_F(IntraoralFilters, CrioPerioWindowComesFromTheSmoothedCopy)
{
  // A fine checkerboard: the raw histogram holds both squares' levels, the smoothed copy only
  // values near their mean.
  auto input = testimages::Make(160, 120, 1, 12);
  testimages::FillWith(
      *input, [](uint32_t, int32_t x, int32_t y) { return ((x + y) % 2) != 0 ? 3000u : 1000u; });
  auto filter = IntraoralFilter(20013);
  auto output = testimages::Make(160, 120, 1, 12);
  ASSERT_TRUE(filter->Apply(input.get(), output.get()));

  auto smoothed = testimages::Make(160, 120, 1, 12);
  ASSERT_TRUE(Algorithm_Gaussian(Tools(), 70).Apply(input.get(), smoothed.get()));
  auto work = testimages::Make(160, 120, 1, 12);
  int32_t low = 0;
  int32_t high = 0;
  bool useWork = false;
  ASSERT_TRUE(ThresholdRangeWithPreFilter(Tools(), smoothed.get(), work.get(), low, high, useWork,
                                          0, 40, 40, 30, CornerCuts{}));
  EXPECT_EQ(filter->GetInputLow(0), low);
  EXPECT_EQ(filter->GetInputHigh(0), high);
  EXPECT_GT(low, 1000);
  EXPECT_LT(high, 3000);
}

TEST(IntraoralSteps, DispatchChecks)
{
  VXLut lut;
  ASSERT_TRUE(lut.CreateSquare(8, 1, false));
  IntraoralAnalysisContext context;
  EXPECT_FALSE(IntraoralLutStep(Tools(), 1, 0, 255, &lut, 0, context));
  EXPECT_FALSE(IntraoralLutStep(Tools(), 15, 0, 255, &lut, 0, context));
  EXPECT_FALSE(IntraoralLutStep(Tools(), 3, 0, 255, nullptr, 0, context));
  EXPECT_TRUE(IntraoralLutStep(Tools(), 3, 0, 255, &lut, 0, context));
  EXPECT_FALSE(Zep5LutStep(Tools(), 3, 0, 255, &lut, -1, -1, 0, 4000, 85));

  auto image = SensorImage(120, 100, 8, 4);
  auto work = testimages::Make(120, 100, 1, 8);
  int32_t low = -1;
  int32_t high = -1;
  bool useWork = true;
  EXPECT_FALSE(IntraoralKernel(Tools(), 15, image.get(), -1, -1, work.get(), low, high, useWork, 0,
                               context));
  EXPECT_FALSE(
      IntraoralKernel(Tools(), 3, image.get(), -1, -1, nullptr, low, high, useWork, 0, context));
  EXPECT_FALSE(
      IntraoralKernel(Tools(), 3, image.get(), -1, -1, work.get(), low, high, useWork, 1, context));
  ASSERT_TRUE(
      IntraoralKernel(Tools(), 0, image.get(), -1, -1, work.get(), low, high, useWork, 0, context));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 255);
  EXPECT_FALSE(useWork);

  // The post step changes only "ZEP8ENDO" output.
  auto before = SensorImage(120, 100, 8, 5);
  auto after = SensorImage(120, 100, 8, 5);
  ASSERT_TRUE(IntraoralPostStep(Tools(), 9, after.get()));
  EXPECT_EQ(testimages::Get(*after, 0, 60, 50), testimages::Get(*before, 0, 60, 50));
}

TEST(IntraoralFilterClass, ParametersOfItsOwnKindAndTunings)
{
  Algorithm_IOFilter filter(Tools(), 10, -1, -1);
  InfosBCG other(3);
  EXPECT_FALSE(filter.SetParameters(&other));
  EXPECT_FALSE(filter.SetParameters(nullptr));
  EXPECT_EQ(filter.GetTuningA(), -1);
  EXPECT_EQ(filter.GetTuningB(), -1);
  InfosZep record(12, 34);
  EXPECT_TRUE(filter.SetParameters(&record));
  EXPECT_EQ(filter.GetTuningA(), 12);
  EXPECT_EQ(filter.GetTuningB(), 34);
  EXPECT_EQ(filter.GetTypeIndex(), 10);
}

TEST(RangeAnalyses, FullRangeAndTheLowDynamicBoundary)
{
  auto image = testimages::Make(40, 30, 1, 12);
  int32_t low = -1;
  int32_t high = -1;
  bool useWork = true;
  ASSERT_TRUE(FullRange(Tools(), image.get(), nullptr, low, high, useWork, 0));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 4095);
  EXPECT_FALSE(useWork);

  auto deep = testimages::Make(40, 30, 1, 16);
  auto work = testimages::Make(40, 30, 1, 16);
  ASSERT_TRUE(LowDynamicCheck(Tools(), deep.get(), 0, 16383, work.get(), useWork, 0, 4, 2));
  EXPECT_TRUE(useWork);
  ASSERT_TRUE(LowDynamicCheck(Tools(), deep.get(), 0, 16384, work.get(), useWork, 0, 4, 2));
  EXPECT_FALSE(useWork);
  auto other = testimages::Make(41, 30, 1, 16);
  EXPECT_FALSE(LowDynamicCheck(Tools(), deep.get(), 0, 10, other.get(), useWork, 0, 4, 2));
  EXPECT_FALSE(LowDynamicCheck(Tools(), deep.get(), 0, 10, work.get(), useWork, 1, 4, 2));
}

TEST(RangeAnalyses, CappedWindow)
{
  // Every level of 1000 .. 1999 fifty times: the threshold window is (1000, 1999).
  auto image = testimages::Make(100, 500, 1, 12);
  testimages::FillWith(*image, [](uint32_t, int32_t x, int32_t y) {
    return 1000u + static_cast<uint32_t>((y * 100 + x) % 1000);
  });
  auto work = testimages::Make(100, 500, 1, 12);
  struct Case
  {
    int32_t cap;
    int32_t percent;
    int32_t high;
  };
  for (const Case& c : {Case{4095, 100, 4095}, Case{4095, 50, 2547}}) {
    int32_t low = 0;
    int32_t high = 0;
    bool useWork = false;
    ASSERT_TRUE(CappedThresholdRange(Tools(), image.get(), work.get(), low, high, c.cap, useWork, 0,
                                     c.percent, 40, 40, 0, CornerCuts{}));
    EXPECT_EQ(low, 1000);
    EXPECT_EQ(high, c.high);
    EXPECT_TRUE(useWork); // the threshold window, 999 wide, is narrow
  }
  int32_t low = 0;
  int32_t high = 0;
  bool useWork = false;
  EXPECT_FALSE(CappedThresholdRange(Tools(), image.get(), work.get(), low, high, 900, useWork, 0,
                                    100, 40, 40, 0, CornerCuts{}));
}

TEST(RangeAnalyses, DefaultCutLeavesNoPeakAndNoMedian)
{
  VXHistogram histogram;
  ASSERT_TRUE(histogram.Create(8, 1));
  for (uint32_t bin = 20; bin < 200; ++bin) {
    const uint32_t count = 100 + (bin % 40) * 10;
    ASSERT_TRUE(histogram.SetCount(bin, &count, 0));
  }
  int32_t low = 0;
  int32_t high = 0;
  int32_t median = 77;
  ASSERT_TRUE(DynamicRangeWithMedian(Tools(), &histogram, 100, 100, -1, low, high, 0, false, 40, 40,
                                     3, 50, 50, &median, true, 0.3f));
  EXPECT_EQ(median, 0);
  EXPECT_EQ(low, 20);
  EXPECT_EQ(high, 199);
}

TEST(RangeAnalyses, MedianOfFourOccupiedBinsStartsBetweenTheMiddleTwo)
{
  struct Case
  {
    uint32_t counts[4]; // at bins 10, 20, 30, 200
    int32_t median;
  };
  // The middle value 25 stays when the lower half weighs more and the strongest bin lies below
  // it; a strong bin above moves it up to (30 + 200) / 2.
  const Case cases[] = {{{100, 100, 10, 10}, 25}, {{100, 100, 10, 90}, 115}};
  for (const Case& c : cases) {
    VXHistogram a;
    ASSERT_TRUE(a.Create(8, 1));
    const uint32_t bins[4] = {10, 20, 30, 200};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(a.SetCount(bins[i], &c.counts[i], 0));
    }
    VXHistogram b(a);
    int32_t median = -1;
    ASSERT_TRUE(MedianAnalysis(Tools(), &a, &b, 256, median, 0));
    EXPECT_EQ(median, c.median);
  }
}

TEST(RangeAnalyses, AutoLevelStretchesOnlyWindowsInsideTheFractions)
{
  const CornerCuts none{};
  auto narrow = testimages::Make(120, 100, 1, 12);
  testimages::FillWith(*narrow, [](uint32_t, int32_t x, int32_t y) {
    return 1500u + static_cast<uint32_t>((x * 7 + y * 3) % 500);
  });
  ASSERT_TRUE(AutoLevelOutput(Tools(), narrow.get(), 0, none, 0, 0, 0.01f, 0.05f));
  EXPECT_EQ(testimages::Get(*narrow, 0, 0, 0), 0u); // 1500 was the window's low end

  auto full = testimages::Make(128, 128, 1, 12);
  testimages::FillWith(*full, [](uint32_t, int32_t x, int32_t y) {
    return static_cast<uint32_t>((y * 128 + x) % 4096);
  });
  auto copy = testimages::Make(128, 128, 1, 12);
  ASSERT_TRUE(full->CopyTo(*copy));
  ASSERT_TRUE(AutoLevelOutput(Tools(), full.get(), 0, none, 0, 0, 0.01f, 0.05f));
  for (int32_t x = 0; x < 128; ++x) {
    ASSERT_EQ(testimages::Get(*full, 0, x, 77), testimages::Get(*copy, 0, x, 77));
  }
}

TEST(ToneCurves, LogLogisticExampleAndDegenerateAnalyses)
{
  VXLut lut;
  ASSERT_TRUE(lut.CreateSquare(8, 1, false));
  IntraoralAnalysisContext context; // first occupied 0, median 0: centre 127
  ASSERT_TRUE(FillLogLogisticWindow(&lut, 0, 255, 0, context));
  int32_t v = 0;
  ASSERT_TRUE(lut.GetEntry(127, &v, 0));
  EXPECT_EQ(v, 131);
  ASSERT_TRUE(lut.GetEntry(255, &v, 0));
  EXPECT_EQ(v, 255);
  ASSERT_TRUE(lut.GetEntry(0, &v, 0));
  EXPECT_EQ(v, 0);

  // Analyses that leave no curve to draw: the first occupied bin at or above the window's top,
  // a zero centre, entries below the first occupied bin.
  struct Case
  {
    int32_t first;
    int32_t median;
    int32_t low;
    int32_t high;
  };
  for (const Case& c : {Case{200, 0, 0, 100}, Case{100, 0, 0, 100}, Case{0, 0, 0, 1},
                        Case{50, 0, 10, 200}, Case{0, -40, 10, 200}}) {
    context.firstOccupied = c.first;
    context.lastMedian = c.median;
    ASSERT_TRUE(FillLogLogisticWindow(&lut, c.low, c.high, 0, context));
    int32_t previous = 0;
    for (uint32_t i = 0; i < 256; ++i) {
      ASSERT_TRUE(lut.GetEntry(i, &v, 0));
      ASSERT_GE(v, previous) << c.first << " " << i;
      ASSERT_LE(v, 255);
      previous = v;
    }
  }
}

TEST(ToneCurves, CompressedSegmentCurveAndGammaWindow)
{
  VXLut lut;
  ASSERT_TRUE(lut.CreateSquare(8, 1, false));
  EXPECT_FALSE(FillCompressedSegmentCurve(&lut, true, 0, 255, 300, 300, 4000, 85, 0));
  ASSERT_TRUE(FillCompressedSegmentCurve(&lut, true, 0, 255, 0, 4000, 4000, 85, 0));
  int32_t v = 0;
  for (uint32_t i = 217; i < 256; ++i) {
    ASSERT_TRUE(lut.GetEntry(i, &v, 0));
    EXPECT_EQ(v, 255);
  }
  ASSERT_TRUE(lut.GetEntry(216, &v, 0));
  EXPECT_EQ(v, 255); // the curve's own end, compressed onto entry 216
  ASSERT_TRUE(lut.GetEntry(40, &v, 0));
  EXPECT_EQ(v, 0); // curve A is 0 up to 58 of 255: entry 40 reads curve entry 47

  VXLutGammaFiller filler(2.3f, 1.0f, 1.0f);
  ASSERT_TRUE(FillGammaWindow(&lut, filler, 0, 255, 0));
  ASSERT_TRUE(lut.GetEntry(128, &v, 0));
  EXPECT_NEAR(v, 255.0 * std::pow(128.0 / 255.0, 2.3), 1.0);
  ASSERT_TRUE(FillGammaWindow(&lut, filler, 100, 100, 0));
  ASSERT_TRUE(lut.GetEntry(99, &v, 0));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(lut.GetEntry(100, &v, 0));
  EXPECT_EQ(v, 255);
}

} // namespace
