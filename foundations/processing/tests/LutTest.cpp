#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/lut/VXLutGammaFiller.h"
#include "foundations/processing/lut/Zep7PreProcessingLutFiller2.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

std::vector<int32_t> Entries(const VXLut& lut, uint32_t channel = 0)
{
  std::vector<int32_t> values(lut.Entries());
  EXPECT_TRUE(lut.GetEntries(0, values.data(), lut.Entries(), channel));
  return values;
}

// The data source reduces every image to the configured depth with a ramp table. Every entry of
// every pair of depths must equal round-half-up of i x 2^d / 2^b, with the top values that reach
// 2^d stored as the maximum; the whole table goes through ApplyLut on an image holding every
// input value once.
TEST(LutDepthReduction, EveryPairOfDepthsMatchesTheRoundedRatio)
{
  for (uint32_t b = 8; b <= 16; ++b) {
    for (uint32_t d = 8; d <= 16; ++d) {
      SCOPED_TRACE(testing::Message() << b << " -> " << d << " bits");
      VXLut lut;
      ASSERT_TRUE(lut.Create(b, d, 1, false));
      ASSERT_TRUE(lut.FillRamp(0));
      const int32_t height = 1 << (b - 8);
      auto source = testimages::Make(256, height, 1, b);
      auto target = testimages::Make(256, height, 1, d);
      ASSERT_TRUE(source && target);
      testimages::FillWith(*source, [](uint32_t, int32_t x, int32_t y) { return y * 256 + x; });
      ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), target.get(), &lut));
      const uint64_t top = (uint64_t{1} << d) - 1;
      int mismatches = 0;
      for (uint64_t i = 0; i < (uint64_t{1} << b); ++i) {
        const uint64_t expected =
            std::min(top, (i * (uint64_t{1} << d) + (uint64_t{1} << (b - 1))) >> b);
        const uint32_t got = testimages::Get(*target, 0, static_cast<int32_t>(i % 256),
                                             static_cast<int32_t>(i / 256));
        if (got != expected && ++mismatches < 5) {
          ADD_FAILURE() << "entry " << i << ": " << got << " instead of " << expected;
        }
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

TEST(LutDepthReduction, NamedEntriesOfSixteenAndTwelveToEight)
{
  VXLut lut16;
  ASSERT_TRUE(lut16.Create(16, 8, 1, false));
  ASSERT_TRUE(lut16.FillRamp(0));
  const auto e16 = Entries(lut16);
  EXPECT_EQ(e16[127], 0);
  EXPECT_EQ(e16[128], 1);
  EXPECT_EQ(e16[65407], 255);
  EXPECT_EQ(e16[65408], 255);
  EXPECT_EQ(e16[65535], 255);

  VXLut lut12;
  ASSERT_TRUE(lut12.Create(12, 8, 1, false));
  ASSERT_TRUE(lut12.FillRamp(0));
  const auto e12 = Entries(lut12);
  EXPECT_EQ(e12[7], 0);
  EXPECT_EQ(e12[8], 1);
  EXPECT_EQ(e12[4087], 255);
  EXPECT_EQ(e12[4088], 255);
}

struct LinearCase
{
  const char* name;
  uint32_t start;
  uint32_t count;
  int32_t y0;
  int32_t y1;
  std::vector<int32_t> expected; // entries start .. start + count - 1
};

// Halves go away from zero in both directions; the line reaches y1 one past the last entry.
TEST(LutFillLinear, IntegerRuleRoundsHalvesAwayFromZero)
{
  const LinearCase cases[] = {
      {"rising", 0, 4, 0, 10, {0, 3, 5, 8}},
      {"falling", 0, 4, 10, 0, {10, 7, 5, 2}},
      {"falling below zero", 2, 4, 1, -9, {1, 0, 0, 0}},
      {"diff equals count", 10, 5, 3, 8, {3, 4, 5, 6, 7}},
      {"constant", 5, 3, 42, 42, {42, 42, 42}},
      {"clamped above", 0, 2, 200, 400, {200, 255}},
  };
  for (const LinearCase& c : cases) {
    SCOPED_TRACE(c.name);
    VXLut lut;
    ASSERT_TRUE(lut.Create(8, 8, 1, false));
    ASSERT_TRUE(lut.FillLinear(c.start, c.count, &c.y0, &c.y1, 0));
    std::vector<int32_t> got(c.count);
    ASSERT_TRUE(lut.GetEntries(c.start, got.data(), c.count, 0));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(LutFillLinear, InverseRampAndWideIdentityAreExact)
{
  for (uint32_t bits : {8u, 12u, 16u}) {
    VXLut lut;
    ASSERT_TRUE(lut.Create(bits, bits, 2, true));
    const auto identity = Entries(lut, 1);
    ASSERT_TRUE(lut.SetInverse());
    const auto inverse = Entries(lut, 1);
    for (uint32_t i = 0; i < lut.Entries(); ++i) {
      ASSERT_EQ(identity[i], static_cast<int32_t>(i)) << bits << " bits";
      ASSERT_EQ(inverse[i], static_cast<int32_t>((1u << bits) - 1 - i)) << bits << " bits";
    }
  }
}

// Long lines with large steps switch to double arithmetic, which rounds a falling line's halves
// up instead of away from zero: half a step down from 40000 stays 40000 on 65536 entries but
// becomes 39999 with the integer rule on 256 entries.
TEST(LutFillLinear, WideLinesRoundHalvesUp)
{
  VXLut wide;
  ASSERT_TRUE(wide.Create(16, 16, 1, false));
  const int32_t high = 40000;
  const int32_t wideLow = 40000 - 32768;
  ASSERT_TRUE(wide.FillLinear(0, 65536, &high, &wideLow, 0));
  const auto w = Entries(wide);
  EXPECT_EQ(w[1], 40000);
  EXPECT_EQ(w[2], 39999);
  EXPECT_EQ(w[3], 39999);

  VXLut narrow;
  ASSERT_TRUE(narrow.Create(8, 16, 1, false));
  const int32_t narrowLow = 40000 - 128;
  ASSERT_TRUE(narrow.FillLinear(0, 256, &high, &narrowLow, 0));
  const auto n = Entries(narrow);
  EXPECT_EQ(n[1], 39999);
  EXPECT_EQ(n[2], 39999);
  EXPECT_EQ(n[3], 39998);
}

TEST(LutFillLinear, RangesOutsideTheTableFailBeforeWriting)
{
  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, true));
  const int32_t y0 = 0;
  const int32_t y1 = 100;
  EXPECT_FALSE(lut.FillLinear(200, 57, &y0, &y1, 0));
  EXPECT_FALSE(lut.FillLinear(256, 0, &y0, &y1, 0));
  EXPECT_FALSE(lut.FillConstant(250, 10, &y0, 0));
  EXPECT_FALSE(lut.FillLinear(0, 4, &y0, &y1, 1)) << "no channel 1";
  EXPECT_TRUE(lut.FillLinear(3, 0, &y0, &y1, 0));
  EXPECT_EQ(Entries(lut)[255], 255) << "nothing written by the refused fills";
  EXPECT_EQ(Entries(lut)[200], 200);
}

TEST(LutCreate, DepthsAndChannelsOutsideTheirRangesLeaveAnEmptyTable)
{
  const uint32_t bad[][3] = {{7, 8, 1}, {8, 7, 1}, {17, 8, 1}, {8, 17, 1}, {8, 8, 0}, {8, 8, 5}};
  for (const auto& args : bad) {
    VXLut lut;
    ASSERT_TRUE(lut.Create(8, 8, 1, true));
    EXPECT_FALSE(lut.Create(args[0], args[1], args[2], true));
    EXPECT_FALSE(lut.IsValid());
    EXPECT_EQ(lut.InputBits(), 0u);
    int32_t value = 0;
    EXPECT_FALSE(lut.GetEntry(0, &value, 0));
  }
  VXLut lut;
  ASSERT_TRUE(lut.Create(12, 10, 3, false));
  EXPECT_EQ(lut.InputBits(), 12u);
  EXPECT_EQ(lut.OutputBits(), 10u);
  EXPECT_EQ(lut.Channels(), 3u);
  EXPECT_EQ(lut.Entries(), 4096u);
  EXPECT_EQ(Entries(lut, 2)[4095], 0) << "cleared without the identity flag";
}

TEST(LutEntries, WritesAreClampedToTheOutputRange)
{
  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 10, 1, false));
  const int32_t values[] = {-5, 1023, 1024, 70000};
  ASSERT_TRUE(lut.SetEntries(10, values, 4, 0));
  int32_t back[4] = {};
  ASSERT_TRUE(lut.GetEntries(10, back, 4, 0));
  EXPECT_EQ(std::vector<int32_t>(back, back + 4), (std::vector<int32_t>{0, 1023, 1023, 1023}));
  EXPECT_FALSE(lut.SetEntries(254, values, 3, 0));
  EXPECT_FALSE(lut.GetEntries(0, nullptr, 1, 0));
}

