#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "foundations/processing/filters/PanoramicPeakModel.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using velor::processing::PanoCurveFromHistogram;

VXHistogram Histogram256(const std::vector<double>& counts)
{
  VXHistogram h;
  EXPECT_TRUE(h.Create(8, 1));
  for (uint32_t i = 0; i < 256 && i < counts.size(); ++i) {
    const auto value = static_cast<uint32_t>(counts[i]);
    EXPECT_TRUE(h.SetCount(i, &value, 0));
  }
  return h;
}

// Sum of Gaussian peaks (centre, spread, area).
std::vector<double> Peaks(const std::vector<std::array<double, 3>>& peaks)
{
  std::vector<double> counts(256, 0.0);
  for (const auto& [centre, spread, area] : peaks) {
    for (int i = 0; i < 256; ++i) {
      const double z = (i - centre) / spread;
      counts[i] += area / (spread * std::sqrt(2.0 * M_PI)) * std::exp(-0.5 * z * z);
    }
  }
  return counts;
}

double Curve(float a, float b, float c, double x)
{
  return c * std::pow(x, a) + (1.0 - c) * std::pow(x, b);
}

TEST(PanoramicPeakModel, SignChangesAndExtremaFollowTheSlopes)
{
  const std::vector<double> slopes = {1, 2, 0, -1, -1, 1, 0, 0, -2, -3};
  SignList signs;
  SignList extrema;
  ASSERT_TRUE(HistogramSignChanges(&slopes, &signs));
  ASSERT_TRUE(HistogramExtrema(&signs, &extrema));
  EXPECT_EQ(signs, (SignList{{0, 1}, {2, 0}, {3, -1}, {5, 1}, {6, 0}, {7, 0}, {8, -1}}));
  EXPECT_EQ(extrema, (SignList{{0, 1}, {3, -1}, {5, 1}, {8, -1}}));

  // A rise interrupted by a flat stretch stays one rise.
  const SignList interrupted = {{1, 1}, {2, 0}, {3, 1}, {5, -1}};
  ASSERT_TRUE(HistogramExtrema(&interrupted, &extrema));
  EXPECT_EQ(extrema, (SignList{{1, 1}, {5, -1}}));
}

TEST(PanoramicPeakModel, SlopesRepeatTheLastAndRejectZeroArguments)
{
  auto h = Histogram256({0, 100, 300, 200});
  std::vector<double> slopes;
  ASSERT_TRUE(HistogramSlopes(&h, &slopes, 1, 100, 0));
  ASSERT_EQ(slopes.size(), 256u);
  EXPECT_DOUBLE_EQ(slopes[0], 1.0);
  EXPECT_DOUBLE_EQ(slopes[1], 2.0);
  EXPECT_DOUBLE_EQ(slopes[2], -1.0);
  EXPECT_DOUBLE_EQ(slopes[254], slopes[253]);
  EXPECT_DOUBLE_EQ(slopes[255], slopes[254]);
  EXPECT_FALSE(HistogramSlopes(&h, &slopes, 0, 100, 0));
  EXPECT_FALSE(HistogramSlopes(&h, &slopes, 1, 0, 0));
}

