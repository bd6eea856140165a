#include "foundations/processing/filters/MultiLevelEqualisation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/PanoramicBand.h"
#include "foundations/processing/filters/QuotientBy.h"
#include "foundations/processing/filters/VectorWidth.h"
#include "foundations/processing/framework/ScratchBuffer.h"
#include "foundations/processing/histogram/VXHistogram.h"

using namespace velor::processing;

using velor::processing::EqualisationParameters;

namespace {

template <class T>
T* RowOf(T* plane, int32_t row, int32_t stride)
{
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) +
                              static_cast<ptrdiff_t>(row) * stride);
}

template <class T>
bool Resize(std::vector<T>& v, size_t n)
{
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

struct Margins
{
  int32_t top = 0;
  int32_t left = 0;
};

Margins MarginsOf(int32_t w, int32_t h, int32_t paddedW, int32_t paddedH)
{
  return {static_cast<int32_t>((paddedH - h) * 0.5 + 0.5),
          static_cast<int32_t>((paddedW - w) * 0.5 + 0.5)};
}

// Places the source at the margins and mirrors it into the padding: rows about the first and
// last rows (without repeating them), then columns likewise. The source samples are widened to
// the working type on the way in.
template <class Narrow, class T>
void PadMirror(const Narrow* src, int32_t srcStride, int32_t w, int32_t h, T* dst, int32_t paddedW,
               int32_t paddedH, const SourceMap* map)
{
  const Margins m = MarginsOf(w, h, paddedW, paddedH);
  auto at = [&](int32_t y, int32_t x) -> T& {
    return dst[static_cast<size_t>(y) * static_cast<size_t>(paddedW) + static_cast<size_t>(x)];
  };
  for (int32_t y = 0; y < h; ++y) {
    const Narrow* row = RowOf(src, y, srcStride);
    T* to = &at(m.top + y, m.left);
    if constexpr (std::is_same_v<Narrow, uint16_t>) {
      if (map != nullptr) {
        const uint16_t* entries = map->entries;
        const uint16_t last = map->last;
        for (int32_t x = 0; x < w; ++x) {
          to[x] = entries[std::min(row[x], last)];
        }
        continue;
      }
    }
    std::copy(row, row + w, to);
  }
  for (int32_t k = 0; k < m.top; ++k) {
    const int32_t from = std::min(m.top + 1 + k, m.top + h - 1);
    std::copy(&at(from, m.left), &at(from, m.left) + w, &at(m.top - 1 - k, m.left));
  }
  for (int32_t k = 0; m.top + h + k < paddedH; ++k) {
    const int32_t from = std::max(m.top + h - 1 - k, m.top);
    std::copy(&at(from, m.left), &at(from, m.left) + w, &at(m.top + h + k, m.left));
  }
  for (int32_t y = 0; y < paddedH; ++y) {
    for (int32_t k = 0; k < m.left; ++k) {
      at(y, m.left - 1 - k) = at(y, std::min(m.left + k, m.left + w - 1));
    }
    for (int32_t k = 0; m.left + w + k < paddedW; ++k) {
      at(y, m.left + w + k) = at(y, std::max(m.left + w - 1 - k, m.left));
    }
  }
}

// The tables of the levels, kept from level to level (a level begins after the deeper ones have
// finished): every entry a level reads it has written first. Per normalised value
// (0 .. maxValue) the curve and the detail as a double share one region (the curve is spent
// before the detail is made), beside the detail as an integer; per band value, in a block sized
// for each level, its normalisation and its detail, as a double or as an integer.
class LevelTables
{
public:
  bool Reserve(int32_t maxValue)
  {
    bins_ = static_cast<size_t>(maxValue) + 1;
    if (!perValue_.Reserve(bins_ * (sizeof(double) + sizeof(uint32_t)))) {
      return false;
    }
    shared_ = perValue_.As<std::byte>();
    whole_ = reinterpret_cast<uint32_t*>(shared_ + bins_ * sizeof(double));
    return true;
  }

  // The band tables for `values` band values; false when the memory cannot be had.
  bool ReserveBand(size_t values)
  {
    if (!perBand_.Reserve(values * (sizeof(double) + sizeof(uint32_t)))) {
      return false;
    }
    bandDetail_ = perBand_.As<std::byte>();
    table_ = reinterpret_cast<uint32_t*>(bandDetail_ + values * sizeof(double));
    return true;
  }

  int32_t* Curve() const { return reinterpret_cast<int32_t*>(shared_); }
  double* Detail() const { return reinterpret_cast<double*>(shared_); }
  uint32_t* Whole() const { return whole_; }
  uint32_t* Table() const { return table_; }
  // One table of the band values' details: as doubles or as integers, never both at once.
  double* DetailOf() const { return reinterpret_cast<double*>(bandDetail_); }
  uint32_t* WholeOf() const { return reinterpret_cast<uint32_t*>(bandDetail_); }

private:
  ScratchBuffer perValue_;
  ScratchBuffer perBand_;
  size_t bins_ = 0;
  std::byte* shared_ = nullptr;
  uint32_t* whole_ = nullptr;
  std::byte* bandDetail_ = nullptr;
  uint32_t* table_ = nullptr;
};

struct LevelContext
{
  int32_t maxValue = 0;
  int32_t levelCount = 0;
  int32_t factor = 0;
  VXHistogram* histogram = nullptr;
  const int32_t* tapsA = nullptr;
  int32_t countA = 0;
  uint32_t divisorA = 0;
  const int32_t* tapsB = nullptr;
  int32_t countB = 0;
  uint32_t divisorB = 0;
  const EqualisationParameters* parameters = nullptr;
  LevelTables* tables = nullptr;
};

void WindowAbout(uint32_t mean128, uint64_t squares, int32_t w, int32_t h, int32_t level,
                 const LevelContext& c, uint32_t& low, uint32_t& high);

// Normalises a band that is not flat to 0 .. M and returns its window [low, high].
template <class T>
void BandWindow(T* band, int32_t w, int32_t h, int32_t mn, int32_t mx, int32_t level,
                const LevelContext& c, uint32_t& low, uint32_t& high)
{
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  const QuotientBy<uint64_t> byRange(static_cast<uint64_t>(mx - mn));
  const auto range = static_cast<size_t>(mx - mn) + 1;
  auto normalised = [&](uint64_t above) {
    return static_cast<T>(byRange(above * static_cast<uint64_t>(c.maxValue)));
  };
  // Every band value lies in mn .. mx: where the band has more samples than that range has
  // values, each value is normalised once into a table.
  std::vector<T> table;
  if (range <= n) {
    try {
      table.resize(range);
    } catch (const std::bad_alloc&) {
      table.clear();
    }
    for (size_t k = 0; k < table.size(); ++k) {
      table[k] = normalised(k);
    }
  }
  const auto low64 = static_cast<uint64_t>(mn);
  // The sum of the row means can pass 32 bits on deep images; 64 bits keeps it exact.
  uint64_t meanSum = 0;
  for (int32_t y = 0; y < h; ++y) {
    uint64_t rowSum = 0;
    T* row = band + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (!table.empty()) {
      const T* byValue = table.data();
      const auto lowest = static_cast<T>(mn);
      for (int32_t x = 0; x < w; ++x) {
        const T v = byValue[static_cast<T>(row[x] - lowest)];
        row[x] = v;
        rowSum += v;
      }
    } else {
      for (int32_t x = 0; x < w; ++x) {
        const T v = normalised(static_cast<uint64_t>(row[x]) - low64);
        row[x] = v;
        rowSum += v;
      }
    }
    meanSum += rowSum * 128u / static_cast<uint64_t>(w);
  }
  const auto mean128 = static_cast<uint32_t>(meanSum / static_cast<uint64_t>(h));
  uint64_t squares = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t d = 128 * static_cast<int64_t>(band[i]) - static_cast<int64_t>(mean128);
    squares += static_cast<uint64_t>(d * d);
  }
  WindowAbout(mean128, squares, w, h, level, c, low, high);
}

