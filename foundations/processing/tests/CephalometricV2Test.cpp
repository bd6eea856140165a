// The second-version cephalometric kernel, its parameter setup, histogram thresholds, tone table
// and the CEPHV2 and plate-scanner filters on synthetic exposures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_CEPHV2Filter.h"
#include "foundations/processing/filters/Algorithm_CRCEPHFilter.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/CephalometricV1.h"
#include "foundations/processing/filters/CephalometricV2.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/InfosCEPHV2.h"
#include "foundations/processing/filters/InfosCRCEPH.h"
#include "foundations/processing/filters/InfosZep.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/CephalometricExposure.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Tools;
using velor::processing::CephV2Parameters;
using velor::processing::CephV2ToneValues;
using velor::processing::HistogramThresholdSet;

std::unique_ptr<VXImage> Ceph(int32_t w, int32_t h, uint32_t bits, bool bright)
{
  return testimages::CephExposure(w, h, bits, bright);
}

// Most samples near the top, a dark ramp over the rest: what the brightness test calls bright.
std::unique_ptr<VXImage> Overexposed(int32_t w, int32_t h, uint32_t bits)
{
  auto image = Make(w, h, 1, bits);
  const double top = static_cast<double>((1u << bits) - 1);
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    // The first two fifths of the columns ramp from 0.15 to about 0.45 and the rest lie between
    // 0.8 and 0.95. At width 263 that is 105 ramp columns and 158 bright ones. No value reaches
    // 1.0, so no clamp is needed.
    const double v =
        x < w * 2 / 5 ? 0.15 + 0.3 * x / (0.4 * w) : 0.8 + 0.15 * ((x * 31 + y * 17) % 97) / 97.0;
    return static_cast<uint32_t>(v * top);
  });
  return image;
}

// Starts inverted so that the first sample sets both ends. An image without samples would leave
// low above high.
struct Range
{
  uint32_t low = UINT32_MAX;
  uint32_t high = 0;
};

// Copies plane 0 row by row into a vector, so whole images can be compared with one equality check
// and a snapshot outlives later writes to the image.
std::vector<uint32_t> Samples(const VXBuffer2D& b)
{
  std::vector<uint32_t> values;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    for (int32_t x = 0; x < b.GetWidth(); ++x) {
      values.push_back(Get(b, 0, x, y));
    }
  }
  return values;
}

Range RangeOf(const VXBuffer2D& b)
{
  Range r;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    for (int32_t x = 0; x < b.GetWidth(); ++x) {
      r.low = std::min(r.low, Get(b, 0, x, y));
      r.high = std::max(r.high, Get(b, 0, x, y));
    }
  }
  return r;
}

