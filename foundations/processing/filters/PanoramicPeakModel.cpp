/*
 * Fits the three parameters of a tone curve to a histogram. PanoCurveFromHistogram averages the
 * counts, takes their slopes and reduces these to alternating turning points; while too many
 * remain, it median-filters the caller's histogram and starts again from it. The turning points
 * then delimit peaks with moments and shares, the significant peaks are condensed into two control
 * points, and two step searches bend the curve towards them. The stages hand their results on
 * through output vectors, so their order is fixed, and a false from one ends the chain. Nothing is
 * kept between calls.
 */
#include "foundations/processing/filters/PanoramicPeakModel.h"

#include <algorithm>
#include <cmath>

#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/histogram/VXHistogram.h"

using namespace velor::processing;

namespace {

// Null stands for a missing or invalid histogram, so callers test one pointer before they touch
// the counts or Bins().
const uint32_t* CountsOf(const VXHistogram* histogram, uint32_t channel)
{
  if (histogram == nullptr || !histogram->IsValid()) {
    return nullptr;
  }
  return histogram->GetCountPointer(channel, 0);
}

// Index of a point's sample: its bin rounded half up; -1 outside the samples.
int64_t SampleIndex(const CurvePoint& point, size_t count)
{
  const auto index = static_cast<int64_t>(static_cast<double>(point.bin) + 0.5);
  return (index < 0 || static_cast<size_t>(index) >= count) ? -1 : index;
}

// The searches move by fixed steps and can jump across their target window again and again, so
// both stop after this many tries and return the value they have reached.
constexpr uint32_t kSolverIterations = 10000;

} // namespace