// The window [low, high] about the mean (x 128) of a normalised band from its squared deviations
// (x 128^2).
void WindowAbout(uint32_t mean128, uint64_t squares, int32_t w, int32_t h, int32_t level,
                 const LevelContext& c, uint32_t& low, uint32_t& high)
{
  const auto std128 = static_cast<uint32_t>(
      std::sqrt(static_cast<double>(squares) / (static_cast<double>(w) * static_cast<double>(h))));
  const uint32_t half = (std128 * static_cast<uint32_t>(c.parameters->windowScale[level - 1])) >> 7;
  const auto m = static_cast<uint32_t>(c.maxValue);
  low = (mean128 - half) >> 7;
  high = (mean128 + half) >> 7;
  if (low > m) {
    low = 0;
  }
  if (high > m) {
    high = m;
  }
}

// The detail of every band value as an integer added to the wide Gaussian, when that gives the
// double sum's truncation. A detail d = s x gain / 100 (s the smoothed curve, 0 .. maxValue) is
// the rounded quotient of an exact integer product P = s x gain below 2^40: it is exact when 100
// divides P, else its fraction lies within 2^-13 of P's, in [0.01, 0.99]. Added to a wide sample
// w below 2^32, the double sum below 2^35 is then either the exact integer w + d or again off an
// integer by at least 0.0099, so truncating it gives w plus d truncated, as long as d is not
// negative (the sum then not either). Otherwise (negative gains, very deep samples) false.
bool WholeDetail(const double* detail, size_t entries, int32_t maxValue, int32_t gain,
                 uint32_t* whole)
{
  if (gain < 0 || gain > (1 << 20) || maxValue > (1 << 20)) {
    return false;
  }
  for (size_t v = 0; v < entries; ++v) {
    if (!(detail[v] >= 0.0)) {
      return false;
    }
    whole[v] = static_cast<uint32_t>(static_cast<int64_t>(detail[v]));
  }
  return true;
}

// Where the top level's sums go when they are not kept as a plane: each row of the source's
// place is taken twice, the first time for the range of that place in the result, the second to
// be rescaled into the destination and counted.
template <class T>
class TopRows
{
public:
  virtual ~TopRows() = default;
  // Row `row` of the padded result, taken in the pass given (0 or 1); only the samples of the
  // source's place are read.
  virtual void Take(int32_t pass, int32_t row, const T* values) = 0;
  // Between the two passes; false stops the level.
  virtual bool Between() = 0;
  // The source's place in the padded result: its first row and column, rows and columns.
  virtual void Place(int32_t& row, int32_t& column, int32_t& rows, int32_t& columns) const = 0;
};

// The gained detail of every normalised band value for a level's window, in the same double
// arithmetic as per sample, and when exact (integral) as integers.
bool LevelDetail(const LevelContext& c, int32_t level, uint32_t low, uint32_t high, bool& integral)
{
  int32_t* curve = c.tables->Curve();
  double* detail = c.tables->Detail();
  FillLevelCurve(curve, c.maxValue, low, high, c.parameters->exponent[level - 1]);
  auto* smoothed = reinterpret_cast<int32_t*>(c.histogram->GetCountPointer(0, 0));
  const auto entries = static_cast<uint32_t>(c.maxValue) + 1;
  if (smoothed == nullptr || !RunningMean(curve, smoothed, entries, nullptr, 100, 0)) {
    return false;
  }
  // Where WholeDetail would take the integers, they are the quotients s x gain / 100 of the
  // exact products: the double quotient of one (below 2^51) lies within 2^-8 of it, and a
  // quotient that is not whole is at least 0.01 from the integers, so truncation gives the
  // integer quotient; without a negative entry no double is made.
  const int32_t percent = c.parameters->bandGain[level - 1];
  if (percent >= 0 && percent <= (1 << 20) && c.maxValue <= (1 << 20)) {
    uint32_t* whole = c.tables->Whole();
    bool negative = false;
    for (uint32_t v = 0; v < entries; ++v) {
      negative = negative || smoothed[v] < 0;
      whole[v] = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(smoothed[v])) *
                                       static_cast<uint64_t>(percent) / 100u);
    }
    if (!negative) {
      integral = true;
      return true;
    }
  }
  const double gain = static_cast<double>(c.parameters->bandGain[level - 1]);
  for (uint32_t v = 0; v < entries; ++v) {
    detail[v] = static_cast<double>(smoothed[v]) * gain / 100.0;
  }
  integral = WholeDetail(detail, entries, c.maxValue, c.parameters->bandGain[level - 1],
                         c.tables->Whole());
  return true;
}

// out[k] = floor(k x m / d) for k in [0, count), d > 0, stepping the quotient and its remainder
// from one k to the next instead of dividing each: the same integers. Every quotient must fit Out
// (k <= d with m within Out does).
template <class Out>
void StepQuotients(Out* out, size_t count, uint64_t m, uint64_t d)
{
  const uint64_t whole = m / d;
  const uint64_t part = m % d;
  uint64_t q = 0;
  uint64_t r = 0;
  for (size_t k = 0; k < count; ++k) {
    out[k] = static_cast<Out>(q);
    q += whole;
    r += part;
    if (r >= d) {
      r -= d;
      ++q;
    }
  }
}

// The sum of one row's normalised band values (narrow + lift - wide, through the table); the sum
// of their squares is added to squares.
template <class X>
uint64_t TabledRow(const X* a, const X* b, int32_t w, uint32_t lift, const uint32_t* table,
                   uint64_t& squares)
{
  uint64_t sum = 0;
  uint64_t square = 0;
  for (int32_t i = 0; i < w; ++i) {
    const uint32_t v = table[static_cast<uint32_t>(a[i]) + lift - static_cast<uint32_t>(b[i])];
    sum += v;
    square += static_cast<uint64_t>(v) * static_cast<uint64_t>(v);
  }
  squares += square;
  return sum;
}

// The same without a table, each value normalised on its own.
template <class X, class Normalised>
uint64_t NormalisedRow(const X* a, const X* b, int32_t w, uint32_t lift, Normalised&& normalised,
                       uint64_t& squares)
{
  uint64_t sum = 0;
  uint64_t square = 0;
  for (int32_t i = 0; i < w; ++i) {
    const uint32_t v = normalised(static_cast<uint32_t>(a[i]) + lift - static_cast<uint32_t>(b[i]));
    sum += v;
    square += static_cast<uint64_t>(v) * static_cast<uint64_t>(v);
  }
  squares += square;
  return sum;
}