TEST(PanoramicPeakModel, MomentsOfTwoPeaksAndTheirSelection)
{
  // Peak 1 over bins 10..19, peak 2 from 20 to the end (the last extremum's stretch runs on).
  std::vector<double> counts(256, 0.0);
  for (int i = 10; i < 20; ++i) {
    counts[i] = 100.0 * (i == 14 ? 5 : 1);
  }
  for (int i = 20; i < 30; ++i) {
    counts[i] = 100.0 * (i == 25 ? 10 : 1);
  }
  auto s = Histogram256(counts);
  const SignList extrema = {{10, 1}, {14, -1}, {20, 1}, {25, -1}};
  std::vector<PeakRecord> peaks;
  ASSERT_TRUE(HistogramPeakMoments(&s, &extrema, &peaks, 100, 0));
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].first, 10.0f);
  EXPECT_EQ(peaks[0].last, 19.0f);
  EXPECT_EQ(peaks[0].peak, 14.0f);
  EXPECT_EQ(peaks[0].area, 14.0f);
  EXPECT_EQ(peaks[1].first, 20.0f);
  EXPECT_EQ(peaks[1].last, 255.0f);
  EXPECT_EQ(peaks[1].middle, 137.5f);
  EXPECT_EQ(peaks[1].peak, 25.0f);
  EXPECT_EQ(peaks[1].area, 19.0f);
  // T = 3300 / 100 = 33.
  EXPECT_FLOAT_EQ(peaks[0].areaShare, 14.0f / 33.0f);
  const double mean0 = (10 + 11 + 12 + 13 + 5 * 14 + 15 + 16 + 17 + 18 + 19) / 14.0;
  EXPECT_NEAR(peaks[0].mean, mean0, 1e-4);
  EXPECT_NEAR(peaks[0].spreadShare + peaks[1].spreadShare, 1.0, 1e-6);
  EXPECT_NEAR(peaks[0].deviationShare + peaks[1].deviationShare, 1.0, 1e-6);

  std::vector<PeakRecord> selected;
  ASSERT_TRUE(SelectPeaks(&peaks, 0.04f, 0.07f, 0.5f, &selected));
  EXPECT_EQ(selected.size(), 2u);
  ASSERT_TRUE(SelectPeaks(&peaks, 0.9f, 0.0f, 0.5f, &selected));
  ASSERT_EQ(selected.size(), 1u) << "only the larger peak passes the solo share";
  EXPECT_EQ(selected[0].peak, 25.0f);
  EXPECT_FALSE(SelectPeaks(&peaks, -0.1f, 0.0f, 0.5f, &selected));
  EXPECT_FALSE(SelectPeaks(&peaks, 0.1f, 1.5f, 0.5f, &selected));

  const SignList none;
  EXPECT_FALSE(HistogramPeakMoments(&s, &none, &peaks, 100, 0)) << "no record made";
}

TEST(PanoramicPeakModel, ControlPointsOfOneAndOfTwoPeaks)
{
  std::vector<double> counts(256, 0.0);
  counts[40] = 1000;
  counts[200] = 3000;
  auto s = Histogram256(counts);
  auto tools = testimages::Tools();
  std::vector<PeakRecord> selected(2);
  selected[0].first = 30;
  selected[0].peak = 40;
  selected[0].areaShare = 0.25f;
  selected[1].first = 150;
  selected[1].peak = 200;
  selected[1].areaShare = 0.75f;
  std::vector<CurvePoint> points;
  ASSERT_TRUE(CurveControlPoints(tools, &s, &selected, 0.05f, &points, 100, 0));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].bin, 30.0f);
  EXPECT_FLOAT_EQ(points[0].share, 30.0f / 256.0f);
  EXPECT_EQ(points[0].output, 0.05f);
  EXPECT_EQ(points[1].bin, 160.0f) << "floor(0.25 x 40 + 0.75 x 200)";
  EXPECT_FLOAT_EQ(points[1].share, 160.0f / 256.0f);
  EXPECT_FLOAT_EQ(points[1].output, 0.9f * 25.0f / 100.0f) << "a quarter of the counts lie below";

  selected.resize(1);
  ASSERT_TRUE(CurveControlPoints(tools, &s, &selected, 0.05f, &points, 100, 0));
  EXPECT_EQ(points[1].bin, 40.0f);
  EXPECT_FALSE(CurveControlPoints(tools, &s, &selected, 1.5f, &points, 100, 0));
  selected.clear();
  EXPECT_FALSE(CurveControlPoints(tools, &s, &selected, 0.05f, &points, 100, 0));
}