TEST(LutCompose, ShiftsBetweenDepthsAndRefusesTheTargetAsSecondTable)
{
  VXLut a; // 16 -> 8 reduction
  ASSERT_TRUE(a.Create(16, 8, 1, false));
  ASSERT_TRUE(a.FillRamp(0));
  VXLut b; // 8-bit negative
  ASSERT_TRUE(b.Create(8, 8, 1, false));
  ASSERT_TRUE(b.SetInverse());
  VXLut target; // 16 -> 8
  ASSERT_TRUE(target.Create(16, 8, 1, false));
  ASSERT_TRUE(target.Compose(&a, &b));
  const auto ea = Entries(a);
  const auto et = Entries(target);
  for (uint32_t j = 0; j < 65536; j += 97) {
    ASSERT_EQ(et[j], 255 - ea[j]) << j;
  }
  EXPECT_FALSE(target.Compose(&a, &target));
  // With a as the target itself: the negative of the negative.
  ASSERT_TRUE(b.Create(8, 8, 1, false) && b.SetInverse());
  VXLut self;
  ASSERT_TRUE(self.Create(8, 8, 1, false) && self.SetInverse());
  ASSERT_TRUE(self.Compose(&self, &b));
  EXPECT_EQ(Entries(self)[17], 17);
  // A 12 -> 12 table composed from 8-bit tables reads them at sample >> 4 and scales up.
  VXLut wide;
  ASSERT_TRUE(wide.Create(12, 12, 1, false));
  VXLut identity8;
  ASSERT_TRUE(identity8.Create(8, 8, 1, true));
  ASSERT_TRUE(wide.Compose(&identity8, &b));
  EXPECT_EQ(Entries(wide)[0x123], (255 - 0x12) << 4);
}