TEST(SetupCephV2Parameters, MatrixPerTypeModeAndLevel)
{
  struct Case
  {
    int32_t type, mode, level;
    int16_t windowScale, levelCount, upper, lower, border;
    uint8_t blend;
  };
  // The expected window scales fit (9 - level) * 64 for types 30, 34 and 38, and (16 - level) *
  // 25.6 truncated for 31, 35 and 39: level 4 gives 320 and 307. Levels 9 and 16 are where each
  // reaches 0.
  const Case cases[] = {
      {30, 1007, 4, 320, 8, 85, 0, 0, 0},     {30, 1001, 4, 320, 8, 85, 50, 100, 0},
      {30, 1002, 4, 320, 8, 70, 50, 0, 1},    {34, 1003, 4, 320, 8, 70, 50, 0, 1},
      {38, 1006, 2, 448, 8, 70, 50, 0, 1},    {38, 1008, 9, 0, 8, 85, 50, 0, 0},
      {31, 1001, 4, 307, 4, 70, -50, 100, 0}, {35, 1007, 4, 307, 4, 70, -50, 0, 0},
      {39, 1002, 1, 384, 4, 70, -50, 0, 1},   {31, 1005, 16, 0, 4, 70, -50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
    CephV2Parameters p;
    ASSERT_TRUE(SetupCephV2Parameters(c.type, c.mode, c.level, p));
    EXPECT_EQ(p.narrowSpread, 100);
    EXPECT_EQ(p.windowScale, c.windowScale);
    EXPECT_EQ(p.levelCount, c.levelCount);
    EXPECT_EQ(p.bandGain, 140);
    EXPECT_EQ(p.factor, 2);
    EXPECT_EQ(p.narrowTaps, 7);
    EXPECT_EQ(p.upperKneePercent, c.upper);
    EXPECT_EQ(p.lowerKneePercent, c.lower);
    EXPECT_EQ(p.border, c.border);
    EXPECT_EQ(p.blendLowThresholds, c.blend);
  }
  // Unsigned arithmetic above level 9 wraps before the 16-bit store.
  CephV2Parameters wrapped;
  ASSERT_TRUE(SetupCephV2Parameters(30, 1001, 10, wrapped));
  // 9u - 10u wraps to 4294967295; times 6400 it wraps again to 4294960896, and a hundredth of that
  // is 42949608. Its low 16 bits give 23528, a positive scale rather than -64.
  EXPECT_EQ(wrapped.windowScale, static_cast<int16_t>((9u - 10u) * 6400u / 100u));
  // Types without a parameter set still return true, but with the whole record cleared. The
  // neighbours of the supported types are included.
  for (int32_t type : {0, 24, 27, 28, 29, 32, 33, 36, 37, 40}) {
    CephV2Parameters p;
    // Non-zero values put in beforehand show that the call resets the record rather than leaving
    // it untouched.
    p.border = 7;
    p.blendLowThresholds = 1;
    ASSERT_TRUE(SetupCephV2Parameters(type, 1003, 4, p));
    // The OR of the fields is 0 only if each one is 0, and negative values cannot cancel out as
    // they could in a sum.
    EXPECT_EQ(p.narrowSpread | p.windowScale | p.levelCount | p.bandGain | p.factor | p.narrowTaps |
                  p.upperKneePercent | p.lowerKneePercent | p.border,
              0);
    EXPECT_EQ(p.blendLowThresholds, 0);
  }
}

TEST(HistogramSplit, FlatIsZeroAndTwoHumpsSplitBetween)
{
  const std::vector<uint32_t> flat(32, 5);
  // With equal bins nothing stands out from the mean, and 0 is the answer for no split.
  EXPECT_EQ(HistogramSplit(32, flat.data()), 0u);
  std::vector<uint32_t> humps(64, 0);
  for (uint32_t i = 8; i < 14; ++i) {
    humps[i] = 200;
  }
  for (uint32_t i = 40; i < 48; ++i) {
    humps[i] = 100;
  }
  // The valley is wide, so the test accepts a range: from the last bin of the shifted low hump up
  // to just before the high one.
  const uint32_t split = HistogramSplit(64, humps.data());
  // d is shifted by one bin: the low hump sits at 9..14, the high one at 41..48.
  EXPECT_GE(split, 14u);
  EXPECT_LT(split, 41u);
  // Counts whose mean passes 32767 split where the small ones do.
  std::vector<uint32_t> tall(humps);
  for (uint32_t& v : tall) {
    // The mean goes from 31.25 to 62501, past the 16-bit signed limit, while the shape stays the
    // same, so the split must not move.
    v = v * 2000 + 1;
  }
  EXPECT_EQ(HistogramSplit(64, tall.data()), split);
}

// The split as first written: every bin tried, both parts summed in full over all bins.
uint32_t PlainSplit(uint32_t count, const uint32_t* values)
{
  double sum = 0.0;
  std::vector<int32_t> v(count);
  for (uint32_t i = 0; i < count; ++i) {
    sum += values[i];
    v[i] = static_cast<int32_t>(values[i]);
  }
  // Adding 0.5 before truncation rounds the mean to the nearest integer.
  const auto mean = static_cast<int32_t>(sum / count + 0.5);
  std::vector<int32_t> d(count);
  uint32_t meanPercent = 0;
  if (!RunningMean(v.data(), d.data(), count, &meanPercent, 1, -mean) || meanPercent == 0) {
    return 0;
  }
  std::vector<uint32_t> du(count);
  uint32_t first = count;
  uint32_t last = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Negative entries carry no weight after this clamp; first and last then bracket the bins that
    // remain.
    du[i] = static_cast<uint32_t>(std::max(d[i], 0));
    if (du[i] != 0) {
      first = std::min(first, i);
      last = i;
    }
  }
  // No positive entry is left, so there is nothing to divide and the answer is 0.
  if (first == count) {
    return 0;
  }
  // The undivided range sets the mark to beat. A split counts only if it is strictly smaller, so
  // ties keep the earliest bin, and 0 remains if no split improves on it.
  double best = HistogramSquaredDeviation(first, du.data(), last);
  uint32_t result = 0;
  for (uint32_t c = first; c <= last; ++c) {
    // Bin c belongs to the lower part and the upper part starts at c + 1. For c equal to last the
    // upper part is empty.
    const double s = HistogramSquaredDeviation(c + 1, du.data(), last) +
                     HistogramSquaredDeviation(first, du.data(), c);
    if (s < best) {
      best = s;
      result = c;
    }
  }
  return result;
}