TEST(PanoramicPeakModel, Solvers)
{
  std::vector<double> samples(256);
  for (uint32_t j = 0; j < 256; ++j) {
    samples[j] = (j + 1) / 256.0;
  }
  // Sample 127 is x = 0.5.
  const std::vector<CurvePoint> points = {{63, 63 / 256.0f, 0.05f}, {127, 127 / 256.0f, 0.3f}};
  double b = 0.0;
  // A = 0.2 x 0.5^0.95 = 0.1035; b rises by 0.1 until 0.8 x 0.5^b falls into [0.29, 0.30] - A.
  EXPECT_NEAR(SolveSecondExponent(&points, 0.2, &samples, &b, 0.95, 1.1, 0.01, 0.0, 0.1), 2.1,
              1e-9);
  EXPECT_NEAR(b, 2.1, 1e-9);
  // Already below the window on the first evaluation: b0 comes back unchanged.
  const std::vector<CurvePoint> high = {{63, 63 / 256.0f, 0.05f}, {127, 127 / 256.0f, 0.9f}};
  EXPECT_EQ(SolveSecondExponent(&high, 0.2, &samples, &b, 0.95, 1.1, 0.01, 0.0, 0.1), 1.1);

  // Sample 63 is x = 0.25: c falls from 1 by 0.05 until c x 0.25^0.95 lies in [0.04, 0.05].
  double c = 0.0;
  EXPECT_NEAR(SolveFirstWeight(&points, &samples, 1.0, &c, 0.95, 0.01, 0.0, 0.05), 0.15, 1e-9);
  EXPECT_NEAR(c, 0.15, 1e-9);
}

TEST(PanoramicPeakModel, DerivedParameters)
{
  std::vector<double> p;
  // A bright image: the second point's input share lies below its output fraction.
  std::vector<CurvePoint> points = {{20, 20 / 256.0f, 0.05f}, {100, 100 / 256.0f, 0.5f}};
  ASSERT_TRUE(DeriveCurveParameters(&points, 256, &p));
  EXPECT_EQ(p, (std::vector<double>{1.0, 1.0, 1.0}));

  // A dark first point takes the fixed weight 0.2.
  points = {{20, 20 / 256.0f, 0.05f}, {127, 127 / 256.0f, 0.3f}};
  ASSERT_TRUE(DeriveCurveParameters(&points, 256, &p));
  EXPECT_EQ(p[0], 0.95);
  EXPECT_NEAR(p[1], 2.1, 1e-9);
  EXPECT_EQ(p[2], 0.2);

  // Above 0.15 the weight is solved.
  points = {{63, 63 / 256.0f, 0.05f}, {200, 200 / 256.0f, 0.3f}};
  ASSERT_TRUE(DeriveCurveParameters(&points, 256, &p));
  EXPECT_NEAR(p[2], 0.15, 1e-9);

  EXPECT_FALSE(DeriveCurveParameters(&points, 250, &p)) << "not a multiple of 8";
  points.resize(1);
  EXPECT_FALSE(DeriveCurveParameters(&points, 256, &p));
  points = {{20, 0.1f, 0.05f}, {300, 1.1f, 0.3f}};
  EXPECT_FALSE(DeriveCurveParameters(&points, 256, &p)) << "a point beyond the samples";
}

struct ModelCase
{
  const char* name;
  std::vector<std::array<double, 3>> peaks;
};