TEST(LutFillCurve, GammaFillerAndTheOneEntryCase)
{
  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, false));
  const float one = 1.0f;
  const float half = 0.5f;
  const uint32_t channel = 0;
  ASSERT_TRUE(FillGammaCurve(&lut, &one, &one, &half, &channel));
  const auto identity = Entries(lut);
  for (int32_t k = 0; k < 256; ++k) {
    ASSERT_EQ(identity[k], k);
  }
  const float two = 2.0f;
  ASSERT_TRUE(FillGammaCurve(&lut, &two, &two, &one, &channel));
  const auto square = Entries(lut);
  EXPECT_EQ(square[0], 0);
  EXPECT_EQ(square[128], 64); // 255 x (128/255)^2 = 64.25
  EXPECT_EQ(square[255], 255);

  // A single entry has no step between positions: refused, nothing written.
  VXLutGammaFiller filler(1.0f, 1.0f, 1.0f);
  const int32_t y0 = 7;
  const int32_t y1 = 9;
  EXPECT_FALSE(lut.FillCurve(100, 1, &y0, &y1, filler, 0));
  EXPECT_EQ(Entries(lut)[100], square[100]);
  EXPECT_TRUE(lut.FillCurve(100, 2, &y0, &y1, filler, 0));
  EXPECT_EQ(Entries(lut)[100], 7);
  EXPECT_EQ(Entries(lut)[101], 9);
}