// Only the splits that can be the minimum are summed in full: the first minimum must stay the
// one every split gives, on rough, sparse, mirrored (tied) and very tall histograms.
TEST(HistogramSplit, AgreesWithEverySplitSummedInFull)
{
  // The fixed seed makes the histograms repeat from run to run, so a failing round can be
  // reproduced from the number in its message.
  std::mt19937 random(51);
  for (int32_t round = 0; round < 60; ++round) {
    const uint32_t count = 16u + static_cast<uint32_t>(random() % 1500);
    std::vector<uint32_t> h(count, 0);
    // Sixty rounds give twelve histograms of each of the five kinds. Kind 1 fills about one bin in
    // 17, the others about two in three, and kind 4 reaches counts close to three million.
    const uint32_t kind = static_cast<uint32_t>(round) % 5;
    const uint32_t scale = kind == 4 ? 3000000u : 1000u;
    for (uint32_t i = 0; i < count; ++i) {
      const bool occupied = kind == 1 ? random() % 17 == 0 : random() % 3 != 0;
      h[i] = occupied ? static_cast<uint32_t>(random() % scale) : 0u;
    }
    if (kind == 2 || kind == 3) {
      // Mirrored about the middle: the two halves tie.
      for (uint32_t i = 0; i < count / 2; ++i) {
        h[count - 1 - i] = h[i];
      }
    }
    if (kind == 3) {
      // Two narrow equal humps and nothing else.
      std::fill(h.begin(), h.end(), 0u);
      // Replaces the random bins with two single ones placed symmetrically: a count of 16 puts
      // them at 4 and 11.
      h[count / 4] = h[count - 1 - count / 4] = 700;
    }
    EXPECT_EQ(HistogramSplit(count, h.data()), PlainSplit(count, h.data()))
        << "round " << round << " count " << count;
  }
}

TEST(HistogramThresholds, ThreeHumpsGiveOrderedThresholdsOnTheStep)
{
  // A floor of 1 keeps the bins between the humps occupied. Each hump is 400 bins wide, so the one
  // centred on 600 covers 400..799.
  std::vector<uint32_t> h(4096, 1);
  const auto hump = [&](uint32_t centre, uint32_t height) {
    for (uint32_t i = centre - 200; i < centre + 200; ++i) {
      h[i] = height;
    }
  };
  hump(600, 900);
  hump(2000, 500);
  hump(3400, 700);
  HistogramThresholdSet t;
  ASSERT_TRUE(HistogramThresholds(h.data(), 4096, t));
  for (uint32_t v : {t.t1, t.t2, t.t3}) {
    EXPECT_EQ(v % 8, 0u);
    EXPECT_LT(v, 4096u);
  }
  EXPECT_LE(t.q1, t.r1);
  EXPECT_GT(t.t1, 0u);
  std::vector<uint32_t> empty(4096, 0);
  // An empty histogram is a success with zero thresholds. The record still holds the earlier
  // results, t1 among them above 0, so this also shows that they are overwritten.
  EXPECT_TRUE(HistogramThresholds(empty.data(), 4096, t));
  EXPECT_EQ(t.t1 + t.t2 + t.t3, 0u);
}

