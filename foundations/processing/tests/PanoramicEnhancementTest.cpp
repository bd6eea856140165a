/*
 * Checks the steps that turn a panoramic image into a display table. PanoKernel measures an image
 * and returns an intensity range, a curve and a flag for using the work image; PanoLutStep then
 * fills a lookup table from these, so a range computation must come before the table fill it
 * feeds. The helper Kernel runs the first step and keeps its results in a KernelRun, and Entries
 * reads a finished table back for comparison. Other tests drive the table generators directly, and
 * the last group holds a special form of the difference of Gaussians against the general one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/PanoramicBand.h"
#include "foundations/processing/filters/PanoramicEnhancement.h"
#include "foundations/processing/filters/VXComputedCRPANOLut.h"
#include "foundations/processing/filters/VXComputedPANOLut.h"
#include "foundations/processing/filters/VXComputedPANOV2Lut.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

using velor::processing::PanoCurveParameters;
using velor::processing::PanoParameters;

namespace {

// A 12-bit image whose samples follow a Gaussian around `dark` on the left part and around
// `bright` on the rest (the left part `darkShare` of the width).
std::unique_ptr<VXImage> TwoToneImage(int32_t width, int32_t height, double dark, double bright,
                                      double darkShare, uint32_t seed)
{
  // One channel of 12 bits, hence the upper limit of 4095 in the fill below.
  auto image = testimages::Make(width, height, 1, 12);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 60.0);
  // The cast cuts towards zero: 400 columns with a share of 0.45 put columns 0 to 179 on the dark
  // side.
  const auto split = static_cast<int32_t>(width * darkShare);
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t) {
    // Noise is drawn once per sample from a seeded generator, so a given seed repeats the same
    // image. Clamping must come before the cast, since converting a negative double to an unsigned
    // integer is undefined.
    const double v = (x < split ? dark : bright) + noise(random);
    return static_cast<uint32_t>(std::clamp(v, 0.0, 4095.0));
  });
  return image;
}

// Copies the table into a vector so that tests can compare two tables with one equality and use
// the standard algorithms on them.
std::vector<int32_t> Entries(const VXLut& table)
{
  std::vector<int32_t> values(table.Entries());
  table.GetEntries(0, values.data(), table.Entries(), 0);
  return values;
}

struct KernelRun
{
  bool ok = false;
  uint32_t low = 0;
  uint32_t high = 0;
  // Neither 0 nor 1, the two values the successful runs report, so a test can tell a flag the
  // kernel wrote from one it left untouched.
  uint8_t useWork = 7;
  PanoCurveParameters curve;
};

// The result of SetupPanoParameters is dropped on purpose: it is false for types outside 18 to 20,
// which then go to the kernel with a zeroed record. Whether the kernel itself succeeded is kept in
// ok.
KernelRun Kernel(int32_t type, VXImage* input, VXImage* work)
{
  KernelRun run;
  PanoParameters parameters;
  SetupPanoParameters(type, &parameters);
  run.ok = PanoKernel(testimages::Tools(), type, input, work, &run.low, &run.high, &run.useWork, 0,
                      &parameters, &run.curve);
  return run;
}

} // namespace

// Walks well past both ends of the known types, so that unknown numbers are shown to give a
// cleared record as well as a false result.
TEST(PanoramicEnhancement, SetupParametersPerType)
{
  const std::array<int32_t, 8> gains{10, 70, 59, 49, 39, 29, 19, 9};
  const std::array<int32_t, 8> scales{576, 576, 672, 768, 864, 960, 1056, 1152};
  for (int32_t type = 0; type <= 40; ++type) {
    SCOPED_TRACE(type);
    PanoParameters p;
    // Stale values planted before the call. They must be gone afterwards for every type, which
    // proves that the setup resets a reused record instead of filling in selected fields.
    p.levelCount = 99;
    p.bandGain[3] = 99;
    const bool result = SetupPanoParameters(type, &p);
    // Type 18 returns true but takes the else branch below: it is accepted, yet its record is all
    // zeros. A true result therefore does not mean that there are levels to process.
    EXPECT_EQ(result, type >= 18 && type <= 20);
    if (type == 19 || type == 20) {
      // The level count is the one value that differs between types 19 and 20; the remaining
      // expectations are shared.
      EXPECT_EQ(p.levelCount, type == 19 ? 7 : 5);
      EXPECT_EQ(p.factor, 2);
      EXPECT_EQ(p.narrowTaps, 1);
      EXPECT_EQ(p.wideTaps, 3);
      EXPECT_EQ(p.narrowSpread, 100);
      EXPECT_EQ(p.wideSpread, 200);
      EXPECT_EQ(p.border, 0);
      EXPECT_EQ(p.bandGain, gains);
      EXPECT_EQ(p.windowScale, scales);
    } else {
      const PanoParameters zero;
      EXPECT_EQ(p.levelCount, 0);
      EXPECT_EQ(p.factor, 0);
      EXPECT_EQ(p.wideSpread, 0);
      EXPECT_EQ(p.bandGain, zero.bandGain);
      EXPECT_EQ(p.windowScale, zero.windowScale);
    }
  }
  // A null record is refused even for a type that does have parameters.
  EXPECT_FALSE(SetupPanoParameters(19, nullptr));
}

// Pins the fixed settings of the three generators, on which the measured windows and curves
// depend. A change here shifts results elsewhere without any other visible cause.
TEST(PanoramicEnhancement, GeneratorConstants)
{
  VXComputedPANOLut first(20);
  VXComputedPANOV2Lut second(23);
  VXComputedCRPANOLut plate(26);
  EXPECT_EQ(first.GetType(), 20);
  EXPECT_EQ(first.GetMargin(), 0u);
  EXPECT_EQ(second.GetMargin(), 50u);
  const uint8_t set = 1;
  // The flag is passed by address. Once set, it overrides the built-in margin, so GetMargin drops
  // from 50 to 0 on the same object.
  second.SetNoMargin(&set);
  EXPECT_EQ(second.GetNoMargin(), 1);
  EXPECT_EQ(second.GetMargin(), 0u);
  EXPECT_EQ(plate.GetMargin(), 50u);
  EXPECT_EQ(first.GetLimit(), 1000u);
  EXPECT_EQ(second.GetLimit(), 1000u);
  EXPECT_EQ(plate.GetLimit(), 800u);
  EXPECT_TRUE(first.GetOptionA() && first.GetOptionB() && !first.GetOptionC());
  EXPECT_TRUE(!plate.GetOptionA() && !plate.GetOptionB() && plate.GetOptionC());
}

// Compute returns false both before and after the tables exist, so its result says nothing about
// readiness; HasAuxiliaryTables is what changes when CreateTableForBuffer succeeds.
TEST(PanoramicEnhancement, TablesOfTheGeneratorAndComputeFails)
{
  auto image = testimages::Make(64, 32, 1, 16);
  VXComputedPANOLut generator(20);
  VXLut target;
  EXPECT_FALSE(generator.Compute(&target, image.get())) << "no tables yet";
  EXPECT_FALSE(generator.HasAuxiliaryTables());
  ASSERT_TRUE(generator.CreateTableForBuffer(&target, image.get()));
  EXPECT_TRUE(generator.HasAuxiliaryTables());
  EXPECT_FALSE(generator.Compute(&target, image.get())) << "the result is a, b, c, not a table";
}

// PrepareWorkImage copies the samples while lifting everything below 257 to 257. The inputs sit on
// both sides of that edge: 256 becomes 257, while 257, 258 and the 16-bit maximum pass through
// unchanged.
TEST(PanoramicEnhancement, RaisingTheFloor)
{
  auto output = testimages::Make(8, 4, 1, 16);
  testimages::FillWith(*output, [](uint32_t, int32_t x, int32_t y) {
    const uint32_t values[] = {0, 1, 255, 256, 257, 258, 4000, 65535};
    // The row term adds nothing and merely uses the parameter, so all four rows hold the same
    // eight values.
    return values[x] + static_cast<uint32_t>(y) * 0;
  });
  auto work = testimages::Make(8, 4, 1, 16);
  VXComputedPANOLut generator(20);
  ASSERT_TRUE(generator.PrepareWorkImage(testimages::Tools(), output.get(), work.get()));
  const uint32_t expected[] = {257, 257, 257, 257, 257, 258, 4000, 65535};
  for (int32_t x = 0; x < 8; ++x) {
    // Row 3 is the last one, so the check also shows that the pass covers the full height.
    EXPECT_EQ(testimages::Get(*work, 0, x, 3), expected[x]) << x;
  }
  // One column narrower than the source: planes of different sizes are refused.
  auto small = testimages::Make(7, 4, 1, 16);
  EXPECT_FALSE(generator.PrepareWorkImage(testimages::Tools(), output.get(), small.get()));
}

TEST(PanoramicEnhancement, LinearTypesTakeAPercentileWindow)
{
  // A 12-bit ramp: every value 0..4095 once per row. Both limits are a thousandth of all samples
  // (819); the window ends at the first bin from either side whose running sum exceeds it. The
  // plate-scanner type counts only inside a 50-sample frame: columns 50..4045, 100 rows.
  auto input = testimages::Make(4096, 200, 1, 12);
  testimages::FillWith(*input, [](uint32_t, int32_t x, int32_t) { return uint32_t(x); });
  auto work = testimages::Make(4096, 200, 1, 12);
  // Worked through for type 15: each bin holds 200 samples, so bins 0 to 3 sum to 800 and bin 4
  // makes 1000, the first sum above 819; from the top the same count ends at 4091. For type 21
  // each bin from 50 on holds 100 samples, so nine are needed: 50 + 8 = 58 and 4045 - 8 = 4037.
  const struct
  {
    int32_t type;
    uint32_t low;
    uint32_t high;
  } cases[] = {{15, 4, 4091}, {21, 58, 4037}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.type);
    const KernelRun run = Kernel(test.type, input.get(), work.get());
    ASSERT_TRUE(run.ok);
    // An explicit 0, not the 7 set beforehand, so the kernel did write the flag for these types.
    EXPECT_EQ(run.useWork, 0);
    EXPECT_EQ(run.low, test.low);
    EXPECT_EQ(run.high, test.high);
  }
}

// A caller may keep earlier results when a step fails, so the flag and the curve must still hold
// their starting values after the refusal.
TEST(PanoramicEnhancement, FailuresLeaveTheOutputsAlone)
{
  auto work = testimages::Make(300, 100, 1, 12);
  auto input = TwoToneImage(300, 100, 1000.0, 3000.0, 0.45, 2);
  // Type 19 has seven levels and needs 128 rows. The width of 300 would be enough, so the height
  // alone causes the refusal.
  KernelRun run = Kernel(19, input.get(), work.get());
  EXPECT_FALSE(run.ok) << "100 rows are fewer than 2^7";
  EXPECT_EQ(run.useWork, 7);
  EXPECT_EQ(run.curve.a, 0.0f);
  EXPECT_EQ(run.curve.b, 0.0f);
  // Types 14 and 24 lie just outside the span 15 to 23 that the other tests run.
  EXPECT_FALSE(Kernel(14, input.get(), work.get()).ok);
  EXPECT_FALSE(Kernel(24, input.get(), work.get()).ok);
  uint32_t low = 0;
  uint32_t high = 0;
  uint8_t useWork = 0;
  PanoCurveParameters curve;
  // Type 16 succeeds elsewhere with a work image and a parameter record; here both are null.
  EXPECT_FALSE(PanoKernel(testimages::Tools(), 16, input.get(), nullptr, &low, &high, &useWork, 0,
                          nullptr, &curve));
  VXLut table;
  ASSERT_TRUE(table.Create(12, 8, 1, false));
  // The table step checks the type for itself and does not rely on the kernel having refused it
  // earlier.
  EXPECT_FALSE(PanoLutStep(testimages::Tools(), 24, 0, 4095, &table, 0, &curve));
  EXPECT_FALSE(PanoLutStep(testimages::Tools(), 16, 0, 4095, nullptr, 0, &curve));
}

// Type 17 must build its table from b alone, as type 16 does when a and c are given as zero.
TEST(PanoramicEnhancement, HighTypesIgnoreTheComputedAAndC)
{
  VXLut high;
  VXLut reference;
  ASSERT_TRUE(high.Create(12, 8, 1, false));
  ASSERT_TRUE(reference.Create(12, 8, 1, false));
  const PanoCurveParameters measured{0.95f, 1.6f, 0.2f};
  const PanoCurveParameters highOnly{0.0f, 1.6f, 0.0f};
  ASSERT_TRUE(PanoLutStep(testimages::Tools(), 17, 0, 4095, &high, 0, &measured));
  ASSERT_TRUE(PanoLutStep(testimages::Tools(), 16, 0, 4095, &reference, 0, &highOnly));
  EXPECT_EQ(Entries(high), Entries(reference));
  // The control: type 16 with the full measured curve has to give a different table. Without it,
  // the equality above would also hold if the table step ignored a and c for every type.
  ASSERT_TRUE(PanoLutStep(testimages::Tools(), 16, 0, 4095, &reference, 0, &measured));
  EXPECT_NE(Entries(high), Entries(reference));
}

TEST(PanoramicEnhancement, InterleavedFiltersGiveTheirOwnTables)
{
  // Each filter keeps its own curve: a second filter's range computation between another's
  // range computation and table fill must not change that table.
  auto first = TwoToneImage(400, 300, 1000.0, 3000.0, 0.45, 3);
  // Other tones and another split, so that the two images lead to clearly different tables.
  auto second = TwoToneImage(400, 300, 600.0, 2200.0, 0.7, 4);
  auto work = testimages::Make(400, 300, 1, 12);
  // EXPECT is used here because the ASSERT macros return void and cannot stand in a lambda that
  // returns a vector.
  auto tableFor = [&](const KernelRun& run, int32_t type) {
    VXLut table;
    EXPECT_TRUE(table.Create(12, 8, 1, false));
    EXPECT_TRUE(PanoLutStep(testimages::Tools(), type, run.low, run.high, &table, 0, &run.curve));
    return Entries(table);
  };
  const KernelRun firstAlone = Kernel(16, first.get(), work.get());
  const auto firstTable = tableFor(firstAlone, 16);
  const KernelRun secondAlone = Kernel(18, second.get(), work.get());
  const auto secondTable = tableFor(secondAlone, 18);
  ASSERT_TRUE(firstAlone.ok && secondAlone.ok);
  // If the two tables were equal, a curve leaking from one filter to the other would go unnoticed
  // below.
  ASSERT_NE(firstTable, secondTable);

  // Both ranges are computed before either table is filled, and both runs share one work image,
  // which the second overwrites. The first table can come out right only if everything it needs
  // sits in its own KernelRun.
  const KernelRun a = Kernel(16, first.get(), work.get());
  const KernelRun b = Kernel(18, second.get(), work.get());
  EXPECT_EQ(tableFor(a, 16), firstTable);
  EXPECT_EQ(tableFor(b, 18), secondTable);
}

TEST(PanoramicEnhancement, BimodalImageGivesTheFixedWeight)
{
  // Dark and bright parts: after the stretch the histogram starts at 0, well below 0.15 of the
  // range, so the model takes the fixed weight 0.2 and the first exponent 0.95 for every measured
  // type, whether flattened, equalised or pyramid-enhanced first. The table runs from 0 to the top.
  auto input = TwoToneImage(400, 300, 1000.0, 3000.0, 0.45, 1);
  auto work = testimages::Make(400, 300, 1, 12);
  for (int32_t type : {16, 17, 18, 20, 22, 23}) {
    SCOPED_TRACE(type);
    const KernelRun run = Kernel(type, input.get(), work.get());
    ASSERT_TRUE(run.ok);
    // These types measure a processed copy, so the flag must say that the work image is to be
    // used.
    EXPECT_EQ(run.useWork, 1);
    EXPECT_EQ(run.low, 0u);
    EXPECT_EQ(run.high, 4095u);
    // Exact float comparison is right here because a and c are fixed choices of the model; b is
    // measured from the image and therefore gets just a lower bound.
    EXPECT_EQ(run.curve.a, 0.95f);
    EXPECT_EQ(run.curve.c, 0.2f);
    EXPECT_GT(run.curve.b, 1.1f);
    VXLut table;
    ASSERT_TRUE(table.Create(12, 8, 1, false));
    ASSERT_TRUE(PanoLutStep(testimages::Tools(), type, run.low, run.high, &table, 0, &run.curve));
    const auto entries = Entries(table);
    // A brighter sample must not map to a darker one. The table has 8-bit output, so its ends are
    // 0 and 255.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    EXPECT_EQ(entries.front(), 0);
    EXPECT_EQ(entries.back(), 255);
  }
}

TEST(PanoramicEnhancement, NoMarginStretchReadsTheFrame)
{
  // A bright 50-sample frame around a two-tone inside. With the margin the stretch ignores the
  // frame and the inside reaches the top; without it the frame holds the top, so the inside stays
  // below. The output holds the stretched image after the call either way.
  auto input = TwoToneImage(400, 300, 1000.0, 2500.0, 0.45, 6);
  // The fill reads the image it is writing, which works because each sample depends on no old
  // value but its own. The frame width equals the generator's margin of 50, so the inside spans
  // columns 50 to 349 and rows 50 to 249.
  testimages::FillWith(*input, [&](uint32_t, int32_t x, int32_t y) {
    const bool frame = x < 50 || y < 50 || x >= 350 || y >= 250;
    return frame ? 4095u : testimages::Get(*input, 0, x, y);
  });
  for (const uint8_t noMargin : {0, 1}) {
    SCOPED_TRACE(int(noMargin));
    VXComputedPANOV2Lut generator(23);
    generator.SetNoMargin(&noMargin);
    auto output = testimages::Make(400, 300, 1, 12);
    // The curve values are required outputs of the call but are not compared; this test looks at
    // the stretched image.
    float a = -1.0f;
    float b = -1.0f;
    float c = -1.0f;
    const uint32_t channel = 0;
    const uint32_t window = 5;
    const uint32_t scale = 100;
    const float low = 0.0f;
    const float high = 1.0f;
    const float areaShare = 0.04f;
    const float spreadShare = 0.07f;
    const float soloShare = 0.15f;
    EXPECT_TRUE(generator.ComputeCurveParameters(testimages::Tools(), input.get(), &a, &b, &c,
                                                 output.get(), &channel, &low, &high, &window,
                                                 &scale, &areaShare, &spreadShare, &soloShare));
    uint32_t insideMax = 0;
    for (int32_t y = 50; y < 250; ++y) {
      for (int32_t x = 50; x < 350; ++x) {
        insideMax = std::max(insideMax, testimages::Get(*output, 0, x, y));
      }
    }
    if (noMargin != 0) {
      // The bright tone is near 2500 while the frame is at 4095, so a stretch that counts the
      // frame leaves the inside well short of the top.
      EXPECT_LT(insideMax, 4000u);
    } else {
      EXPECT_EQ(insideMax, 4095u);
    }
  }
}

namespace {

// The single-tap band against the general difference of Gaussians: the same band, blurred plane
// and range on every edge width (the vector loops' tails) and odd heights, at both working
// widths; a sample above the offset, or a narrow kernel of more taps, leaves it to the general
// form without writing.
template <class T>
void SingleTapMatchesTheGeneralDifference(int32_t maxValue)
{
  // One array holds both kernels: the single narrow tap in slot 0 and the three wide taps in slots
  // 1 to 3. Counts and spreads are those set up for types 19 and 20.
  int32_t taps[4] = {};
  const uint32_t narrow = MakeGaussianTaps(100, taps, 1);
  const uint32_t wide = MakeGaussianTaps(200, taps + 1, 3);
  std::mt19937 random(11);
  for (int32_t width = 1; width <= 33; ++width) {
    for (const int32_t height : {1, 3, 7}) {
      const auto n = static_cast<size_t>(width) * static_cast<size_t>(height);
      std::vector<T> x(n);
      for (T& v : x) {
        v = static_cast<T>(random() % static_cast<uint32_t>(maxValue + 1));
      }
      // Guarantees that the highest permitted value occurs in every size, since the random fill
      // might miss it in a small plane.
      x[n / 2] = static_cast<T>(maxValue);
      std::vector<T> band(n), blurred(n), work(n * 3), wantBand(n), wantBlurred(n), wantWork(n * 3);
      // The general form takes strides in bytes, for example 66 for 33 samples of 16 bits. The
      // single-tap form takes none, so its rows must be packed without gaps.
      const auto stride = static_cast<int32_t>(static_cast<size_t>(width) * sizeof(T));
      int32_t wantMin = 0;
      int32_t wantMax = 0;
      ASSERT_TRUE(DifferenceOfGaussians(
          x.data(), wantBand.data(), wantBlurred.data(), wantWork.data(), width, height, stride,
          stride, stride, taps, 1, narrow, taps + 1, 3, wide, maxValue, wantMin, wantMax, false));
      int32_t mn = 0;
      int32_t mx = 0;
      // Starts as false so that the assertion on it proves the call set it.
      bool handled = false;
      ASSERT_TRUE(SingleTapDifference(x.data(), band.data(), blurred.data(), work.data(), width,
                                      height, taps, 1, narrow, taps + 1, 3, wide, maxValue, mn, mx,
                                      handled));
      ASSERT_TRUE(handled);
      EXPECT_EQ(band, wantBand) << width << "x" << height;
      EXPECT_EQ(blurred, wantBlurred) << width << "x" << height;
      EXPECT_EQ(mn, wantMin) << width << "x" << height;
      EXPECT_EQ(mx, wantMax) << width << "x" << height;
      // In place, as the deeper levels run it.
      std::vector<T> inPlace = x;
      // Source and band are the same buffer here, so the function must not read a source sample
      // after its band value has replaced it.
      ASSERT_TRUE(SingleTapDifference(inPlace.data(), inPlace.data(), blurred.data(), work.data(),
                                      width, height, taps, 1, narrow, taps + 1, 3, wide, maxValue,
                                      mn, mx, handled));
      EXPECT_EQ(inPlace, wantBand) << width << "x" << height;
    }
  }
  // An 8 x 5 plane for the two cases that must be declined. The outputs are prefilled with 7 to
  // reveal any write, and handled starts as true so that the first refusal has to clear it.
  std::vector<T> x(40, static_cast<T>(maxValue / 2));
  std::vector<T> band(40, 7), blurred(40, 7), work(120);
  int32_t mn = 0;
  int32_t mx = 0;
  bool handled = true;
  x[5] = static_cast<T>(maxValue + 1);
  // The call returns true although it did no work: success and handled are separate answers, and a
  // caller must look at handled before using the band.
  ASSERT_TRUE(SingleTapDifference(x.data(), band.data(), blurred.data(), work.data(), 8, 5, taps, 1,
                                  narrow, taps + 1, 3, wide, maxValue, mn, mx, handled));
  EXPECT_FALSE(handled);
  // Brings the sample back into range, leaving the narrow kernel's three taps as the sole reason
  // to decline.
  x[5] = 0;
  ASSERT_TRUE(SingleTapDifference(x.data(), band.data(), blurred.data(), work.data(), 8, 5,
                                  taps + 1, 3, wide, taps + 1, 3, wide, maxValue, mn, mx, handled));
  EXPECT_FALSE(handled);
  EXPECT_EQ(band, std::vector<T>(40, 7));
  EXPECT_EQ(blurred, std::vector<T>(40, 7));
}

} // namespace

TEST(PanoramicEnhancement, SingleTapBandMatchesTheGeneralDifference)
{
  // The limit plus one must fit the sample type, because the refusal case stores it. That holds
  // for 4095 in 16 bits, but 65535 needs the 32-bit type: in 16 bits 65536 would wrap to 0.
  SingleTapMatchesTheGeneralDifference<uint16_t>(4095);
  SingleTapMatchesTheGeneralDifference<uint16_t>(255);
  SingleTapMatchesTheGeneralDifference<uint32_t>(65535);
  SingleTapMatchesTheGeneralDifference<uint32_t>(16383);
}