TEST(LutFillCurve, SensorPreProcessingCurveOnA4096EntryTable)
{
  VXLut lut;
  ASSERT_TRUE(lut.Create(12, 12, 1, false));
  // As its builder sets it: xmax = ymax = entries - 1, h = (entries - 1) / 16.
  Zep7PreProcessingLutFiller2 filler(4095.0f, 4095.0f, 1.0f, 100.0f, 3000.0f, 255.0f);
  ASSERT_TRUE(lut.FillCurveFullRange(0, 4096, filler, 0));
  const auto e = Entries(lut);
  for (int32_t k = 0; k <= 100; ++k) {
    ASSERT_EQ(e[k], 0) << k;
  }
  EXPECT_GT(e[102], 0);
  // Table position 3000 (entry 3001 here) ends the power section at z / t of the span.
  EXPECT_EQ(e[3001], 3840); // 3839 / 4094 x 4095 = 3839.94
  EXPECT_EQ(e[4095], 4095);
  for (int32_t k = 1; k < 4096; ++k) {
    ASSERT_GE(e[k], e[k - 1]) << k;
  }
}

struct BcgCase
{
  const char* name;
  int8_t brightness;
  int8_t contrast;
  int8_t gamma;
  std::vector<std::pair<int32_t, int32_t>> entries; // (input, output)
};

// Hand-computed from the curve's definition on an 8-in/8-out table: brightness 64 moves the
// middle to 192; contrast 64 doubles the slope about the middle (trunc(2i - 127.5)); contrast -64
// halves it (trunc(i/2 + 64.5)); gamma +-64 bends through the hyperbola with D = -32, W = 9248,
// E = 287.
TEST(LutBrightnessContrastGamma, CurvesOnAnEightBitTable)
{
  const BcgCase cases[] = {
      {"brightness 64", 64, 0, 0, {{0, 64}, {100, 164}, {191, 255}, {255, 255}}},
      {"brightness -64", -64, 0, 0, {{0, 0}, {64, 0}, {65, 1}, {255, 191}}},
      {"contrast 64", 0, 64, 0, {{63, 0}, {64, 0}, {100, 72}, {191, 254}, {192, 255}}},
      {"contrast -64", 0, -64, 0, {{0, 64}, {1, 65}, {255, 192}}},
      {"gamma 64", 0, 0, 64, {{0, 0}, {128, 26}, {255, 255}}},
      {"gamma -64", 0, 0, -64, {{0, 0}, {128, 229}, {255, 255}}},
      {"gamma -128", 0, 0, -128, {{0, 255}, {77, 255}, {255, 255}}},
  };
  for (const BcgCase& c : cases) {
    SCOPED_TRACE(c.name);
    VXLut lut;
    ASSERT_TRUE(lut.Create(8, 8, 1, false));
    ASSERT_TRUE(lut.FillBrightnessContrastGamma(c.brightness, c.contrast, c.gamma, 0));
    const auto e = Entries(lut);
    for (const auto& [input, output] : c.entries) {
      EXPECT_EQ(e[input], output) << "entry " << input;
    }
  }
}

// Every entry of gamma 64, rounded to nearest: y = W / (E - i) + D with D = -32, W = 9248, E = 287
// (all exact in float). Truncation would differ at 115 of the 256 entries.
TEST(LutBrightnessContrastGamma, GammaCurveIsRoundedAtEveryEntry)
{
  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, false));
  ASSERT_TRUE(lut.FillBrightnessContrastGamma(0, 0, 64, 0));
  const auto e = Entries(lut);
  for (int32_t i = 0; i < 256; ++i) {
    const double curve = 9248.0 / (287.0 - i) - 32.0;
    const int32_t expected = std::clamp(static_cast<int32_t>(std::floor(curve + 0.5)), 0, 255);
    EXPECT_EQ(e[i], expected) << "entry " << i;
  }
  // A few worked by hand: 9248 / 283 - 32 = 0.68, 9248 / 276 - 32 = 1.51, 9248 / 37 - 32 = 217.95.
  EXPECT_EQ(e[4], 1);
  EXPECT_EQ(e[11], 2);
  EXPECT_EQ(e[250], 218);
}