TEST(ToneTableStep, KneesAndEndsWithoutOverflow)
{
  struct Case
  {
    uint32_t bits, low, high;
    int32_t d, e;
    double f;
    int32_t g;
  };
  // Each row gives the depth, the window low and high, the lower and upper knee outputs, the
  // exponent and the split percentage.
  const Case cases[] = {
      {16, 20000, 50000, 10000, 60000, 0.85, 60}, // 16-bit products pass 2^31
      {12, 500, 3000, 250, 3500, 0.75, 50},
      {12, 1000, 1000, 1000, 1000, 0.85, 60}, // a zero-width window
      {12, 1000, 4094, 800, 4000, 0.85, 60},  // no room above the window
      {14, 0, 16383, 0, 16383, 0.75, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.low << ".." << c.high);
    VXLut lut;
    ASSERT_TRUE(lut.Create(c.bits, c.bits, 1, false));
    CephV2ToneValues tone;
    tone.low = c.low;
    tone.high = c.high;
    tone.lowerKnee = c.d;
    tone.upperKnee = c.e;
    tone.exponent = c.f;
    tone.splitPercent = c.g;
    ASSERT_TRUE(ToneTableStep(&lut, 0, tone));
    std::vector<int32_t> row(lut.Entries());
    ASSERT_TRUE(lut.GetEntries(0, row.data(), lut.Entries(), 0));
    const int32_t top = static_cast<int32_t>(lut.Entries()) - 1;
    for (size_t i = 1; i < row.size(); ++i) {
      // The table must never fall, or a brighter sample could come out darker than a dimmer one.
      // With this order proved, checking the two ends below bounds the whole row.
      ASSERT_GE(row[i], row[i - 1]) << i;
    }
    EXPECT_GE(row.front(), 0);
    EXPECT_LE(row.back(), top);
    // Only a table with entries above the window can be required to end at the top. The last case
    // has high = 16383, the final entry, so it is left out.
    if (c.high + 1 < lut.Entries()) {
      EXPECT_EQ(row.back(), top);
    }
    // The entry at the split percentage lands midway between the knees. For the second case that
    // is entry 500 + 2500 * 50 / 100 = 1750 with the value (250 + 3500) / 2 = 1875. In the
    // zero-width case it is entry 1000 itself.
    EXPECT_EQ(row[c.low + (c.high - c.low) * c.g / 100], (c.d + c.e) / 2);
    if (c.low > 0) {
      // Below the window the table is a straight line from 0 towards the lower knee. In the second
      // case entry 499 is 499 * 250 / 500 = 249.5, truncated to 249. The product is taken in 64
      // bits.
      EXPECT_EQ(row[c.low - 1], static_cast<int32_t>(int64_t{c.low - 1} * c.d / c.low));
    }
  }
  VXLut lut;
  ASSERT_TRUE(lut.Create(12, 12, 1, false));
  CephV2ToneValues tone;
  EXPECT_FALSE(ToneTableStep(&lut, 1, tone));
  // 4096 is one past the last entry of a 12-bit table, so it is refused as a window end.
  tone.high = 4096;
  EXPECT_FALSE(ToneTableStep(&lut, 0, tone));
}

TEST(CephV2Kernel, LinearOnDarkImageCopiesTheInput)
{
  for (uint32_t bits : {11u, 12u, 14u, 16u}) {
    auto input = Ceph(120, 100, bits, false);
    VXImage work;
    ASSERT_TRUE(work.AllocateAs(*input, 0));
    uint32_t low = 0;
    uint32_t high = 0;
    bool useWork = false;
    ASSERT_TRUE(CephV2Kernel(Tools(), 28, input.get(), &work, low, high, useWork, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, 0, 1001, 0, 1000));
    // The work image is flagged for use even though it only holds a copy of the input.
    EXPECT_TRUE(useWork);
    // Checks a grid of every seventh row and every fifth column rather than all pixels.
    for (int32_t y = 0; y < 100; y += 7) {
      for (int32_t x = 0; x < 120; x += 5) {
        ASSERT_EQ(Get(work, 0, x, y), Get(*input, 0, x, y));
      }
    }
    EXPECT_LE(low, high);
  }
}