// One level whose inputs are 16-bit and sums 32-bit, from its two Gaussians kept apart: the
// narrow one replaces the input x, and the band, the narrow one + maxValue - the wide one, is
// never stored. It is normalised through a table of its values (or one by one where the level
// has fewer samples than the band has values), the mean taken row by row as over a stored band
// and the squared deviations summed over a histogram of the normalised values (integer sums, in
// any order the same), and the level's sums made from the same normalisation.
template <class X, class T, class CoarseRow>
bool LevelFromPair(X* x, T* y, TopRows<T>* top, int32_t w, int32_t h, int32_t level,
                   const LevelContext& c, const SplitRows& wide, X* work, CoarseRow&& coarseRow)
{
  static_assert(std::is_same_v<X, uint16_t>);
  const auto inputRowBytes = static_cast<int32_t>(static_cast<size_t>(w) * sizeof(X));
  int32_t mn = 0;
  int32_t mx = 0;
  if (!GaussianPair(x, x, wide, work, w, h, inputRowBytes, inputRowBytes, c.tapsA, c.countA,
                    c.divisorA, c.tapsB, c.countB, c.divisorB, c.maxValue, mn, mx, false)) {
    return false;
  }
  auto rowOf = [w](auto* plane, int32_t row) {
    return plane + static_cast<size_t>(row) * static_cast<size_t>(w);
  };
  // The level's sums row by row into y; at the top level only over the source's place, each
  // row's 32-bit sums kept in the two 16-bit rows it was made from (low halves in x, high in
  // wide), which no other row reads, and taken from there again for the rescale.
  static_assert(sizeof(T) == 2 * sizeof(X));
  std::vector<T> topRow;
  if (top != nullptr && !Resize(topRow, static_cast<size_t>(w))) {
    return false;
  }
  auto makeRows = [&](auto&& make) {
    if (top == nullptr) {
      for (int32_t row = 0; row < h; ++row) {
        make(row, rowOf(y, row), 0, w);
      }
      return true;
    }
    int32_t firstRow = 0;
    int32_t first = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    top->Place(firstRow, first, rows, columns);
    const int32_t end = first + columns;
    T* values = topRow.data();
    for (int32_t row = firstRow; row < firstRow + rows; ++row) {
      make(row, values, first, end);
      top->Take(0, row, values);
      X* low = rowOf(x, row);
      X* high = wide.Row(row);
      for (int32_t i = first; i < end; ++i) {
        low[i] = static_cast<X>(values[i]);
        high[i] = static_cast<X>(values[i] >> (8 * sizeof(X)));
      }
    }
    if (!top->Between()) {
      return false;
    }
    for (int32_t row = firstRow; row < firstRow + rows; ++row) {
      const X* low = rowOf(static_cast<const X*>(x), row);
      const X* high = wide.Row(row);
      for (int32_t i = first; i < end; ++i) {
        values[i] =
            static_cast<T>(static_cast<T>(high[i]) << (8 * sizeof(X))) | static_cast<T>(low[i]);
      }
      top->Take(1, row, values);
    }
    return true;
  };
  if (mx == mn) {
    // A flat band carries no detail: the level keeps its wide Gaussian.
    return makeRows([&](int32_t row, T* out, int32_t first, int32_t end) {
      const X* wr = wide.Row(row);
      const T* cr = coarseRow(row);
      for (int32_t i = first; i < end; ++i) {
        out[i] = cr != nullptr ? static_cast<T>(wr[i] + cr[i]) : static_cast<T>(wr[i]);
      }
    });
  }
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  const auto range = static_cast<size_t>(mx - mn) + 1;
  const QuotientBy<uint64_t> byRange(static_cast<uint64_t>(mx - mn));
  auto normalised = [&](uint32_t above) {
    return static_cast<uint32_t>(
        byRange(static_cast<uint64_t>(above) * static_cast<uint64_t>(c.maxValue)));
  };
  // The normalisation of every band value in a table where the level has at least as many
  // samples as the band has values.
  const bool tabled = range <= n && c.tables->ReserveBand(range);
  uint32_t* table = c.tables->Table();
  if (tabled) {
    StepQuotients(table, range, static_cast<uint64_t>(c.maxValue), static_cast<uint64_t>(mx - mn));
  }
  // The band value less mn: narrow + maxValue - wide - mn, never negative.
  const auto lift = static_cast<uint32_t>(c.maxValue) - static_cast<uint32_t>(mn);
  // The squared deviations (128 v - mean128)^2 summed over the samples, which 64 bits hold
  // modulo 2^64, are 128^2 (sum of v^2) - 2 x 128 x mean128 (sum of v) + n x mean128^2 in the
  // same wrapping arithmetic: the sums of the values and of their squares are taken with the
  // mean, row by row.
  uint64_t meanSum = 0;
  uint64_t valueSum = 0;
  uint64_t valueSquares = 0;
  for (int32_t row = 0; row < h; ++row) {
    const X* a = rowOf(static_cast<const X*>(x), row);
    const X* b = wide.Row(row);
    const uint64_t rowSum = !tabled ? NormalisedRow(a, b, w, lift, normalised, valueSquares)
                                    : TabledRow(a, b, w, lift, table, valueSquares);
    valueSum += rowSum;
    meanSum += rowSum * 128u / static_cast<uint64_t>(w);
  }
  const auto mean128 = static_cast<uint32_t>(meanSum / static_cast<uint64_t>(h));
  const auto m = static_cast<uint64_t>(mean128);
  const uint64_t squares = 16384u * valueSquares - 256u * m * valueSum + n * m * m;
  uint32_t low = 0;
  uint32_t high = 0;
  WindowAbout(mean128, squares, w, h, level, c, low, high);
  bool integral = false;
  if (!LevelDetail(c, level, low, high, integral)) {
    return false;
  }
  const double* detail = c.tables->Detail();
  const uint32_t* whole = c.tables->Whole();
  // The detail of each band value less mn, where the table holds its normalisation.
  uint32_t* wholeOf = c.tables->WholeOf();
  double* detailOf = c.tables->DetailOf();
  if (tabled) {
    for (size_t k = 0; k < range; ++k) {
      if (integral) {
        wholeOf[k] = whole[table[k]];
      } else {
        detailOf[k] = detail[table[k]];
      }
    }
  }
  return makeRows([&](int32_t row, T* out, int32_t first, int32_t end) {
    const X* a = rowOf(static_cast<const X*>(x), row);
    const X* b = wide.Row(row);
    const T* cr = coarseRow(row);
    if (integral && tabled) {
      // Integer sums, wrapping in 32 bits as T's do; the common case, its loops without tests.
      const uint32_t* byBand = wholeOf;
      if (cr != nullptr) {
        for (int32_t i = first; i < end; ++i) {
          const uint32_t k = static_cast<uint32_t>(a[i]) + lift - static_cast<uint32_t>(b[i]);
          out[i] = static_cast<T>(static_cast<uint32_t>(b[i]) + byBand[k] +
                                  static_cast<uint32_t>(cr[i]));
        }
      } else {
        for (int32_t i = first; i < end; ++i) {
          const uint32_t k = static_cast<uint32_t>(a[i]) + lift - static_cast<uint32_t>(b[i]);
          out[i] = static_cast<T>(static_cast<uint32_t>(b[i]) + byBand[k]);
        }
      }
      return;
    }
    for (int32_t i = first; i < end; ++i) {
      const uint32_t k = static_cast<uint32_t>(a[i]) + lift - static_cast<uint32_t>(b[i]);
      if (integral) {
        // Integer sums, wrapping in 32 bits as T's do.
        const uint32_t add = !tabled ? whole[normalised(k)] : wholeOf[k];
        out[i] = static_cast<T>(static_cast<uint32_t>(b[i]) + add +
                                (cr != nullptr ? static_cast<uint32_t>(cr[i]) : 0u));
      } else {
        const double add = !tabled ? detail[normalised(k)] : detailOf[k];
        const double v = static_cast<double>(b[i]) + add;
        out[i] = cr != nullptr ? static_cast<T>(static_cast<T>(static_cast<int64_t>(v)) + cr[i])
                               : static_cast<T>(static_cast<int64_t>(v));
      }
    }
  });
}