namespace velor::processing {

// Forward differences of the scaled counts. Each count is divided as a double before the
// subtraction, because the unsigned counts would wrap on a falling slope: counts 30 and 10 with
// scale 10 and step 1 give (1 - 3) / 1 = -2.
bool HistogramSlopes(const VXHistogram* smoothed, std::vector<double>* slopes, int32_t step,
                     uint32_t scale, uint32_t channel)
{
  const uint32_t* s = CountsOf(smoothed, channel);
  if (s == nullptr || slopes == nullptr || step == 0 || scale == 0 || smoothed->Bins() < 2) {
    return false;
  }
  const uint32_t n = smoothed->Bins();
  const double divisor = scale;
  slopes->clear();
  for (uint32_t i = 0; i + 1 < n; ++i) {
    slopes->push_back((s[i + 1] / divisor - s[i] / divisor) / step);
  }
  // The last bin has no right neighbour and repeats the slope before it, so slopes and bins share
  // one index. The check for at least two bins guarantees there is an element to repeat.
  slopes->push_back(slopes->back());
  return slopes->size() == n;
}

// Records the bin where the slope takes a new sign, but every bin of a flat run: slopes 2, 3, 0,
// 0, -1 give (0, 1), (2, 0), (3, 0), (4, -1). A flat bin also resets the state, so the same sign
// is recorded again after it; HistogramExtrema removes both kinds of extra entry.
bool HistogramSignChanges(const std::vector<double>* slopes, SignList* signs)
{
  if (slopes == nullptr || signs == nullptr) {
    return false;
  }
  signs->clear();
  int32_t state = 0;
  for (size_t i = 0; i < slopes->size(); ++i) {
    const double slope = (*slopes)[i];
    const auto bin = static_cast<int32_t>(i);
    if (slope > 0.0 && state != 1) {
      signs->emplace_back(bin, 1);
      state = 1;
    } else if (slope < 0.0 && state != -1) {
      signs->emplace_back(bin, -1);
      state = -1;
    } else if (slope == 0.0) {
      signs->emplace_back(bin, 0);
      state = 0;
    }
  }
  return true;
}

// Drops the flat entries and repeated signs, so the signs left strictly alternate. A 1 marks a
// valley, where a rise starts, and a -1 a peak, where a fall starts; the peak moments rely on this
// alternation. The list (0, 1), (2, 0), (3, 0), (4, -1) becomes (0, 1), (4, -1).
bool HistogramExtrema(const SignList* signs, SignList* extrema)
{
  if (signs == nullptr || extrema == nullptr) {
    return false;
  }
  extrema->clear();
  int32_t state = 0;
  for (const auto& entry : *signs) {
    if (entry.second == 0 || entry.second == state) {
      continue;
    }
    extrema->push_back(entry);
    state = entry.second;
  }
  return true;
}

// Cuts the histogram into one stretch per peak, from valley to the bin before the next valley.
// With 256 bins, extrema (0, 1), (40, -1), (90, 1), (150, -1) give bins 0 to 89 with the peak at
// 40 and bins 90 to 255 with the peak at 150. Fewer than two extrema give no peak and the call
// fails.
bool HistogramPeakMoments(const VXHistogram* smoothed, const SignList* extrema,
                          std::vector<PeakRecord>* peaks, uint32_t scale, uint32_t channel)
{
  const uint32_t* s = CountsOf(smoothed, channel);
  uint32_t total = 0;
  if (s == nullptr || extrema == nullptr || peaks == nullptr || scale == 0 ||
      !smoothed->Total(&total, channel)) {
    return false;
  }
  const int64_t n = smoothed->Bins();
  // Whole-number division: a total below the scale gives 0 and is refused, since the area shares
  // divide by it.
  const uint32_t t = total / scale;
  if (t == 0) {
    return false;
  }
  peaks->clear();
  const auto& e = *extrema;
  const int64_t k = static_cast<int64_t>(e.size());
  int64_t i = 0;
  for (int64_t pass = 0; i < k - 1 && pass <= k - 2; ++pass) {
    const auto& e0 = e[static_cast<size_t>(i)];
    const auto& e1 = e[static_cast<size_t>(i + 1)];
    const int32_t lastExtremum = e[static_cast<size_t>(k - 1)].first;
    int64_t first = e0.first;
    int64_t peak = e0.first;
    int64_t last = e1.first - 1;
    int64_t step = 1;
    // A list that opens with a fall has its first peak at the opening extremum, and that stretch
    // ends before the next valley. Otherwise the peak is the next extremum, and a step of 2 moves
    // on to the valley after it.
    if (e0.second != -1) {
      peak = e1.first;
      if (i + 2 <= k - 1) {
        last = e[static_cast<size_t>(i + 2)].first - 1;
        step = 2;
      }
    }
    // A stretch that ends just before the last extremum is the final one and takes the remaining
    // bins, so the tail of the histogram is counted too.
    if (last == lastExtremum - 1) {
      last = n - 1;
    }
    double m0 = 0.0;
    double m1 = 0.0;
    double m2 = 0.0;
    for (int64_t j = std::max<int64_t>(first, 0); j <= std::min(last, n - 1); ++j) {
      const double f = static_cast<double>(s[j]) / scale;
      const auto x = static_cast<double>(j);
      m0 += f;
      m1 += f * x;
      m2 += f * x * x;
    }
    // An empty stretch has no moments; it would poison the shares of the others.
    const double mean = m0 > 0.0 ? m1 / m0 : 0.0;
    // Rounding can push the difference slightly below zero for a very narrow peak; the clamp keeps
    // the root below from becoming NaN.
    const double variance = m0 > 0.0 ? std::max(0.0, m2 / m0 - mean * mean) : 0.0;
    PeakRecord record;
    record.first = static_cast<float>(first);
    record.last = static_cast<float>(last);
    record.middle = static_cast<float>(static_cast<double>(first + last) * 0.5);
    record.mean = static_cast<float>(mean);
    record.peak = static_cast<float>(peak);
    record.area = static_cast<float>(m0);
    record.areaShare = static_cast<float>(m0 / t);
    record.spreadShare = static_cast<float>(variance);
    record.deviationShare = static_cast<float>(std::pow(variance, 0.5));
    peaks->push_back(record);
    i += step;
  }
  if (peaks->empty()) {
    return false;
  }
  // The records hold raw variances and deviations until here. The sums must be complete before the
  // first record is overwritten with its share.
  float variances = 0.0f;
  float deviations = 0.0f;
  for (const auto& p : *peaks) {
    variances += p.spreadShare;
    deviations += p.deviationShare;
  }
  for (auto& p : *peaks) {
    p.spreadShare = variances > 0.0f ? p.spreadShare / variances : 0.0f;
    p.deviationShare = deviations > 0.0f ? p.deviationShare / deviations : 0.0f;
  }
  return true;
}

// Keeps a peak that meets both the area and the spread minimum, or whose area alone reaches the
// solo share: with limits 0.1, 0.05 and 0.5, a peak of area 0.6 and spread 0.01 stays. An empty
// selection still returns true and is refused by CurveControlPoints. NaN limits fail the range
// test.
bool SelectPeaks(const std::vector<PeakRecord>* peaks, float minimumAreaShare,
                 float minimumSpreadShare, float soloAreaShare, std::vector<PeakRecord>* selected)
{
  const auto inUnit = [](float v) { return v >= 0.0f && v <= 1.0f; };
  if (peaks == nullptr || selected == nullptr || !inUnit(minimumAreaShare) ||
      !inUnit(minimumSpreadShare) || !inUnit(soloAreaShare)) {
    return false;
  }
  selected->clear();
  for (const auto& p : *peaks) {
    if ((minimumAreaShare <= p.areaShare && minimumSpreadShare <= p.spreadShare) ||
        soloAreaShare <= p.areaShare) {
      selected->push_back(p);
    }
  }
  return true;
}

// Makes two points: the start of the first selected peak with the given output, and the common
// peak position with an output taken from the cumulative histogram.
bool CurveControlPoints(BufferTools* tools, const VXHistogram* smoothed,
                        const std::vector<PeakRecord>* selected, float startOutput,
                        std::vector<CurvePoint>* points, uint32_t scale, uint32_t channel)
{
  if (CountsOf(smoothed, channel) == nullptr || selected == nullptr || selected->empty() ||
      points == nullptr || scale == 0 || !(startOutput >= 0.0f && startOutput <= 1.0f)) {
    return false;
  }
  const uint32_t n = smoothed->Bins();
  double p = 0.0;
  double q = 0.0;
  if (selected->size() < 2) {
    p = selected->back().peak;
    q = p / n;
  } else {
    double weighted = 0.0;
    double shares = 0.0;
    double shareOfBins = 0.0;
    for (const auto& r : *selected) {
      weighted += static_cast<double>(r.areaShare) * r.peak;
      shareOfBins += static_cast<double>(r.areaShare) * r.peak / n;
      shares += r.areaShare;
    }
    if (!(shares > 0.0)) {
      return false;
    }
    // The area-weighted position is floored because it indexes a bin, while the share keeps the
    // fraction: areas 0.3 and 0.1 at peaks 40 and 150 give 27 / 0.4 = 67.5, so bin 67, but share
    // 67.5 / 256 = 0.264.
    p = std::floor(weighted / shares);
    q = shareOfBins / shares;
  }
  VXHistogram cumulative(*smoothed);
  if (!HistogramNormalizedCumulative(tools, smoothed, &cumulative, scale, channel)) {
    return false;
  }
  const auto index = static_cast<uint32_t>(p);
  uint32_t atPeak = 0;
  if (!cumulative.GetCount(index, &atPeak, channel)) {
    return false;
  }
  points->clear();
  const float first = selected->front().first;
  points->push_back({first, static_cast<float>(static_cast<double>(first) / n), startOutput});
  points->push_back(
      {static_cast<float>(p), static_cast<float>(q), static_cast<float>(0.9 * atPeak / scale)});
  return true;
}

// Searches the weight that brings weight * xs^a into [t - tolerance, t + excess]. The point must
// already have a valid sample index, which DeriveCurveParameters checks. With xs = 0.5, a = 0.95,
// t = 0.05, tolerance 0.01, excess 0 and step 0.05, the weight falls from 1 to 0.05, where the
// value 0.026 is too low, then rises by thirds of a step to about 0.083, where 0.043 fits.
double SolveFirstWeight(const std::vector<CurvePoint>* points, const std::vector<double>* samples,
                        double c0, double* c, double a, double tolerance, double excess,
                        double step)
{
  const CurvePoint& point = points->front();
  const double xs = (*samples)[static_cast<size_t>(SampleIndex(point, samples->size()))];
  const double t = point.output;
  const double m = std::pow(xs, a);
  double weight = c0;
  double v = weight * m;
  for (uint32_t iteration = 0; iteration < kSolverIterations; ++iteration) {
    if (t - tolerance <= v && v <= t + excess) {
      break;
    }
    if (v > t + excess) {
      weight -= step;
    } else {
      if (weight == 0.0) {
        break;
      }
      weight += step / 3;
    }
    v = weight * m;
  }
  *c = std::min(weight, 1.0);
  return *c;
}

// Searches the exponent b with c and a fixed. Samples lie in (0, 1], so a larger exponent lowers
// the value. With xs = 0.5, c = 0.2, a = 0.95, t = 0.3 and tolerance 0.01, ten steps of 0.1 lead
// from 1.1 to about 2.1, where the value is 0.290.
double SolveSecondExponent(const std::vector<CurvePoint>* points, double c,
                           const std::vector<double>* samples, double* b, double a, double b0,
                           double tolerance, double excess, double step)
{
  const CurvePoint& point = (*points)[1];
  const double xs = (*samples)[static_cast<size_t>(SampleIndex(point, samples->size()))];
  double t = point.output;
  const double first = c * std::pow(xs, a);
  // With c at most 1 the second term can only add to the first, so a target below the first term
  // is out of reach and is moved just above it.
  if (first > t) {
    t = first + static_cast<double>(0.02f);
  }
  double exponent = b0;
  double v = first + (1 - c) * std::pow(xs, exponent);
  for (uint32_t iteration = 0; iteration < kSolverIterations; ++iteration) {
    if (t - tolerance <= v && v <= t + excess) {
      break;
    }
    if (v > t + excess) {
      exponent += step;
    } else {
      // Too low at the starting exponent ends the search there, so b0 is returned; this is also
      // the outcome for c = 1, where the exponent has no effect.
      if (exponent == b0) {
        break;
      }
      exponent -= step / 3.0;
    }
    v = first + (1 - c) * std::pow(xs, exponent);
  }
  *b = exponent;
  return exponent;
}

bool DeriveCurveParameters(const std::vector<CurvePoint>* points, uint32_t sampleCount,
                           std::vector<double>* parameters)
{
  if (points == nullptr || parameters == nullptr || points->size() < 2 || points->size() > 3 ||
      sampleCount == 0 || sampleCount % 8 != 0) {
    return false;
  }
  std::vector<double> samples(sampleCount);
  for (uint32_t j = 0; j < sampleCount; ++j) {
    // Samples run from 1 / sampleCount to 1 and are never 0, so the powers stay positive.
    samples[j] = static_cast<double>(j + 1) / sampleCount;
  }
  for (size_t i = 0; i < 2; ++i) {
    if (SampleIndex((*points)[i], samples.size()) < 0) {
      return false;
    }
  }
  const CurvePoint& p0 = (*points)[0];
  const CurvePoint& p1 = (*points)[1];
  double a = 1.0;
  double b = 1.0;
  double c = 1.0;
  // A second point whose output lies above its share keeps a = b = c = 1, which is the identity x.
  // The curve is bent only for a point on or below the diagonal.
  if (!(p1.share < p1.output)) {
    a = 0.95;
    // With 256 bins, a first peak starting at bin 38 (share 0.148) takes the fixed weight, and one
    // starting at bin 39 (0.152) has it solved from the first point.
    if (p0.share <= 0.15) {
      c = 0.2;
    } else {
      SolveFirstWeight(points, &samples, 1.0, &c, a, 0.01, 0.0, 0.05);
    }
    // Runs after c is settled, because the second term is weighted by 1 - c.
    SolveSecondExponent(points, c, &samples, &b, a, 1.1, 0.01, 0.0, 0.1);
  }
  *parameters = {a, b, c};
  return true;
}

} // namespace velor::processing