// BONE and EDGES may leave the tone to the caller's table: the untoned samples put through the
// tone they give are the toned ones, and the range is the same, whether the equalisation counts
// every sample (no border) or not (a border of 100). Other depths tone in place as before.
TEST(CephV2Kernel, DeferredToneGivesTheTonedSamplesAndRange)
{
  struct Case
  {
    int32_t type;
    uint32_t bits;
    int32_t border;
  };
  for (const Case& c :
       {Case{30, 16, 0}, Case{31, 16, 100}, Case{38, 16, 100}, Case{39, 16, 0}, Case{30, 14, 0}}) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << ", " << c.bits << " bits, border " << c.border);
    auto input = Ceph(263, 259, c.bits, true);
    CephV2Parameters p;
    ASSERT_TRUE(SetupCephV2Parameters(c.type, 1002, 4, p));
    // ASSERT macros need a function returning void, and a failure inside this lambda leaves only
    // the lambda; the comparisons after the call would still run. The border comes from the case,
    // not from the prepared parameters.
    auto run = [&](VXImage& work, uint32_t& low, uint32_t& high, std::vector<uint16_t>* tone) {
      ASSERT_TRUE(work.AllocateAs(*input, 0));
      bool useWork = false;
      ASSERT_TRUE(CephV2Kernel(Tools(), c.type, input.get(), &work, low, high, useWork, 0,
                               p.windowScale, p.levelCount, p.bandGain, p.factor, p.narrowTaps,
                               p.narrowSpread, p.upperKneePercent, p.lowerKneePercent, c.border,
                               1002, p.blendLowThresholds, 1000, tone));
    };
    VXImage toned;
    uint32_t low = 0;
    uint32_t high = 0;
    run(toned, low, high, nullptr);
    VXImage untoned;
    uint32_t deferredLow = 0;
    uint32_t deferredHigh = 0;
    // Old contents of the wrong size show that the kernel sets the vector itself, whether it
    // empties it or fills it.
    std::vector<uint16_t> tone(3, 7);
    run(untoned, deferredLow, deferredHigh, &tone);
    EXPECT_EQ(deferredLow, low);
    EXPECT_EQ(deferredHigh, high);
    // At depths other than 16 bits the tone is already in the samples, so the vector comes back
    // empty and both runs must agree directly. Looking up the empty table would be out of bounds,
    // hence the continue.
    if (c.bits != 16) {
      EXPECT_TRUE(tone.empty());
      EXPECT_EQ(Samples(untoned), Samples(toned));
      continue;
    }
    // One entry for each possible 16-bit sample, which keeps the lookup below in range. This has
    // to be an ASSERT, since going on with a shorter table would read past its end.
    ASSERT_EQ(tone.size(), 65536u);
    std::vector<uint32_t> mapped;
    for (const uint32_t v : Samples(untoned)) {
      mapped.push_back(tone[v]);
    }
    EXPECT_EQ(mapped, Samples(toned));
  }
}

TEST(CephV2Kernel, TypesOutsideTheFamilyAndMissingInputsFail)
{
  auto input = Ceph(64, 64, 12, true);
  VXImage work;
  ASSERT_TRUE(work.AllocateAs(*input, 0));
  uint32_t low = 0;
  uint32_t high = 0;
  // 27 and 40 sit directly outside the supported types 28 to 39; 24 belongs to the first kernel.
  for (int32_t type : {24, 27, 40}) {
    bool useWork = false;
    EXPECT_FALSE(CephV2Kernel(Tools(), type, input.get(), &work, low, high, useWork, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0, 1001, 0, 1000));
    EXPECT_FALSE(useWork);
  }
  bool useWork = false;
  // Each of the three calls spoils one argument of an otherwise valid call: null tools, a null
  // work image, and a 1 in place of the 0 after useWork.
  EXPECT_FALSE(CephV2Kernel(nullptr, 28, input.get(), &work, low, high, useWork, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 1001, 0, 1000));
  EXPECT_FALSE(CephV2Kernel(Tools(), 28, input.get(), nullptr, low, high, useWork, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 1001, 0, 1000));
  EXPECT_FALSE(CephV2Kernel(Tools(), 28, input.get(), &work, low, high, useWork, 1, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 1001, 0, 1000));
}

// Every type of the three families at every depth, bright and dark: the output stays in the
// window and below the depth's maximum.
TEST(CEPHV2Filter, EveryTypeAtEveryDepthStaysInRange)
{
  for (uint32_t bits : {11u, 12u, 14u, 16u}) {
    for (int32_t id = 20029; id <= 20040; ++id) {
      for (bool bright : {true, false}) {
        // The ids are the types plus 20001, so 20029..20040 cover 28..39.
        const int32_t type = id - 20001;
        SCOPED_TRACE(testing::Message() << bits << " bits, id " << id << ", bright " << bright);
        // Both sides exceed 256, the room that eight levels of factor 2 need, so the BONE types
        // can run as well.
        auto input = Ceph(264, 272, bits, bright);
        auto output = Make(264, 272, 1, bits);
        std::unique_ptr<Algorithm_CEPHV2Filter> filter;
        if (type >= 36) {
          filter = std::make_unique<Algorithm_CRCEPHFilter>(Tools(), type, 0, 1003, 4);
        } else {
          // The eight ids that get here have eight different remainders, so each mode from 1001 to
          // 1008 is used once: 20029 gives 1006 and 20032 gives 1001.
          filter = std::make_unique<Algorithm_CEPHV2Filter>(Tools(), type, 1001 + (id % 8), 4);
        }
        ASSERT_TRUE(filter->Apply(input.get(), output.get()));
        const Range r = RangeOf(*output);
        EXPECT_LE(r.high, (1u << bits) - 1);
        // The strict comparison also fails on a flat output, which the upper bound would accept.
        EXPECT_LT(r.low, r.high);
      }
    }
  }
}