// log2 of a power-of-two factor up to 1024, else -1: the factors whose expansion is the integer
// form below.
int32_t FactorShift(int32_t factor)
{
  for (int32_t s = 0; s <= 10; ++s) {
    if (factor == (1 << s)) {
      return s;
    }
  }
  return -1;
}

// The bilinear expansion of the coarser result by a power-of-two factor e made one row at a time
// as the level's sums need it, instead of a whole plane: row `row` of BilinearExpand's output for
// an output of whole cells. With the weights written as integers over e^2, a sample is
// ((e - c) V[n] + c V[n + 1] + e^2 / 2) >> 2 log2(e), V[n] = (e - r) s(m, n) + r s(m + 1, n)
// blending the two source rows (r = 0 above the first and below the last), and the margin
// columns (V + e / 2) >> log2(e).
template <class T>
class ExpandedRows
{
public:
  ExpandedRows(int32_t e, int32_t shift, const T* src, int32_t g, int32_t k)
      : e_(e), shift_(shift), src_(src), g_(g), k_(k)
  {
  }

  bool Reserve()
  {
    // Where e^2 (largest source sample + 1) stays below 2^32 every blend and weighted sum does,
    // and 32-bit ones give the 64-bit ones' values.
    const size_t count = static_cast<size_t>(g_) * static_cast<size_t>(k_);
    const T largest = count == 0 ? T{0} : *std::max_element(src_, src_ + count);
    const auto area = static_cast<uint64_t>(e_) * static_cast<uint64_t>(e_);
    narrow_ = area * (static_cast<uint64_t>(largest) + 1) <= std::numeric_limits<uint32_t>::max();
    return (narrow_ ? Resize(blend32_, static_cast<size_t>(g_))
                    : Resize(blend_, static_cast<size_t>(g_))) &&
           Resize(row_, static_cast<size_t>(g_) * static_cast<size_t>(e_));
  }

  const T* Row(int32_t row)
  {
    if (!narrow_) {
      return RowAs(row, blend_);
    }
    return WideVectors() ? RowWide(row) : RowAs(row, blend32_);
  }

private:
  // The 32-bit blends compiled for AVX2, whose 32-bit multiply the generic target lacks.
  __attribute__((target("avx2"), flatten)) const T* RowWide(int32_t row)
  {
    return RowAs(row, blend32_);
  }

  template <class B>
  const T* RowAs(int32_t row, std::vector<B>& blends)
  {
    const int32_t e = e_;
    const int32_t f = e / 2;
    int32_t m = 0;
    int32_t r = 0;
    if (row >= f + (k_ - 1) * e) {
      m = k_ - 1;
    } else if (row >= f) {
      m = (row - f) / e;
      r = (row - f) % e;
    }
    const size_t g = static_cast<size_t>(g_);
    const T* upper = src_ + static_cast<size_t>(m) * g;
    const auto ue = static_cast<B>(e);
    B* blend = blends.data();
    if (r == 0) {
      for (size_t n = 0; n < g; ++n) {
        blend[n] = ue * static_cast<B>(upper[n]);
      }
    } else {
      const T* lower = upper + g;
      const auto ur = static_cast<B>(r);
      for (size_t n = 0; n < g; ++n) {
        blend[n] = (ue - ur) * static_cast<B>(upper[n]) + ur * static_cast<B>(lower[n]);
      }
    }
    T* out = row_.data();
    const B halfE = ue >> 1;
    const B halfArea = (ue * ue) >> 1;
    const int32_t areaShift = 2 * shift_;
    const T left = static_cast<T>((blend[0] + halfE) >> shift_);
    for (int32_t col = 0; col < f; ++col) {
      out[col] = left;
    }
    if (e == 2) {
      for (size_t n = 0; n + 1 < g; ++n) {
        out[1 + 2 * n] = static_cast<T>((2 * blend[n] + halfArea) >> 2);
        out[2 + 2 * n] = static_cast<T>((blend[n] + blend[n + 1] + halfArea) >> 2);
      }
    } else {
      for (int32_t c = 0; c < e; ++c) {
        const auto uc = static_cast<B>(c);
        T* column = out + f + c;
        for (size_t n = 0; n + 1 < g; ++n) {
          column[n * static_cast<size_t>(e)] =
              static_cast<T>(((ue - uc) * blend[n] + uc * blend[n + 1] + halfArea) >> areaShift);
        }
      }
    }
    const T right = static_cast<T>((blend[g - 1] + halfE) >> shift_);
    for (size_t col = static_cast<size_t>(f) + (g - 1) * static_cast<size_t>(e);
         col < g * static_cast<size_t>(e); ++col) {
      out[col] = right;
    }
    return out;
  }

  int32_t e_;
  int32_t shift_;
  const T* src_;
  int32_t g_;
  int32_t k_;
  bool narrow_ = false;
  std::vector<uint64_t> blend_;
  std::vector<uint32_t> blend32_;
  std::vector<T> row_;
};

// Scratch planes of every level, taken once for the top level's size and not cleared (every
// sample is written before it is read). A level's coarse plane (taken only for factors that are
// not powers of two; the others expand row by row) is made after the deeper levels have finished
// and is used before the level ends, as are its wide Gaussian plane and the rows
// the Gaussians filter along the row (workRows of them at most), so one of each serves every
// level; only the reduced planes (a quarter, a sixteenth, ... of the top level) are held across
// the deeper levels and each level has its own (the inputs among them, where apart from the
// sums, in the part of the wide block the deeper levels leave). The inputs and their Gaussians are
// of type X, the sums of the levels of type T; where the two differ, each level's reduced input and
// its result are apart, else the result replaces the input.
template <class X, class T>
struct LevelScratch
{
  static constexpr bool kApart = !std::is_same_v<X, T>;
  ScratchBuffer coarseBlock;
  ScratchBuffer wideBlock;
  ScratchBuffer workBlock;
  ScratchBuffer reducedBlock;
  ScratchBuffer reducedSumsBlock;
  T* coarse = nullptr;
  X* wide = nullptr;
  X* work = nullptr;
  X* reduced = nullptr;
  T* reducedSums = nullptr;
  // Where inputs and sums are apart, the top level's wide Gaussian keeps its first topRows rows
  // at topWide, in the spare memory past the coarser level's sums, and the others in the wide
  // block (whose first row is then row topRows).
  X* topWide = nullptr;
  int32_t topRows = 0;

