#include "foundations/processing/filters/CephalometricV2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/CephalometricV1.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/LocalContrastPipeline.h"
#include "foundations/processing/filters/LogNormalise.h"
#include "foundations/processing/filters/MultiLevelEqualisation.h"
#include "foundations/processing/framework/ScratchImage.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::imaging;
using namespace velor::processing;

using velor::processing::CephV2Parameters;
using velor::processing::CephV2ToneValues;
using velor::processing::HistogramThresholdSet;

namespace {

constexpr int32_t kFirstType = 28;
constexpr int32_t kLastType = 39;

enum class Flavour
{
  Linear,
  Optim,
  Bone,
  Edges
};

Flavour FlavourOf(int32_t type)
{
  return static_cast<Flavour>((type - kFirstType) % 4);
}

bool InFamily(int32_t type)
{
  return type >= kFirstType && type <= kLastType;
}

bool ModeBlends(int32_t mode)
{
  return mode == 1002 || mode == 1003 || mode == 1006;
}

// The least and largest of map[v] over the samples v of a single 16-bit plane, from the plane's
// extremes alone where the map does not fall between them (the extremes are samples, and every
// other sample maps between theirs). False, with nothing set, where it falls or the extremes
// cannot be had.
bool MonotoneRange(BufferTools* tools, const uint16_t* map, const VXBuffer2D& plane,
                   uint16_t& least, uint16_t& most)
{
  uint16_t lowest = 0;
  uint16_t highest = 0;
  if (tools == nullptr || plane.GetChannels() != 1 || plane.GetPlanePtr(0) == nullptr ||
      !tools->MinMax16u(plane.GetPlaneAs<const uint16_t>(0), plane.GetWidth(), plane.GetHeight(),
                        lowest, highest, plane.GetStride())) {
    return false;
  }
  for (uint32_t v = lowest; v < highest; ++v) {
    if (map[v + 1] < map[v]) {
      return false;
    }
  }
  least = map[lowest];
  most = map[highest];
  return true;
}

// The toned plane and its occupied range (BufferOccupiedRange's) in one pass over 16-bit samples:
// the table as ApplyLutChannelStep applies it, sample by sample, taken by applying it once to a
// row of every sample value, and the least and largest results kept as they are stored (a 16-bit
// histogram has a bin for every one). Other depths take the two steps.
//
// With deferred, one plane only: the samples are left as they are and deferred receives the
// toned value of every sample value, for the caller to put through its own table; the range is
// that of the toned values of the samples, taken from counts (every sample's value counted) where
// given, else from the plane.
bool ToneAndRange(BufferTools* tools, const VXLut* table, VXBuffer2D* work, uint32_t channel,
                  uint32_t& low, uint32_t& high, std::vector<uint16_t>* deferred = nullptr,
                  const uint32_t* counts = nullptr)
{
  if (deferred != nullptr) {
    deferred->clear();
  }
  if (work->GetContainerBits() != 16 || work->GetBits() != 16) {
    return ApplyLutChannelStep(channel, table, tools, work, work) &&
           BufferOccupiedRange(channel, work, tools, &low, &high);
  }
  constexpr int32_t kValues = 65536;
  VXImage values;
  VXImage mapped;
  if (channel >= work->GetChannels() ||
      !values.Allocate(kValues, 1, work->GetChannels(), work->GetBits(), 0) ||
      !mapped.Allocate(kValues, 1, work->GetChannels(), work->GetBits(), 0)) {
    return false;
  }
  auto* every = values.GetPlaneAs<uint16_t>(channel);
  for (int32_t v = 0; v < kValues; ++v) {
    every[v] = static_cast<uint16_t>(v);
  }
  if (!ApplyLutChannelStep(channel, table, tools, &values, &mapped)) {
    return false;
  }
  const uint16_t* map = mapped.GetPlaneAs<const uint16_t>(channel);
  uint16_t least = 65535;
  uint16_t most = 0;
  if (deferred != nullptr && work->GetChannels() == 1 && work->GetWidth() > 0 &&
      work->GetHeight() > 0) {
    try {
      deferred->assign(map, map + kValues);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (counts != nullptr) {
      for (int32_t v = 0; v < kValues; ++v) {
        if (counts[v] != 0) {
          least = std::min(least, map[v]);
          most = std::max(most, map[v]);
        }
      }
    } else if (!MonotoneRange(tools, map, *work, least, most)) {
      for (int32_t y = 0; y < work->GetHeight(); ++y) {
        const auto* line = reinterpret_cast<const uint16_t*>(
            work->GetPlanePtr(channel) + static_cast<ptrdiff_t>(y) * work->GetStride());
        for (int32_t x = 0; x < work->GetWidth(); ++x) {
          const uint16_t v = map[line[x]];
          least = std::min(least, v);
          most = std::max(most, v);
        }
      }
    }
    low = least;
    high = most;
    return true;
  }
  for (int32_t y = 0; y < work->GetHeight(); ++y) {
    auto* line = reinterpret_cast<uint16_t*>(work->GetPlanePtr(channel) +
                                             static_cast<ptrdiff_t>(y) * work->GetStride());
    for (int32_t x = 0; x < work->GetWidth(); ++x) {
      const uint16_t v = map[line[x]];
      line[x] = v;
      least = std::min(least, v);
      most = std::max(most, v);
    }
  }
  if (work->GetWidth() <= 0 || work->GetHeight() <= 0) {
    return BufferOccupiedRange(channel, work, tools, &low, &high);
  }
  low = least;
  high = most;
  return true;
}

} // namespace

namespace velor::processing {

bool SetupCephV2Parameters(int32_t type, int32_t mode, int32_t level, CephV2Parameters& p)
{
  p = CephV2Parameters{};
  if (!InFamily(type)) {
    return true;
  }
  const Flavour flavour = FlavourOf(type);
  if (flavour != Flavour::Bone && flavour != Flavour::Edges) {
    return true;
  }
  const bool bone = flavour == Flavour::Bone;
  const auto lvl = static_cast<uint32_t>(level);
  p.narrowSpread = 100;
  // Unsigned arithmetic, kept in 16 bits.
  p.windowScale =
      static_cast<int16_t>(bone ? (9u - lvl) * 6400u / 100u : (16u - lvl) * 2560u / 100u);
  p.levelCount = bone ? 8 : 4;
  p.bandGain = 140;
  p.factor = 2;
  p.narrowTaps = 7;
  p.upperKneePercent = bone ? (ModeBlends(mode) ? 70 : 85) : 70;
  p.lowerKneePercent = bone ? (mode == 1007 ? 0 : 50) : -50;
  p.border = mode == 1001 ? 100 : 0;
  p.blendLowThresholds = ModeBlends(mode) ? 1 : 0;
  return true;
}

bool CephV2WindowsFirst(int32_t type)
{
  return InFamily(type) &&
         (FlavourOf(type) == Flavour::Linear || FlavourOf(type) == Flavour::Optim);
}

bool CephV2WindowedRange(BufferTools* tools, int32_t type, VXBuffer2D* input, bool inputGivenUp,
                         const std::function<VXBuffer2D*()>& work, uint32_t& low, uint32_t& high,
                         bool& useWork, uint32_t divisor)
{
  if (tools == nullptr || input == nullptr || !input->IsValid() || input->GetChannels() != 1 ||
      divisor == 0 || !CephV2WindowsFirst(type) || !work) {
    return false;
  }
  constexpr uint32_t channel = 0;
  constexpr float lowCut = 0.01f;
  constexpr float highCut = 0.0005f;
  const bool linear = FlavourOf(type) == Flavour::Linear;
  // One histogram of the input serves the brightness test and, for a dark LINEAR exposure, the
  // window itself (the copy the table would map is the input's samples unchanged).
  VXHistogram counted;
  if (!counted.CreateForBuffer(*input) || !ComputeHistogram(tools, input, &counted)) {
    return false;
  }
  const uint32_t sumLimit = static_cast<uint32_t>(input->GetWidth() * input->GetHeight()) / divisor;
  const bool bright = HistogramTailRatioAbove(counted, sumLimit, channel, 0.3f, channel);
  if (linear && !bright) {
    useWork = false;
    return HistogramPercentileCut(counted, tools,
                                  static_cast<int64_t>(input->GetWidth()) * input->GetHeight(),
                                  channel, lowCut, highCut, low, high);
  }
  counted.Release();
  // A bright exposure is windowed first: into the input when it is given up, else into the
  // work image (LINEAR) or a plane of its own (OPTIM, whose local contrast reads its source to
  // the end while it writes the work image).
  ScratchImage temporary;
  VXBuffer2D* windowed = input;
  if (bright) {
    VXLut window;
    uint32_t lo = 0;
    uint32_t hi = 0;
    if (!inputGivenUp) {
      windowed = linear ? work() : (temporary.AllocateAs(*input) ? &temporary : nullptr);
    }
    if (windowed == nullptr || !window.CreateForBuffer(*input, false) ||
        !HistogramWindow(tools, input, lo, hi, true, channel, 100, 0.01f, 0.0001f) ||
        !WindowCurveStep(channel, &window, 1, lo, hi, true) ||
        !ApplyLutChannelStep(channel, &window, tools, input, windowed)) {
      return false;
    }
  }
  VXBuffer2D* result = windowed;
  if (!linear) {
    result = work();
    if (result == nullptr || !LocalContrastPipeline(tools, channel, 200, 700, 300, 32768, 15, 65535,
                                                    40, 60, 5, result, windowed)) {
      return false;
    }
  }
  useWork = result != input;
  return BufferPercentileCut(result, tools, &low, &high, &channel, &lowCut, &highCut);
}

bool CephV2WorksInInput(int32_t type)
{
  return InFamily(type) && (FlavourOf(type) == Flavour::Bone || FlavourOf(type) == Flavour::Edges);
}

uint32_t HistogramSplit(uint32_t count, const uint32_t* values)
{
  if (values == nullptr || count == 0) {
    return 0;
  }
  double sum = 0.0;
  std::vector<int32_t> v(count);
  for (uint32_t i = 0; i < count; ++i) {
    sum += values[i];
    v[i] = static_cast<int32_t>(values[i]);
  }
  // Held in 32 bits: a 16-bit mean wraps on the tall histograms of large shallow images.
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
    du[i] = static_cast<uint32_t>(d[i] < 0 ? 0 : d[i]);
    if (du[i] != 0) {
      if (first == count) {
        first = i;
      }
      last = i;
    }
  }
  if (first == count) {
    return 0;
  }
  if (count > (1u << 21)) {
    double best = HistogramSquaredDeviation(first, du.data(), last);
    uint32_t result = 0;
    for (uint32_t c = first; c <= last; ++c) {
      const double s = HistogramSquaredDeviation(c + 1, du.data(), last) +
                       HistogramSquaredDeviation(first, du.data(), c);
      if (s < best) {
        best = s;
        result = c;
      }
    }
    return result;
  }
  // The bins whose count is 0 add exact zeros to every squared deviation (the sums start at +0
  // and never fall below it), and a split between two occupied bins leaves both parts, and so
  // their sum, as at the occupied bin before it: only splits at occupied bins can be the first
  // minimum. Each part's weighted mean comes from prefix sums: the products and counts it adds
  // one by one are integers below 2^32, whose sums over up to 2^21 bins stay below 2^53, so the
  // doubles it sums to are these exactly. The squared deviations then add the occupied bins'
  // terms in the order HistogramSquaredDeviationAbout adds them.
  std::vector<uint32_t> bins;
  std::vector<uint64_t> products(1, 0);
  std::vector<uint64_t> counts(1, 0);
  for (uint32_t i = first; i <= last; ++i) {
    if (du[i] != 0) {
      bins.push_back(i);
      products.push_back(products.back() + static_cast<uint32_t>(i * du[i]));
      counts.push_back(counts.back() + du[i]);
    }
  }
  // Occupied bins a .. b (indexes into bins).
  auto deviation = [&](size_t a, size_t b) {
    if (a > b || b >= bins.size()) {
      return 0.0;
    }
    const auto p = static_cast<double>(products[b + 1] - products[a]);
    const auto n = static_cast<double>(counts[b + 1] - counts[a]);
    const double mean = n != 0.0 ? p / n : p;
    if (mean == 0.0) {
      return 0.0;
    }
    double total = 0.0;
    for (size_t k = a; k <= b; ++k) {
      const double d = static_cast<double>(bins[k]) - mean - 1.0;
      total += d * d * du[bins[k]];
    }
    return total;
  };
  const size_t m = bins.size();
  const double whole = deviation(0, m - 1);
  // Each split's sum bracketed in O(1): the bins' sums of counts, of bin x count and of
  // bin^2 x count give the exact sum of squares about the mean the loop computes, and the
  // loop's rounding stays inside the error bound of that sum. A split whose lower end lies above
  // the smallest upper end can be neither the minimum nor equal to it, so only the others are
  // summed in full, in order, as above: the first minimum is the same.
  std::vector<unsigned __int128> linear(1, 0);
  std::vector<unsigned __int128> squares(1, 0);
  for (const uint32_t bin : bins) {
    const auto count = static_cast<unsigned __int128>(du[bin]);
    linear.push_back(linear.back() + count * bin);
    squares.push_back(squares.back() + count * bin * bin);
  }
  constexpr long double kUnit = 1.0L / (1ull << 50);
  constexpr long double kWide = 1.0L / (1ull << 58);
  // [low, high] holding the double deviation(a, b).
  auto bracket = [&](size_t a, size_t b, long double& low, long double& high) {
    low = 0.0L;
    high = 0.0L;
    if (a > b || b >= m) {
      return;
    }
    const auto p = static_cast<double>(products[b + 1] - products[a]);
    const auto n = static_cast<double>(counts[b + 1] - counts[a]);
    const double mean = n != 0.0 ? p / n : p;
    if (mean == 0.0) {
      return;
    }
    const long double c = static_cast<long double>(mean) + 1.0L;
    const auto q = static_cast<long double>(squares[b + 1] - squares[a]);
    const auto l = static_cast<long double>(linear[b + 1] - linear[a]);
    const auto w = static_cast<long double>(counts[b + 1] - counts[a]);
    const long double sum = q - 2.0L * c * l + c * c * w;
    const long double spread = kWide * (q + 2.0L * std::fabs(c) * l + c * c * w);
    const long double exact = std::max(sum, 0.0L) + spread;
    const long double error = spread + kUnit * static_cast<long double>(b - a + 16) * (exact + w);
    low = sum - error;
    high = sum + error;
  };
  std::vector<long double> lows(m);
  long double smallestHigh = whole;
  for (size_t k = 0; k < m; ++k) {
    long double lowA = 0.0L;
    long double highA = 0.0L;
    long double lowB = 0.0L;
    long double highB = 0.0L;
    bracket(k + 1, m - 1, lowA, highA);
    bracket(0, k, lowB, highB);
    // The double sum of the two parts rounds by at most one unit in 2^53 of its size.
    const long double high = std::max(highA, 0.0L) + std::max(highB, 0.0L);
    lows[k] = lowA + lowB - kUnit * high;
    smallestHigh = std::min(smallestHigh, high * (1.0L + kUnit));
  }
  double best = whole;
  uint32_t result = 0;
  for (size_t k = 0; k < m; ++k) {
    if (lows[k] > smallestHigh) {
      continue;
    }
    const double s = deviation(k + 1, m - 1) + deviation(0, k);
    if (s < best) {
      best = s;
      result = bins[k];
    }
  }
  return result;
}

bool HistogramThresholds(const uint32_t* values, uint32_t length, HistogramThresholdSet& result)
{
  if (values == nullptr || length < 16) {
    return false;
  }
  const uint32_t n = length / 8;
  const uint32_t b = length / n;
  std::vector<uint32_t> s(n);
  for (uint32_t i = 0; i < n; ++i) {
    s[i] = values[i * b];
  }
  s[0] = s[1];
  const uint32_t t1 = HistogramSplit(n, s.data());
  double q1 = HistogramWeightedMean(0, s.data(), t1);
  for (uint32_t i = 0; i < t1; ++i) {
    s[i] = 0;
  }
  const uint32_t t2 = HistogramSplit(n, s.data());
  double r1 = HistogramWeightedMean(t2, s.data(), n - 1);
  const double top = std::ceil(r1);
  const uint32_t end = top <= 0.0 ? 0u : (top >= n ? n : static_cast<uint32_t>(top));
  for (uint32_t i = t1; i < end; ++i) {
    s[i] = 0;
  }
  const uint32_t t3 = HistogramSplit(n, s.data());
  result.t1 = t1 * b;
  result.t2 = t2 * b;
  result.t3 = t3 * b;
  q1 *= b;
  r1 *= b;
  if (r1 < q1) {
    q1 = 0.0;
    r1 = static_cast<double>(length - 1);
  }
  result.q1 = q1;
  result.r1 = r1;
  return true;
}

bool CephV2Knees(const VXHistogram* histogram, BufferTools* /*tools*/, int32_t maxValue,
                 int32_t upperKneePercent, int32_t lowerKneePercent, int32_t mode,
                 uint8_t blendLowThresholds, uint32_t channel, CephV2ToneValues& tone)
{
  if (histogram == nullptr || !histogram->IsValid()) {
    return false;
  }
  const uint32_t* row = histogram->GetCountPointer(channel, 0);
  HistogramThresholdSet t;
  if (row == nullptr || !HistogramThresholds(row, histogram->Bins(), t)) {
    return false;
  }
  double m = static_cast<double>(t.t1);
  if (mode == 1001) {
    m = t.q1;
  } else if (blendLowThresholds != 0) {
    m = static_cast<double>((t.t1 + t.t2) / 2u);
  }
  const double o = t.t3;
  const double maxv = maxValue;
  int64_t lower = static_cast<int64_t>(m * (1.0 - lowerKneePercent / 100.0));
  int64_t upper = static_cast<int64_t>(o + (maxv - o) * upperKneePercent / 100.0);
  if (upper < lower) {
    lower = 0;
    upper = maxValue;
  }
  if (lower > maxValue || lower < 0) {
    lower = 0;
  }
  if (upper > maxValue) {
    upper = maxValue;
  }
  tone.lowerKnee = static_cast<int32_t>(lower);
  tone.upperKnee = static_cast<int32_t>(upper);
  tone.exponent = blendLowThresholds != 0 ? 0.75 : 0.85;
  tone.splitPercent = blendLowThresholds != 0 ? 50 : 60;
  tone.low = static_cast<uint32_t>(m + 0.5);
  tone.high = static_cast<uint32_t>(o + 0.5);
  return true;
}

bool ToneTableStep(VXLut* table, uint32_t channel, const CephV2ToneValues& tone)
{
  if (table == nullptr || !table->IsValid() || channel >= table->Channels()) {
    return false;
  }
  const int64_t n = table->Entries();
  const int64_t low = tone.low;
  const int64_t high = tone.high;
  if (n < 2 || high >= n || low >= n) {
    return false;
  }
  const int64_t d = tone.lowerKnee;
  const int64_t e = tone.upperKnee;
  const double f = tone.exponent;
  std::vector<int32_t> row(static_cast<size_t>(n), 0);
  // 64-bit products: i x D passes 2^31 on 16-bit tables.
  for (int64_t i = 0; i < low; ++i) {
    row[static_cast<size_t>(i)] = static_cast<int32_t>(i * d / low);
  }
  const int64_t span = high - low;
  const int64_t c = span * tone.splitPercent / 100;
  for (int64_t i = 0; i < c; ++i) {
    const auto a = static_cast<int64_t>(
        std::pow(static_cast<double>(c - i) / static_cast<double>(c), f) * 1024.0);
    row[static_cast<size_t>(low + i)] = static_cast<int32_t>((1024 - a) * (e - d) / 2048 + d);
  }
  const int64_t rest = span - c;
  for (int64_t i = 0; c + i <= span; ++i) {
    // A zero-width upper half is only its first entry, the midpoint.
    const int64_t a =
        rest == 0 ? 0
                  : static_cast<int64_t>(
                        std::pow(static_cast<double>(i) / static_cast<double>(rest), f) * 1024.0);
    row[static_cast<size_t>(low + c + i)] = static_cast<int32_t>((e - d) * (1024 + a) / 2048 + d);
  }
  // A window ending one entry below the top leaves a single entry: the top itself.
  const int64_t tail = n - high - 2;
  for (int64_t j = high + 1; j < n; ++j) {
    row[static_cast<size_t>(j)] =
        static_cast<int32_t>(tail == 0 ? n - 1 : (j - high - 1) * (n - e - 1) / tail + e);
  }
  return table->SetEntries(0, row.data(), static_cast<uint32_t>(n), channel);
}

bool SmoothTableStep(VXLut* destination, const VXLut* source, uint32_t channel, uint32_t window,
                     int32_t offset)
{
  if (destination == nullptr || source == nullptr || !destination->IsValid() ||
      !source->IsValid() || channel >= destination->Channels() || channel >= source->Channels() ||
      source->Entries() != destination->Entries()) {
    return false;
  }
  const uint32_t n = source->Entries();
  std::vector<int32_t> in(n);
  std::vector<int32_t> out(n);
  return source->GetEntries(0, in.data(), n, channel) &&
         RunningMean(in.data(), out.data(), n, nullptr, window, offset) &&
         destination->SetEntries(0, out.data(), n, channel);
}

bool CephV2BoneEdges(const VXBuffer2D* input, BufferTools* tools, VXBuffer2D* output,
                     uint32_t channel, const CephV2Parameters& p, int32_t mode,
                     CephV2ToneValues& tone, VXHistogram* result)
{
  if (input == nullptr || output == nullptr || tools == nullptr || !input->IsValid() ||
      !output->IsValid() || channel >= input->GetChannels() ||
      input->GetBits() != output->GetBits() || input->GetChannels() != output->GetChannels() ||
      input->GetContainerBits() != output->GetContainerBits() || p.factor == 0 ||
      p.narrowTaps == 0) {
    return false;
  }
  const int32_t maxValue = input->GetMaxValue(true);
  VXHistogram own;
  VXHistogram& histogram = result != nullptr ? *result : own;
  if (!histogram.CreateForBuffer(*input)) {
    return false;
  }
  // 16-bit samples are normalised through a table as the equalisation takes them in; others
  // into the output, equalised there (the equalisation reads its source whole before it writes).
  if (input->GetContainerBits() == 16) {
    std::vector<uint16_t> logs;
    SourceMap map;
    if (!LogNormaliseTable(channel, input, logs, map.bounded) || logs.empty()) {
      return false;
    }
    map.entries = logs.data();
    map.last = static_cast<uint16_t>(logs.size() - 1);
    return EqualiseCeph(input, tools, output, &histogram, p.levelCount, p.windowScale, p.bandGain,
                        p.factor, p.narrowTaps, static_cast<uint32_t>(p.narrowSpread), p.border,
                        channel, &map) &&
           CephV2Knees(&histogram, tools, maxValue, p.upperKneePercent, p.lowerKneePercent, mode,
                       p.blendLowThresholds, channel, tone);
  }
  return LogNormalise(tools, channel, output, input) &&
         EqualiseCeph(output, tools, output, &histogram, p.levelCount, p.windowScale, p.bandGain,
                      p.factor, p.narrowTaps, static_cast<uint32_t>(p.narrowSpread), p.border,
                      channel) &&
         CephV2Knees(&histogram, tools, maxValue, p.upperKneePercent, p.lowerKneePercent, mode,
                     p.blendLowThresholds, channel, tone);
}

bool CephV2Kernel(BufferTools* tools, int32_t type, const VXBuffer2D* input, VXBuffer2D* work,
                  uint32_t& low, uint32_t& high, bool& useWork, uint32_t channel,
                  int32_t windowScale, int32_t levelCount, int32_t bandGain, int32_t factor,
                  int32_t narrowTaps, int32_t narrowSpread, int32_t upperKneePercent,
                  int32_t lowerKneePercent, int32_t border, int32_t mode,
                  uint8_t blendLowThresholds, uint32_t divisor, std::vector<uint16_t>* deferredTone)
{
  if (deferredTone != nullptr) {
    deferredTone->clear();
  }
  if (tools == nullptr || work == nullptr || input == nullptr || channel >= input->GetChannels() ||
      divisor == 0) {
    return false;
  }
  VXLut l1;
  VXLut l2;
  if (!l1.CreateForBuffer(*input, false) || !l2.CreateForBuffer(*input, false) || !InFamily(type)) {
    return false;
  }
  const float lowCut = 0.01f;
  const float highCut = 0.0005f;
  const Flavour flavour = FlavourOf(type);
  bool ok = true;
  if (flavour == Flavour::Linear || flavour == Flavour::Optim) {
    // Only these two flavours window a bright exposure first.
    const bool bright = CephBrightExposure(tools, input, channel, divisor);
    // The local contrast reads its source to the end while it writes the work image, so a
    // windowed source needs a plane of its own; an unwindowed one is the input itself.
    ScratchImage temporary;
    const VXBuffer2D* contrastSource = input;
    VXBuffer2D* target = work;
    if (flavour == Flavour::Optim && bright) {
      if (!temporary.AllocateAs(*input)) {
        return false;
      }
      target = &temporary;
      contrastSource = &temporary;
    }
    if (bright) {
      uint32_t lo = 0;
      uint32_t hi = 0;
      ok = HistogramWindow(tools, input, lo, hi, true, channel, 100, 0.01f, 0.0001f) &&
           WindowCurveStep(channel, &l1, 1, lo, hi, true) &&
           ApplyLutChannelStep(channel, &l1, tools, input, target);
    } else if (flavour == Flavour::Linear) {
      ok = CopyBuffer(tools, input, target, false);
    }
    if (ok && flavour == Flavour::Optim) {
      ok = LocalContrastPipeline(tools, channel, 200, 700, 300, 32768, 15, 65535, 40, 60, 5, work,
                                 contrastSource);
    }
    ok = ok && BufferPercentileCut(work, tools, &low, &high, &channel, &lowCut, &highCut);
  } else {
    CephV2Parameters p;
    p.narrowSpread = static_cast<int16_t>(narrowSpread);
    p.windowScale = static_cast<int16_t>(windowScale);
    p.levelCount = static_cast<int16_t>(levelCount);
    p.bandGain = static_cast<int16_t>(bandGain);
    p.factor = static_cast<int16_t>(factor);
    p.narrowTaps = static_cast<int16_t>(narrowTaps);
    p.upperKneePercent = static_cast<int16_t>(upperKneePercent);
    p.lowerKneePercent = static_cast<int16_t>(lowerKneePercent);
    p.border = static_cast<int16_t>(border);
    p.blendLowThresholds = blendLowThresholds;
    CephV2ToneValues tone;
    // Equalised into the work image and toned there in place. The work image may be the input
    // itself: the equalisation reads its source whole before it writes.
    // The equalisation counts every sample when it has no border.
    VXHistogram equalised;
    ok = CephV2BoneEdges(input, tools, work, channel, p, mode, tone, &equalised) &&
         ToneTableStep(&l1, channel, tone) && SmoothTableStep(&l2, &l1, channel, 500, 0) &&
         ToneAndRange(tools, &l2, work, channel, low, high, deferredTone,
                      p.border == 0 && equalised.Bins() == 65536 ? equalised.GetCountPointer(0, 0)
                                                                 : nullptr);
  }
  if (!ok) {
    return false;
  }
  useWork = true;
  return true;
}

} // namespace velor::processing