// A caller that gives up the input lets BONE and EDGES equalise there: no work image is made and
// the output is the same at every depth and on odd sizes. Without that, the input is left as it
// was; the other types keep their work image either way.
TEST(CEPHV2Filter, ADisposableInputServesAsTheWorkImage)
{
  struct Case
  {
    int32_t width;
    int32_t height;
    uint32_t bits;
    bool bright;
  };
  for (const Case& c : {Case{263, 271, 12, true}, Case{257, 263, 16, false}}) {
    auto input = Ceph(c.width, c.height, c.bits, c.bright);
    // Taken before any filter runs and compared after each run that must leave the input alone.
    const auto original = Samples(*input);
    // BONE and EDGES of each family, and OPTIM, which keeps its work image.
    for (const int32_t id : {20030, 20031, 20032, 20035, 20036, 20039, 20040}) {
      const int32_t type = id - 20001;
      SCOPED_TRACE(testing::Message()
                   << c.width << "x" << c.height << ", " << c.bits << " bits, id " << id);
      // Builds a fresh filter with identical settings for each run, so the disposable flag is the
      // only difference and no work image is carried over.
      auto make = [&]() -> std::unique_ptr<Algorithm_CEPHV2Filter> {
        if (type >= 36) {
          return std::make_unique<Algorithm_CRCEPHFilter>(Tools(), type, 0, 1001, 4);
        }
        return std::make_unique<Algorithm_CEPHV2Filter>(Tools(), type, 1001 + (id % 8), 4);
      };
      auto expected = Make(c.width, c.height, 1, c.bits);
      auto kept = make();
      ASSERT_TRUE(kept->Apply(input.get(), expected.get()));
      EXPECT_EQ(Samples(*input), original);

      // The filter may overwrite an input that is given up, so it gets a copy; the original is
      // needed for the next id.
      auto given = Make(c.width, c.height, 1, c.bits);
      ASSERT_TRUE(input->CopyTo(*given));
      auto output = Make(c.width, c.height, 1, c.bits);
      auto filter = make();
      filter->SetInputDisposable(true);
      ASSERT_TRUE(filter->Apply(given.get(), output.get()));
      EXPECT_EQ(Samples(*output), Samples(*expected));
      // The expected outcome is taken from the predicate itself: where it holds, there is no work
      // image and the flag is false, otherwise both are the other way round.
      const bool inInput = CephV2WorksInInput(type);
      EXPECT_EQ(filter->GetWorkImage() == nullptr, inInput);
      EXPECT_EQ(filter->GetUseWorkImage(), !inInput);
    }
  }
}