  // spare (spareBytes of it, may be null) is memory nobody reads or writes until the levels
  // are done: the reduced planes of the sums go there where they fit. rowsAt(at) tells how many
  // of the top level's rows of rowSamples samples may be kept from byte at of the spare on.
  template <class RowsAt>
  bool Reserve(size_t n, size_t workSamples, int32_t factor, void* spare, size_t spareBytes,
               size_t rowSamples, RowsAt&& rowsAt)
  {
    // Every reduced plane is at most a quarter of the one above: a third of the top level.
    const size_t reducedCount = n / 3 + 1;
    const bool coarsePlane = FactorShift(factor) < 0;
    const bool sumsInSpare = spare != nullptr && spareBytes >= reducedCount * sizeof(T) &&
                             reinterpret_cast<uintptr_t>(spare) % alignof(T) == 0;
    const bool reducedInSpare = !kApart && sumsInSpare;
    // Where inputs and sums are apart, the reduced inputs are spent before the top level makes
    // its wide Gaussian, and a deeper level's wide plane, at most a quarter of the top level's
    // (factor 2 and more), takes only the start of that block: the inputs go after it.
    const size_t deeperWide =
        factor >= 2 ? n / (static_cast<size_t>(factor) * static_cast<size_t>(factor)) : n;
    const size_t reducedAt = (deeperWide + 64) / 32 * 32;
    const bool reducedInWide = kApart && reducedAt + reducedCount <= n;
    // Once the deeper levels are done only the next level's sums, the first deeperWide of them,
    // are read from the spare: the top level's first wide rows take the rest.
    size_t topSamples = 0;
    if (kApart && spare != nullptr && rowSamples > 0) {
      const size_t at = ((sumsInSpare ? deeperWide * sizeof(T) : 0) + 63) / 64 * 64;
      if (at < spareBytes) {
        topRows = rowsAt(at);
        topWide = reinterpret_cast<X*>(static_cast<uint8_t*>(spare) + at);
        topSamples = static_cast<size_t>(topRows) * rowSamples;
      }
    }
    // The wide block holds the top level's other rows, a deeper level's wide plane and the
    // reduced inputs after it: only the first wideCount samples are touched. It is taken at the
    // whole plane's size all the same, so that a process equalising images of one size asks the
    // allocator for the same blocks whether the destination takes rows or not (blocks of other
    // sizes move the C library's threshold between mapped and heap blocks, and then every image
    // of that size is mapped and faulted in afresh); the pages past wideCount are never touched.
    const size_t wideCount =
        std::max({n - topSamples, deeperWide, reducedInWide ? reducedAt + reducedCount : 0});
    if ((coarsePlane && !coarseBlock.Reserve(n * sizeof(T))) ||
        !wideBlock.Reserve(std::max(n, wideCount) * sizeof(X)) ||
        !workBlock.Reserve(workSamples * sizeof(X)) ||
        (!reducedInSpare && !reducedInWide && !reducedBlock.Reserve(reducedCount * sizeof(X))) ||
        (kApart && !sumsInSpare && !reducedSumsBlock.Reserve(reducedCount * sizeof(T)))) {
      return false;
    }
    coarse = coarsePlane ? coarseBlock.As<T>() : nullptr;
    wide = wideBlock.As<X>();
    work = workBlock.As<X>();
    if (reducedInWide) {
      reduced = wide + reducedAt;
    } else {
      reduced = reducedInSpare ? static_cast<X*>(spare) : reducedBlock.As<X>();
    }
    if constexpr (kApart) {
      reducedSums = sumsInSpare ? static_cast<T*>(spare) : reducedSumsBlock.As<T>();
    } else {
      reducedSums = reduced;
    }
    return true;
  }
};

// One level: input x and output y are packed planes of w x h samples; y may be x. The band is
// built in y: x is read for the last time before the band's first sample is written.
// `reduced` and `reducedSums` are the parts of the scratch's reduced planes free for this level
// and the deeper ones. With `top` (inputs and sums apart only) the sums go there, not to y.
template <class X, class T>
bool EqualiseLevel(X* x, T* y, TopRows<T>* top, int32_t w, int32_t h, int32_t level,
                   const LevelContext& c, LevelScratch<X, T>& scratch, X* reduced, T* reducedSums)
{
  const auto rowBytes = static_cast<int32_t>(static_cast<size_t>(w) * sizeof(T));
  const auto inputRowBytes = static_cast<int32_t>(static_cast<size_t>(w) * sizeof(X));
  const bool deeper = level < c.levelCount;
  // The coarser levels' result expanded to this level: row by row as the sums are made for a
  // power-of-two factor, else into the scratch's coarse plane.
  std::unique_ptr<ExpandedRows<T>> expanded;
  if (deeper) {
    const int32_t sw = w / c.factor;
    const int32_t sh = h / c.factor;
    X* small = reduced;
    T* smallSums = reducedSums;
    const size_t smallCount = static_cast<size_t>(sw) * static_cast<size_t>(sh);
    const auto smallBytes = static_cast<int32_t>(static_cast<size_t>(sw) * sizeof(X));
    const auto smallSumBytes = static_cast<int32_t>(static_cast<size_t>(sw) * sizeof(T));
    if (!BlockMeanReduce(w, h, x, small, inputRowBytes, smallBytes, c.factor) ||
        !EqualiseLevel<X, T>(small, smallSums, nullptr, sw, sh, level + 1, c, scratch,
                             small + smallCount, smallSums + smallCount)) {
      return false;
    }
    if (scratch.coarse == nullptr) {
      try {
        expanded =
            std::make_unique<ExpandedRows<T>>(c.factor, FactorShift(c.factor), smallSums, sw, sh);
      } catch (const std::bad_alloc&) {
        return false;
      }
      if (!expanded->Reserve()) {
        return false;
      }
    } else if (!BilinearExpand(c.factor, smallSums, scratch.coarse, nullptr, w, h, smallSumBytes,
                               rowBytes, 0)) {
      return false;
    }
  }
  auto coarseRow = [&](int32_t row) -> const T* {
    if (!deeper) {
      return nullptr;
    }
    if (expanded != nullptr) {
      return expanded->Row(row);
    }
    return scratch.coarse + static_cast<size_t>(row) * static_cast<size_t>(w);
  };
  auto rowOf = [w](auto* plane, int32_t row) {
    return plane + static_cast<size_t>(row) * static_cast<size_t>(w);
  };
  if constexpr (LevelScratch<X, T>::kApart) {
    // The top level's wide rows where the scratch put them, a deeper level's in the wide block.
    const SplitRows wide =
        level == 1 && scratch.topWide != nullptr
            ? SplitRows{scratch.topWide, scratch.wide, scratch.topRows, inputRowBytes}
            : SplitRows{scratch.wide, nullptr, h, inputRowBytes};
    return LevelFromPair(x, y, top, w, h, level, c, wide, scratch.work, coarseRow);
  }
  X* wide = scratch.wide;
  T* band = y;
  int32_t mn = 0;
  int32_t mx = 0;
  bool handled = false;
  if constexpr (std::is_same_v<X, T>) {
    if (!SingleTapDifference(x, band, wide, scratch.work, w, h, c.tapsA, c.countA, c.divisorA,
                             c.tapsB, c.countB, c.divisorB, c.maxValue, mn, mx, handled)) {
      return false;
    }
  }
  if (!handled && !DifferenceOfGaussians(x, band, wide, scratch.work, w, h, inputRowBytes, rowBytes,
                                         inputRowBytes, c.tapsA, c.countA, c.divisorA, c.tapsB,
                                         c.countB, c.divisorB, c.maxValue, mn, mx, false)) {
    return false;
  }
  if (mx != mn) {
    uint32_t low = 0;
    uint32_t high = 0;
    BandWindow(band, w, h, mn, mx, level, c, low, high);
    bool integral = false;
    if (!LevelDetail(c, level, low, high, integral)) {
      return false;
    }
    const double* add = c.tables->Detail();
    const uint32_t* addWhole = c.tables->Whole();
    for (int32_t row = 0; row < h; ++row) {
      T* b = rowOf(band, row);
      const X* wr = rowOf(static_cast<const X*>(wide), row);
      const T* cr = coarseRow(row);
      if (integral) {
        // Integer sums, wrapping in 32 bits as T's do (T is at most 32 bits).
        if (cr != nullptr) {
          for (int32_t i = 0; i < w; ++i) {
            b[i] = static_cast<T>(static_cast<uint32_t>(wr[i]) + addWhole[b[i]] +
                                  static_cast<uint32_t>(cr[i]));
          }
        } else {
          for (int32_t i = 0; i < w; ++i) {
            b[i] = static_cast<T>(static_cast<uint32_t>(wr[i]) + addWhole[b[i]]);
          }
        }
      } else if (cr != nullptr) {
        for (int32_t i = 0; i < w; ++i) {
          const double v = static_cast<double>(wr[i]) + add[b[i]];
          b[i] = static_cast<T>(static_cast<T>(static_cast<int64_t>(v)) + cr[i]);
        }
      } else {
        for (int32_t i = 0; i < w; ++i) {
          const double v = static_cast<double>(wr[i]) + add[b[i]];
          b[i] = static_cast<T>(static_cast<int64_t>(v));
        }
      }
    }
  } else {
    // A flat band carries no detail: the level keeps its wide Gaussian. Its values are not
    // normalised and must not index the curve.
    for (int32_t row = 0; row < h; ++row) {
      T* b = rowOf(band, row);
      const X* wr = rowOf(static_cast<const X*>(wide), row);
      const T* cr = coarseRow(row);
      for (int32_t i = 0; i < w; ++i) {
        b[i] = cr != nullptr ? static_cast<T>(wr[i] + cr[i]) : static_cast<T>(wr[i]);
      }
    }
  }
  return true;
}