namespace velor::processing {

namespace {

// Median-filters H twice with the window (H into a copy, the copy back into H).
bool MedianTwice(VXHistogram* histogram, uint32_t window, uint32_t channel)
{
  VXHistogram copy(*histogram);
  return MedianFilterHistogram(histogram, &copy, window, channel) &&
         MedianFilterHistogram(&copy, histogram, window, channel);
}

bool SameCounts(const VXHistogram& x, const VXHistogram& y, uint32_t channel)
{
  const uint32_t* p = x.GetCountPointer(channel, 0);
  const uint32_t* q = y.GetCountPointer(channel, 0);
  return p != nullptr && q != nullptr && x.Bins() == y.Bins() && std::equal(p, p + x.Bins(), q);
}

} // namespace

bool PanoCurveFromHistogram(BufferTools* tools, VXHistogram* histogram, uint32_t window,
                            uint32_t scale, float minimumAreaShare, float minimumSpreadShare,
                            float soloAreaShare, uint32_t channel, float* a, float* b, float* c,
                            uint32_t* rounds)
{
  if (CountsOf(histogram, channel) == nullptr || a == nullptr || b == nullptr || c == nullptr) {
    return false;
  }
  const uint32_t n = histogram->Bins();
  // Five equal taps that sum to 1: a plain average over five bins.
  const float taps[5] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
  VXHistogram smoothed(*histogram);
  SignList extrema;
  uint32_t round = 0;
  for (;;) {
    std::vector<double> slopes;
    SignList signs;
    if (!HistogramConvolve(tools, histogram, &smoothed, taps, 5, scale, channel) ||
        !HistogramSlopes(&smoothed, &slopes, 1, scale, channel) ||
        !HistogramSignChanges(&slopes, &signs) || !HistogramExtrema(&signs, &extrema)) {
      return false;
    }
    // For 256 bins the limit is 51 extrema.
    if (extrema.size() <= n / 5) {
      break;
    }
    // A histogram the medians no longer change keeps its extrema for ever; so may one that
    // changes slowly.
    const VXHistogram before(*histogram);
    // The limit is tested first, so no further median pass runs once it is reached. Each round
    // smooths the histogram anew from the filtered counts, not from the previous average. A round
    // that changes nothing ends the loop before it is counted.
    if (round == kPanoSmoothingRoundLimit || !MedianTwice(histogram, window, channel) ||
        SameCounts(before, *histogram, channel)) {
      if (rounds != nullptr) {
        *rounds = round;
      }
      return false;
    }
    ++round;
  }
  if (rounds != nullptr) {
    *rounds = round;
  }
  std::vector<PeakRecord> peaks;
  std::vector<PeakRecord> selected;
  std::vector<CurvePoint> points;
  std::vector<double> parameters;
  // The order is fixed by the data each call reads. The bin count serves as the sample count, so
  // it must be a multiple of 8 here.
  if (!HistogramPeakMoments(&smoothed, &extrema, &peaks, scale, channel) ||
      !SelectPeaks(&peaks, minimumAreaShare, minimumSpreadShare, soloAreaShare, &selected) ||
      !CurveControlPoints(tools, &smoothed, &selected, 0.05f, &points, scale, channel) ||
      !DeriveCurveParameters(&points, n, &parameters)) {
    return false;
  }
  *a = static_cast<float>(parameters[0]);
  *b = static_cast<float>(parameters[1]);
  *c = static_cast<float>(parameters[2]);
  return true;
}

} // namespace velor::processing