// LINEAR and OPTIM take a work image only to write a plane: a dark LINEAR exposure is mapped from
// the input as it stands, and a given-up input takes the bright window in place. Either way the
// output is what the kernel's work image mapped through the window gives, and an input that is
// not given up is left as it was.
TEST(CEPHV2Filter, LinearAndOptimTakeAWorkImageOnlyToWriteOne)
{
  struct Case
  {
    int32_t type;
    uint32_t bits;
    bool bright;
  };
  // Each of the two LINEAR types (28, 36) and the two OPTIM types (29, 37) appears once bright and
  // once dark, at varying depths.
  for (const Case& c :
       {Case{28, 16, false}, Case{28, 12, true}, Case{29, 16, true}, Case{29, 12, false},
        Case{36, 16, true}, Case{36, 11, false}, Case{37, 16, false}, Case{37, 14, true}}) {
    auto input = c.bright ? Overexposed(263, 271, c.bits) : Ceph(263, 271, c.bits, true);
    // The exposure made with bright = true is still not bright by the kernel's own test; only the
    // overexposed one is. Asserting this keeps the cases on the intended branch if either
    // generator changes.
    ASSERT_EQ(CephBrightExposure(Tools(), input.get(), 0, 1000), c.bright);
    auto work = Make(263, 271, 1, c.bits);
    uint32_t low = 0;
    uint32_t high = 0;
    bool useWork = false;
    // Builds the reference by hand: the kernel fills the work image and gives the window, which is
    // then turned into a table and applied to that image.
    ASSERT_TRUE(CephV2Kernel(Tools(), c.type, input.get(), work.get(), low, high, useWork, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 1001, 0, 1000));
    VXLut window;
    ASSERT_TRUE(window.CreateForBuffer(*input, false));
    ASSERT_TRUE(
        FillLinearWindow(&window, static_cast<int32_t>(low), static_cast<int32_t>(high), 0));
    auto expected = Make(263, 271, 1, c.bits);
    ASSERT_TRUE(ApplyLut(Tools(), work.get(), expected.get(), &window));
    const auto original = Samples(*input);
    for (const bool givenUp : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.bits << " bits, bright "
                                      << c.bright << ", given up " << givenUp);
      // A new copy for each pass, as a given-up input may have been changed by the previous one.
      auto given = Make(263, 271, 1, c.bits);
      ASSERT_TRUE(input->CopyTo(*given));
      auto output = Make(263, 271, 1, c.bits);
      std::unique_ptr<Algorithm_CEPHV2Filter> filter;
      if (c.type >= 36) {
        filter = std::make_unique<Algorithm_CRCEPHFilter>(Tools(), c.type, 0, 1001, 4);
      } else {
        filter = std::make_unique<Algorithm_CEPHV2Filter>(Tools(), c.type, 1001, 4);
      }
      filter->SetInputDisposable(givenUp);
      ASSERT_TRUE(filter->Apply(given.get(), output.get()));
      EXPECT_EQ(Samples(*output), Samples(*expected));
      if (!givenUp) {
        EXPECT_EQ(Samples(*given), original);
      }
      const bool linear = (c.type - 28) % 4 == 0;
      // OPTIM needs its own image in each case. LINEAR needs one only when the exposure is bright
      // and the input must be kept: type 28 at 12 bits writes one in the first pass and none once
      // the input is given up.
      const bool writes = !linear || (c.bright && !givenUp);
      EXPECT_EQ(filter->GetWorkImage() != nullptr, writes);
      EXPECT_EQ(filter->GetUseWorkImage(), writes);
    }
  }
}

TEST(CEPHV2Filter, BoneNeedsRoomForItsLevels)
{
  // Eight levels of factor 2 need 256 rows; EDGES with four levels does not.
  auto input = Ceph(300, 250, 12, true);
  auto output = Make(300, 250, 1, 12);
  Algorithm_CEPHV2Filter bone(Tools(), 30, 1001, 4);
  // The width of 300 would be enough; the 250 rows are what falls short.
  EXPECT_FALSE(bone.Apply(input.get(), output.get()));
  Algorithm_CEPHV2Filter edges(Tools(), 31, 1001, 4);
  EXPECT_TRUE(edges.Apply(input.get(), output.get()));
}

TEST(CEPHV2Filter, ConstantImageStaysConstant)
{
  for (uint32_t bits : {12u, 14u, 16u}) {
    for (int32_t type : {28, 29, 32, 36}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, type " << type);
      auto input = Make(96, 80, 1, bits);
      // A quarter of the range, 1024 at 12 bits. Only evenness is required of the output; its
      // level is not fixed here.
      testimages::FillWith(*input, [&](uint32_t, int32_t, int32_t) { return 1u << (bits - 2); });
      auto output = Make(96, 80, 1, bits);
      Algorithm_CEPHV2Filter filter(Tools(), type, 1001, 4);
      ASSERT_TRUE(filter.Apply(input.get(), output.get()));
      const Range r = RangeOf(*output);
      EXPECT_EQ(r.low, r.high);
    }
  }
}