// The source's place in the top level's result, rescaled from its range into the destination
// and counted inside the border.
template <class Narrow, class T>
class RescaledRows final : public TopRows<T>
{
public:
  RescaledRows(Narrow* dst, int32_t dstStride, int32_t w, int32_t h, Margins m, int32_t maxValue,
               int32_t border, VXHistogram* histogram)
      : dst_(dst), dstStride_(dstStride), w_(w), h_(h), m_(m), maxValue_(maxValue), border_(border),
        histogram_(histogram)
  {
  }

  void Take(int32_t pass, int32_t row, const T* values) override
  {
    const int32_t at = row - m_.top;
    if (at < 0 || at >= h_) {
      return;
    }
    const T* from = values + m_.left;
    if (pass == 0) {
      FoldRange(from, w_, lo_, hi_);
      return;
    }
    Narrow* line = RowOf(dst_, at, dstStride_);
    if (rescaled_ != nullptr) {
      const Narrow* byValue = rescaled_;
      const T low = lo_;
      for (int32_t col = 0; col < w_; ++col) {
        line[col] = byValue[from[col] - low];
      }
    } else {
      const auto low = static_cast<uint64_t>(lo_);
      for (int32_t col = 0; col < w_; ++col) {
        line[col] = Rescaled(static_cast<uint64_t>(from[col]) - low);
      }
    }
    if (at >= border_ && at < h_ - border_) {
      const int32_t end = std::min(w_, w_ - border_);
      for (int32_t col = std::max(border_, 0); col < end; ++col) {
        ++counts_[line[col]];
      }
    }
  }

  void Place(int32_t& row, int32_t& column, int32_t& rows, int32_t& columns) const override
  {
    row = m_.top;
    column = m_.left;
    rows = h_;
    columns = w_;
  }

  bool Between() override
  {
    const uint64_t low = lo_;
    byRange_.emplace((hi_ == lo_) ? 1u : static_cast<uint64_t>(hi_) - low);
    // The rescale through a table of the range's values where it is much smaller than the
    // image (every value in the range, hi_ - lo_ included, has its entry).
    const uint64_t values = static_cast<uint64_t>(hi_) - low + 1u;
    if (values <= kTableLimit &&
        values * 4u <= static_cast<uint64_t>(w_) * static_cast<uint64_t>(h_)) {
      if (!rescaledBlock_.Reserve(static_cast<size_t>(values) * sizeof(Narrow))) {
        return false;
      }
      rescaled_ = rescaledBlock_.As<Narrow>();
      // Every value above lo_ is at most hi_ - lo_, whose quotient is maxValue.
      StepQuotients(rescaled_, static_cast<size_t>(values), static_cast<uint64_t>(maxValue_),
                    byRange_->Divisor());
    }
    if (!histogram_->ClearChannel(0)) {
      return false;
    }
    counts_ = histogram_->GetCountPointer(0, 0);
    return counts_ != nullptr;
  }

private:
  static constexpr uint64_t kTableLimit = uint64_t{1} << 20;

  // A value above lo_ rescaled from the range into 0..maxValue.
  Narrow Rescaled(uint64_t above) const
  {
    return static_cast<Narrow>(
        static_cast<T>((*byRange_)(above * static_cast<uint64_t>(maxValue_))));
  }

  Narrow* dst_;
  int32_t dstStride_;
  int32_t w_;
  int32_t h_;
  Margins m_;
  int32_t maxValue_;
  int32_t border_;
  VXHistogram* histogram_;
  T lo_ = std::numeric_limits<T>::max();
  T hi_ = 0;
  std::optional<QuotientBy<uint64_t>> byRange_;
  ScratchBuffer rescaledBlock_;
  Narrow* rescaled_ = nullptr;
  uint32_t* counts_ = nullptr;
};