TEST(LutBrightnessContrastGamma, NeutralParametersGiveTheIdentityAtEveryDepth)
{
  for (uint32_t bits : {8u, 10u, 12u, 16u}) {
    VXLut lut;
    ASSERT_TRUE(lut.Create(bits, bits, 1, false));
    ASSERT_TRUE(lut.FillBrightnessContrastGamma(0, 0, 0, 0));
    const auto e = Entries(lut);
    for (uint32_t i = 0; i < lut.Entries(); ++i) {
      ASSERT_EQ(e[i], static_cast<int32_t>(i)) << bits << " bits";
    }
  }
  VXLut empty;
  EXPECT_FALSE(empty.FillBrightnessContrastGamma(0, 0, 0, 0));
}

TEST(LutApplyWindow, StretchesTheTableOntoTheWindow)
{
  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, true));
  ASSERT_TRUE(lut.ApplyWindow(0, 255, 0));
  EXPECT_EQ(Entries(lut)[77], 77);
  ASSERT_TRUE(lut.ApplyWindow(50, 150, 0));
  const auto e = Entries(lut);
  EXPECT_EQ(e[49], 0);
  EXPECT_EQ(e[50], 0);
  EXPECT_EQ(e[100], 127); // entry trunc(50 / 100 x 255)
  EXPECT_EQ(e[150], 255);
  EXPECT_EQ(e[151], 255);

  ASSERT_TRUE(lut.SetIdentity());
  ASSERT_TRUE(lut.ApplyWindow(200, 100, 0)); // low above high
  const auto crossed = Entries(lut);
  EXPECT_EQ(crossed[199], 0);
  EXPECT_EQ(crossed[200], 255);
  EXPECT_EQ(crossed[20], 0);

  VXLut uneven; // only tables with equal depths can take the window
  ASSERT_TRUE(uneven.Create(12, 8, 1, true));
  EXPECT_FALSE(uneven.ApplyWindow(10, 20, 0));
}

TEST(LutCopy, CopiesTablesAndChannelsOfEqualDepth)
{
  VXLut source;
  ASSERT_TRUE(source.Create(8, 8, 3, true));
  ASSERT_TRUE(source.FillInverseRamp(2));
  VXLut copy;
  ASSERT_TRUE(source.CopyTo(copy));
  EXPECT_EQ(Entries(copy, 2), Entries(source, 2));
  ASSERT_TRUE(CopyTableChannel(&source, 2, &copy, 0));
  EXPECT_EQ(Entries(copy, 0)[0], 255);
  VXLut deeper;
  ASSERT_TRUE(deeper.Create(8, 12, 1, true));
  EXPECT_FALSE(CopyTableChannel(&source, 0, &deeper, 0));
  EXPECT_FALSE(CopyTableChannel(&source, 3, &copy, 0));
}

TEST(MirrorBuffer, MirrorsEveryPlaneAndChecksTheBuffers)
{
  auto source = testimages::Make(3, 2, 2, 12);
  auto target = testimages::Make(3, 2, 2, 12);
  testimages::FillWith(*source,
                       [](uint32_t p, int32_t x, int32_t y) { return p * 100 + y * 10 + x; });
  ASSERT_TRUE(MirrorBufferLeftRight(testimages::Tools(), source.get(), target.get()));
  EXPECT_EQ(testimages::Get(*target, 1, 0, 1), 112u);
  EXPECT_EQ(testimages::Get(*target, 0, 2, 0), 0u);
  auto eightBit = testimages::Make(3, 2, 2, 8);
  EXPECT_FALSE(MirrorBuffer(testimages::Tools(), source.get(), eightBit.get(), 1));
  auto onePlane = testimages::Make(3, 2, 1, 12);
  EXPECT_FALSE(MirrorBuffer(testimages::Tools(), source.get(), onePlane.get(), 1));
}

} // namespace