TEST(CEPHV2Filter, ParametersFromTheRecordsOnly)
{
  CephV2Parameters p;
  p.windowScale = 111;
  p.levelCount = 3;
  p.blendLowThresholds = 1;
  const InfosCEPHV2 record(1009, p, 6);
  Algorithm_CEPHV2Filter filter(Tools(), 30, 1001, 4);
  // The constructor has already prepared the parameters for type 30, which makes the 3 read back
  // further down a real change.
  EXPECT_EQ(filter.GetKernelParameters().levelCount, 8);
  const InfosZep other;
  // A record of an unrelated kind is refused and leaves the parameters as they were, as the
  // repeated check of the level count shows.
  EXPECT_FALSE(filter.SetParameters(&other));
  EXPECT_EQ(filter.GetKernelParameters().levelCount, 8);
  ASSERT_TRUE(filter.SetParameters(&record));
  EXPECT_EQ(filter.GetMode(), 1009); // stored as it comes
  EXPECT_EQ(filter.GetKernelParameters().windowScale, 111);
  EXPECT_EQ(filter.GetKernelParameters().levelCount, 3);
  EXPECT_EQ(filter.GetKernelParameters().blendLowThresholds, 1);
  EXPECT_EQ(filter.GetLevel(), 6);

  // The plate filter needs the kernel parameters and the spread from the same record, so the test
  // derives from both record types to supply them together.
  struct Both : InfosCEPHV2, InfosCRCEPH
  {
    Both(const CephV2Parameters& p) : InfosCEPHV2(1002, p, 4), InfosCRCEPH(150) {}
  };
  // Built with spread 0, so the 150 read back at the end must come from the record.
  Algorithm_CRCEPHFilter plate(Tools(), 36, 0, 1001, 4);
  EXPECT_FALSE(plate.SetParameters(&record)); // no spread in it
  const Both both(p);
  ASSERT_TRUE(plate.SetParameters(&both));
  EXPECT_EQ(plate.GetSpread(), 150);
}

TEST(CRCEPHFilter, SpreadZeroPreparesFromTheInputAndOtherSpreadsPrefilter)
{
  auto input = Ceph(120, 110, 12, true);
  auto output = Make(120, 110, 1, 12);
  Algorithm_CRCEPHFilter direct(Tools(), 36, 0, 1001, 4);
  ASSERT_TRUE(direct.Apply(input.get(), output.get()));
  // With spread 0 no smoothed copy is made and the kernel reads the input itself.
  EXPECT_EQ(direct.GetPrefiltered(), nullptr);
  Algorithm_CRCEPHFilter smoothed(Tools(), 37, 150, 1001, 4);
  ASSERT_TRUE(smoothed.Apply(input.get(), output.get()));
  ASSERT_NE(smoothed.GetPrefiltered(), nullptr);
  EXPECT_LE(RangeOf(*output).high, 4095u);
  // A null input fails even on a filter that has just succeeded and still has its smoothed copy
  // from that run.
  EXPECT_FALSE(smoothed.Apply(nullptr, output.get()));
}

// The smoothed copy is the filter's own: BONE and EDGES equalise in it, without a work image, and
// give what spread 0 gives on the smoothed input.
TEST(CRCEPHFilter, SmoothedCopyServesAsTheWorkImage)
{
  auto input = Ceph(263, 259, 16, true);
  auto smoothed = Make(263, 259, 1, 16);
  // Uses the same 150 as the filter under test, so this image stands for the copy that the filter
  // makes internally.
  Algorithm_Gaussian gaussian(Tools(), 150);
  ASSERT_TRUE(gaussian.Apply(input.get(), smoothed.get()));
  for (const int32_t type : {38, 39}) {
    SCOPED_TRACE(type);
    auto expected = Make(263, 259, 1, 16);
    // Spread 0 keeps this filter from smoothing a second time; its result on the smoothed image is
    // the reference.
    Algorithm_CRCEPHFilter direct(Tools(), type, 0, 1001, 4);
    ASSERT_TRUE(direct.Apply(smoothed.get(), expected.get()));
    auto output = Make(263, 259, 1, 16);
    Algorithm_CRCEPHFilter filter(Tools(), type, 150, 1001, 4);
    ASSERT_TRUE(filter.Apply(input.get(), output.get()));
    EXPECT_EQ(Samples(*output), Samples(*expected));
    // The input was not marked disposable, so the missing work image is due to the smoothed copy
    // alone.
    EXPECT_EQ(filter.GetWorkImage(), nullptr);
  }
}

} // namespace