TEST(PanoramicPeakModel, SyntheticHistogramsGiveACurveThroughTheirControlPoints)
{
  auto tools = testimages::Tools();
  // (name, peaks): the model's curve must pass within the solver windows of the points.
  const ModelCase cases[] = {
      {"unimodal bright", {{180.0, 10.0, 1e6}}},
      {"bimodal", {{60.0, 8.0, 4e5}, {190.0, 8.0, 6e5}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto h = Histogram256(Peaks(test.peaks));
    float a = 0;
    float b = 0;
    float c = 0;
    uint32_t rounds = 99;
    ASSERT_TRUE(
        PanoCurveFromHistogram(tools, &h, 5, 100, 0.04f, 0.07f, 0.15f, 0, &a, &b, &c, &rounds));
    EXPECT_EQ(rounds, 0u) << "smooth peaks need no median rounds";
    EXPECT_EQ(a, 0.95f);
    EXPECT_GT(b, 1.1f);
    double peakBin = 0;
    double total = 0;
    for (const auto& [centre, spread, area] : test.peaks) {
      peakBin += centre * area;
      total += area;
    }
    peakBin = std::floor(peakBin / total);
    // The cumulative share at the weighted peak (Gaussian tails of the mixture).
    double below = 0;
    for (const auto& [centre, spread, area] : test.peaks) {
      below += area * 0.5 * std::erfc(-(peakBin + 0.5 - centre) / (spread * std::sqrt(2.0)));
    }
    const double target = 0.9 * below / total;
    const double y = Curve(a, b, c, (peakBin + 1) / 256.0);
    EXPECT_LE(y, target + 0.01);
    EXPECT_GE(y, target - 0.02);
  }

  // The bimodal histogram starts below 0.15 of the range: the weight is the fixed 0.2.
  auto h = Histogram256(Peaks(cases[1].peaks));
  float a = 0;
  float b = 0;
  float c = 0;
  ASSERT_TRUE(PanoCurveFromHistogram(tools, &h, 5, 100, 0.04f, 0.07f, 0.15f, 0, &a, &b, &c));
  EXPECT_EQ(c, 0.2f);
  // The unimodal one starts far above: c is solved so that the curve meets 0.05 at its start.
  auto h2 = Histogram256(Peaks(cases[0].peaks));
  ASSERT_TRUE(PanoCurveFromHistogram(tools, &h2, 5, 100, 0.04f, 0.07f, 0.15f, 0, &a, &b, &c));
  EXPECT_LT(c, 0.2f);
  EXPECT_GT(c, 0.0f);

  // A dark unimodal histogram gives the identity curve.
  auto h3 = Histogram256(Peaks({{60.0, 10.0, 1e6}}));
  ASSERT_TRUE(PanoCurveFromHistogram(tools, &h3, 5, 100, 0.04f, 0.07f, 0.15f, 0, &a, &b, &c));
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 1.0f);
}

TEST(PanoramicPeakModel, SmoothingLoopEnds)
{
  auto tools = testimages::Tools();
  float a = -1;
  float b = -1;
  float c = -1;
  uint32_t rounds = 0;

  // Noise on a broad peak: the median rounds remove the extra extrema and the model runs.
  std::mt19937 random(7);
  auto counts = Peaks({{128.0, 30.0, 1e6}});
  for (auto& v : counts) {
    v = v * (0.5 + std::uniform_real_distribution<double>(0.0, 1.0)(random));
  }
  auto h = Histogram256(counts);
  ASSERT_TRUE(
      PanoCurveFromHistogram(tools, &h, 5, 100, 0.04f, 0.07f, 0.15f, 0, &a, &b, &c, &rounds));
  EXPECT_GT(rounds, 0u);

  // Plateaus three bins wide pass a 5-bin median unchanged, yet every one is a peak: the loop
  // stops at the first round that changes nothing and fails, outputs untouched.
  counts.assign(256, 0.0);
  for (int i = 0; i < 256; ++i) {
    counts[i] = (i / 3) % 2 == 0 ? 5000.0 : 100.0;
  }
  auto plateaus = Histogram256(counts);
  a = b = c = -1;
  EXPECT_FALSE(PanoCurveFromHistogram(tools, &plateaus, 5, 100, 0.04f, 0.07f, 0.15f, 0, &a, &b, &c,
                                      &rounds));
  EXPECT_LE(rounds, velor::processing::kPanoSmoothingRoundLimit);
  EXPECT_EQ(a, -1.0f);
  EXPECT_EQ(b, -1.0f);
  EXPECT_EQ(c, -1.0f);
}

} // namespace