// The equalisation of a plane of Narrow samples worked in T, which holds the sums of the levels
// (16 bits for 8-bit and 12-bit samples, 32 bits for deeper ones), the inputs of the levels and
// their Gaussians in X (T, or 16 bits for 16-bit samples worked in 32). The source is widened as
// it is padded and the result narrowed as it is rescaled into the destination: after the rescale
// every sample is at most maxValue, which Narrow holds.
template <class Narrow, class T, class X = T>
bool Plane(const Narrow* src, Narrow* dst, int32_t w, int32_t h, int32_t srcStride,
           int32_t dstStride, int32_t maxValue, VXHistogram* histogram,
           const EqualisationParameters& p, const SourceMap* map = nullptr)
{
  if (src == nullptr || dst == nullptr || histogram == nullptr || p.bandGain == nullptr ||
      p.windowScale == nullptr || p.exponent == nullptr || w <= 0 || h <= 0 || p.levelCount < 1 ||
      p.factor < 1 || p.narrowTaps <= 0 || p.wideTaps <= 0 || maxValue <= 0 ||
      histogram->Channels() < 1 || histogram->Bins() < static_cast<uint32_t>(maxValue) + 1) {
    return false;
  }
  const double d = std::pow(static_cast<double>(p.factor), static_cast<double>(p.levelCount));
  if (d > static_cast<double>(w) || d > static_cast<double>(h)) {
    return false;
  }
  const auto blocks = static_cast<int32_t>(d);
  const int32_t paddedW = (w + blocks - 1) / blocks * blocks;
  const int32_t paddedH = (h + blocks - 1) / blocks * blocks;
  const size_t n = static_cast<size_t>(paddedW) * static_cast<size_t>(paddedH);
  // The padded input and the result; every sample is written before it is read.
  // Where inputs and sums are apart the top level's sums are rescaled row by row as they are
  // made, and no plane of them is kept.
  constexpr bool kRowByRow = LevelScratch<X, T>::kApart;
  ScratchBuffer xBlock;
  ScratchBuffer yBlock;
  if (!xBlock.Reserve(n * sizeof(X)) || (!kRowByRow && !yBlock.Reserve(n * sizeof(T)))) {
    return false;
  }
  X* x = xBlock.As<X>();
  T* y = kRowByRow ? nullptr : yBlock.As<T>();
  std::vector<int32_t> taps;
  if (!Resize(taps, static_cast<size_t>(p.narrowTaps) + static_cast<size_t>(p.wideTaps))) {
    return false;
  }
  PadMirror(src, srcStride, w, h, x, paddedW, paddedH, map);
  LevelContext c;
  c.maxValue = maxValue;
  c.levelCount = p.levelCount;
  c.factor = p.factor;
  c.histogram = histogram;
  c.tapsA = taps.data();
  c.countA = p.narrowTaps;
  c.divisorA = MakeGaussianTaps(p.narrowSpread, taps.data(), p.narrowTaps);
  c.tapsB = taps.data() + p.narrowTaps;
  c.countB = p.wideTaps;
  c.divisorB = MakeGaussianTaps(p.wideSpread, taps.data() + p.narrowTaps, p.wideTaps);
  c.parameters = &p;
  LevelTables tables;
  if (!tables.Reserve(maxValue)) {
    return false;
  }
  c.tables = &tables;
  LevelScratch<X, T> scratch;
  const Margins m = MarginsOf(w, h, paddedW, paddedH);
  RescaledRows<Narrow, T> top(dst, dstStride, w, h, m, maxValue, p.border, histogram);
  // The rows filtered along the row: a ring of each Gaussian's rows where the two are made in
  // one sweep.
  const auto workRows =
      static_cast<size_t>(std::min(p.narrowTaps, paddedH) + std::min(p.wideTaps, paddedH));
  // The destination is written only as the top level's result is rescaled into it, after the
  // coarser levels' sums were last read, and the source is read only as it is padded: where the
  // destination is the source or lies apart from it, its plane holds those sums meanwhile.
  const auto dstBytes = static_cast<size_t>(h) * static_cast<size_t>(dstStride);
  const auto srcBytes = static_cast<size_t>(h) * static_cast<size_t>(srcStride);
  const auto* dstStart = reinterpret_cast<const uint8_t*>(dst);
  const auto* srcStart = reinterpret_cast<const uint8_t*>(src);
  const bool dstFree = dstStride >= static_cast<int32_t>(static_cast<size_t>(w) * sizeof(Narrow)) &&
                       srcStride > 0 &&
                       ((dstStart == srcStart && dstStride == srcStride) ||
                        dstStart + dstBytes <= srcStart || srcStart + srcBytes <= dstStart);
  // The rescale writes the source's place in the result row by row into the destination, after
  // the top level's wide row of the same row was read and before the next one is: a wide row kept
  // in the destination's plane must lie past every place row written before it is read.
  const size_t wideRowBytes = static_cast<size_t>(paddedW) * sizeof(X);
  auto rowsAt = [&](size_t at) {
    auto rows = static_cast<int32_t>(
        std::min(static_cast<size_t>(paddedH), (dstBytes - at) / wideRowBytes));
    for (int32_t r = m.top; r < m.top + h && r + 1 < rows; ++r) {
      const size_t written = static_cast<size_t>(r - m.top) * static_cast<size_t>(dstStride) +
                             static_cast<size_t>(w) * sizeof(Narrow);
      if (written > at + static_cast<size_t>(r + 1) * wideRowBytes) {
        rows = r + 1;
      }
    }
    return rows;
  };
  if (c.divisorA == 0 || c.divisorB == 0 ||
      !scratch.Reserve(n, workRows * static_cast<size_t>(paddedW), p.factor,
                       dstFree ? static_cast<void*>(dst) : nullptr, dstFree ? dstBytes : 0,
                       kRowByRow ? static_cast<size_t>(paddedW) : 0, rowsAt) ||
      !EqualiseLevel<X, T>(x, y, kRowByRow ? &top : nullptr, paddedW, paddedH, 1, c, scratch,
                           scratch.reduced, scratch.reducedSums)) {
    return false;
  }
  if constexpr (kRowByRow) {
    return true;
  }
  // The range of the source's place in the result, then that place rescaled into the
  // destination and counted.
  auto resultRow = [&](int32_t row) {
    return y + static_cast<size_t>(m.top + row) * static_cast<size_t>(paddedW) +
           static_cast<size_t>(m.left);
  };
  T lo = std::numeric_limits<T>::max();
  T hi = 0;
  for (int32_t row = 0; row < h; ++row) {
    FoldRange(resultRow(row), w, lo, hi);
  }
  const uint64_t low = lo;
  const QuotientBy<uint64_t> byRange((hi == lo) ? 1u : static_cast<uint64_t>(hi) - low);
  if (!histogram->ClearChannel(0)) {
    return false;
  }
  uint32_t* counts = histogram->GetCountPointer(0, 0);
  for (int32_t row = 0; row < h; ++row) {
    const T* from = resultRow(row);
    Narrow* line = RowOf(dst, row, dstStride);
    for (int32_t col = 0; col < w; ++col) {
      line[col] = static_cast<Narrow>(static_cast<T>(
          byRange((static_cast<uint64_t>(from[col]) - low) * static_cast<uint64_t>(maxValue))));
    }
    if (row >= p.border && row < h - p.border) {
      const int32_t end = std::min(w, w - p.border);
      for (int32_t col = std::max(p.border, 0); col < end; ++col) {
        ++counts[line[col]];
      }
    }
  }
  return true;
}

bool DriverArguments(const VXBuffer2D* source, BufferTools* tools, const VXBuffer2D* destination,
                     const VXHistogram* histogram, uint32_t channel)
{
  return tools != nullptr && source != nullptr && destination != nullptr && histogram != nullptr &&
         histogram->Channels() > 0 && channel < source->GetChannels() &&
         source->GetPlanePtr(channel) != nullptr && destination->GetPlanePtr(channel) != nullptr &&
         source->GetWidth() == destination->GetWidth() &&
         source->GetHeight() == destination->GetHeight() &&
         source->GetChannels() == destination->GetChannels() &&
         source->GetContainerBits() == destination->GetContainerBits();
}

// Whether the levels of a 16-bit plane may keep their inputs in 16 bits: every input (the source
// and its block means) and every Gaussian of them is then at most the source's largest sample,
// and the difference of Gaussians worked in 32-bit sums gives the 64-bit ones' values when that
// sample is at most maxValue (the offset) and neither Gaussian's sums can pass 32 bits.
bool NarrowInputs(const VXBuffer2D& source, uint32_t channel, int32_t maxValue,
                  const EqualisationParameters& p, const SourceMap* map)
{
  if (maxValue <= 0 || maxValue > 65535) {
    return false;
  }
  std::vector<int32_t> taps;
  if (!Resize(taps, static_cast<size_t>(std::max(p.narrowTaps, p.wideTaps)))) {
    return false;
  }
  for (const auto& [spread, count] :
       {std::pair{p.narrowSpread, p.narrowTaps}, std::pair{p.wideSpread, p.wideTaps}}) {
    const uint32_t divisor = MakeGaussianTaps(spread, taps.data(), count);
    if (static_cast<uint64_t>(divisor) * static_cast<uint64_t>(maxValue) >
        std::numeric_limits<uint32_t>::max()) {
      return false;
    }
  }
  if (map != nullptr && map->bounded) {
    return true;
  }
  uint16_t largest = 0;
  for (int32_t row = 0; row < source.GetHeight(); ++row) {
    const uint16_t* samples =
        RowOf(source.GetPlaneAs<const uint16_t>(channel), row, source.GetStride());
    if (map != nullptr) {
      for (int32_t x = 0; x < source.GetWidth(); ++x) {
        largest = std::max(largest, map->entries[std::min(samples[x], map->last)]);
      }
    } else {
      largest = std::max(largest, *std::max_element(samples, samples + source.GetWidth()));
    }
  }
  return largest <= maxValue;
}

bool Dispatch(const VXBuffer2D* source, VXBuffer2D* destination, VXHistogram* histogram,
              uint32_t channel, const EqualisationParameters& p, const SourceMap* map = nullptr)
{
  const int32_t maxValue = source->GetMaxValue(true);
  switch (source->GetContainerBits()) {
  case 8:
    // The sums of the levels are held in 16 bits, never in 8; 8-bit sources are not mapped.
    return map == nullptr &&
           Plane<uint8_t, uint16_t>(source->GetPlaneAs<const uint8_t>(channel),
                                    destination->GetPlaneAs<uint8_t>(channel), source->GetWidth(),
                                    source->GetHeight(), source->GetStride(),
                                    destination->GetStride(), maxValue, histogram, p);
  case 16:
    if (source->GetBits() <= 12) {
      return Plane<uint16_t, uint16_t>(source->GetPlaneAs<const uint16_t>(channel),
                                       destination->GetPlaneAs<uint16_t>(channel),
                                       source->GetWidth(), source->GetHeight(), source->GetStride(),
                                       destination->GetStride(), maxValue, histogram, p, map);
    }
    // Deeper samples are worked in 32 bits, their inputs kept in 16 where the 32-bit sums of
    // the Gaussians cannot wrap.
    if (NarrowInputs(*source, channel, maxValue, p, map)) {
      return Plane<uint16_t, uint32_t, uint16_t>(
          source->GetPlaneAs<const uint16_t>(channel), destination->GetPlaneAs<uint16_t>(channel),
          source->GetWidth(), source->GetHeight(), source->GetStride(), destination->GetStride(),
          maxValue, histogram, p, map);
    }
    return Plane<uint16_t, uint32_t>(source->GetPlaneAs<const uint16_t>(channel),
                                     destination->GetPlaneAs<uint16_t>(channel), source->GetWidth(),
                                     source->GetHeight(), source->GetStride(),
                                     destination->GetStride(), maxValue, histogram, p, map);
  default:
    return false;
  }
}

} // namespace

namespace velor::processing {

bool EqualisePlane(const uint16_t* src, uint16_t* dst, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride, int32_t maxValue, VXHistogram* histogram,
                   const EqualisationParameters& parameters)
{
  return Plane<uint16_t, uint16_t>(src, dst, width, height, srcStride, dstStride, maxValue,
                                   histogram, parameters);
}

bool EqualisePlane(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride, int32_t maxValue, VXHistogram* histogram,
                   const EqualisationParameters& parameters)
{
  return Plane<uint32_t, uint32_t>(src, dst, width, height, srcStride, dstStride, maxValue,
                                   histogram, parameters);
}

void FillLevelCurve(int32_t* table, int32_t maxValue, uint32_t low, uint32_t high, double exponent)
{
  if (table == nullptr || maxValue < 0) {
    return;
  }
  const auto m = static_cast<uint32_t>(maxValue);
  high = std::min(high, m);
  low = std::min(low, high);
  const auto half = static_cast<int32_t>((high - low) * 50u / 100u);
  const auto span = static_cast<int32_t>(high - low);
  const int64_t mm = maxValue;
  // x^1 is x exactly, which pow gives too: the linear curves skip it.
  auto power = [exponent](double x) { return exponent == 1.0 ? x : std::pow(x, exponent); };
  for (uint32_t v = 0; v < low; ++v) {
    table[v] = 0;
  }
  for (int32_t i = 0; i < half; ++i) {
    const auto a = static_cast<int64_t>(
        power(static_cast<double>(half - i) / static_cast<double>(half)) * 1024.0);
    table[low + static_cast<uint32_t>(i)] = static_cast<int32_t>((1024 - a) * mm / 2048);
  }
  for (int32_t i = 0; half + i <= span; ++i) {
    // A window of one value is a step through the middle.
    const int64_t a =
        (span == half)
            ? 0
            : static_cast<int64_t>(
                  power(static_cast<double>(i) / static_cast<double>(span - half)) * 1024.0);
    table[low + static_cast<uint32_t>(half + i)] = static_cast<int32_t>((1024 + a) * mm / 2048);
  }
  for (uint32_t v = high + 1; v <= m; ++v) {
    table[v] = maxValue;
  }
}

bool EqualiseCeph(const VXBuffer2D* source, BufferTools* tools, VXBuffer2D* destination,
                  VXHistogram* histogram, int32_t levelCount, int32_t windowScale, int32_t bandGain,
                  int32_t factor, int32_t narrowTaps, uint32_t narrowSpread, int32_t border,
                  uint32_t channel, const SourceMap* map)
{
  if (!DriverArguments(source, tools, destination, histogram, channel) || factor == 0 ||
      narrowTaps == 0 || levelCount < 1) {
    return false;
  }
  std::vector<int32_t> gains;
  std::vector<int32_t> scales;
  std::vector<double> exponents;
  const auto count = static_cast<size_t>(levelCount);
  if (!Resize(gains, count) || !Resize(scales, count) || !Resize(exponents, count)) {
    return false;
  }
  for (int32_t i = 0; i < levelCount; ++i) {
    gains[static_cast<size_t>(i)] = static_cast<int32_t>(
        bandGain * (1.0 - static_cast<double>(i) / static_cast<double>(levelCount)));
    scales[static_cast<size_t>(i)] = windowScale;
    exponents[static_cast<size_t>(i)] = 1.0;
  }
  EqualisationParameters p;
  p.levelCount = levelCount;
  p.factor = factor;
  p.narrowTaps = narrowTaps;
  p.narrowSpread = narrowSpread;
  p.wideTaps = 2 * factor * (narrowTaps - 1) + 1;
  p.wideSpread = 2u * static_cast<uint32_t>(factor) * narrowSpread;
  p.border = border;
  p.bandGain = gains.data();
  p.windowScale = scales.data();
  p.exponent = exponents.data();
  return Dispatch(source, destination, histogram, channel, p, map);
}

bool EqualisePano(const VXBuffer2D* source, BufferTools* tools, VXBuffer2D* destination,
                  VXHistogram* histogram, int32_t levelCount, int32_t factor, int32_t narrowTaps,
                  int32_t wideTaps, uint32_t narrowSpread, uint32_t wideSpread, int32_t border,
                  const int32_t* bandGain, const int32_t* windowScale, uint32_t channel)
{
  if (!DriverArguments(source, tools, destination, histogram, channel) || factor == 0 ||
      narrowTaps == 0 || wideTaps == 0 || bandGain == nullptr || windowScale == nullptr ||
      levelCount < 1) {
    return false;
  }
  std::vector<double> exponents;
  if (!Resize(exponents, static_cast<size_t>(levelCount))) {
    return false;
  }
  std::fill(exponents.begin(), exponents.end(), 1.0);
  EqualisationParameters p;
  p.levelCount = levelCount;
  p.factor = factor;
  p.narrowTaps = narrowTaps;
  p.narrowSpread = narrowSpread;
  p.wideTaps = wideTaps;
  p.wideSpread = wideSpread;
  p.border = border;
  p.bandGain = bandGain;
  p.windowScale = windowScale;
  p.exponent = exponents.data();
  return Dispatch(source, destination, histogram, channel, p);
}

bool EqualisePanoStep(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                      int32_t levelCount, int32_t factor, int32_t narrowTaps, int32_t wideTaps,
                      uint32_t narrowSpread, uint32_t wideSpread, int32_t border,
                      const int32_t* bandGain, const int32_t* windowScale, uint32_t channel)
{
  if (source == nullptr) {
    return false;
  }
  VXHistogram histogram;
  if (!histogram.CreateForBuffer(*source)) {
    return false;
  }
  return EqualisePano(source, tools, destination, &histogram, levelCount, factor, narrowTaps,
                      wideTaps, narrowSpread, wideSpread, border, bandGain, windowScale, channel);
}

} // namespace velor::processing
