#include "foundations/processing/filters/EnhancementKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/QuotientBy.h"
#include "foundations/processing/filters/VectorWidth.h"
#include "foundations/processing/framework/ScratchBuffer.h"

using namespace velor::processing;

namespace {

template <class T>
T* RowAt(T* plane, ptrdiff_t offsetBytes)
{
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) + offsetBytes);
}

template <class T>
T* RowOf(T* plane, int32_t row, int32_t stride)
{
  return RowAt(plane, static_cast<ptrdiff_t>(row) * stride);
}

template <class T>
bool CopyRows(T* dst, const T* src, int32_t width, int32_t height, int32_t srcStride,
              int32_t dstStride)
{
  if (dst == nullptr || src == nullptr || width <= 0 || height <= 0) {
    return false;
  }
  for (int32_t y = 0; y < height; ++y) {
    std::memmove(RowOf(dst, y, dstStride), RowOf(src, y, srcStride),
                 static_cast<size_t>(width) * sizeof(T));
  }
  return true;
}

// Position p of a row of n samples, reflected about the ends with the end sample repeated; the
// index wraps for kernels longer than the row.
inline int32_t Reflect(int32_t p, int32_t n)
{
  if (p < 0) {
    return (-1 - p) % n;
  }
  if (p >= n) {
    return n - 1 - (p - n) % n;
  }
  return p;
}

// Accumulator of the weighted sums: 32 bits for 8- and 16-bit samples (wrapping as the unsigned
// form does); 64 bits for 32-bit samples, whose deep images reach about 8.6e9 (a full-scale
// 16-bit sample times a divisor near 65535) and would wrap in 32 bits.
template <class T>
using AccumulatorOf = std::conditional_t<sizeof(T) == 4, uint64_t, uint32_t>;

// The weighted sum at position i.
template <class T>
AccumulatorOf<T> Accumulate(const T* row, int32_t n, int32_t i, const int32_t* taps, int32_t count,
                            uint32_t start)
{
  using Acc = AccumulatorOf<T>;
  const int32_t h = count / 2;
  Acc acc = start;
  if (i - h >= 0 && i + count - 1 - h < n) {
    const T* s = row + (i - h);
    for (int32_t t = 0; t < count; ++t) {
      acc += static_cast<Acc>(static_cast<uint32_t>(taps[t])) * static_cast<Acc>(s[t]);
    }
    return acc;
  }
  for (int32_t t = 0; t < count; ++t) {
    acc += static_cast<Acc>(static_cast<uint32_t>(taps[t])) *
           static_cast<Acc>(row[Reflect(i + t - h, n)]);
  }
  return acc;
}

inline uint32_t RoundingStart(uint32_t divisor, bool nearest)
{
  return nearest ? divisor / 2 + (divisor & 1u) : 0u;
}

template <class T>
void RowsTransposed(const T* src, T* dst, int32_t rowLength, int32_t rows, int32_t srcStride,
                    int32_t rowSkip, int32_t sampleSkip, const int32_t* taps, int32_t count,
                    uint32_t divisor, bool nearest)
{
  if (src == nullptr || dst == nullptr || taps == nullptr || count <= 0 || divisor == 0 ||
      rowLength <= 0) {
    return;
  }
  const uint32_t start = RoundingStart(divisor, nearest);
  const QuotientBy<AccumulatorOf<T>> quotient(divisor);
  for (int32_t r = 0; r < rows; ++r) {
    const T* row = RowOf(src, r, srcStride);
    T* out = RowAt(dst, static_cast<ptrdiff_t>(r) * rowSkip);
    for (int32_t i = 0; i < rowLength; ++i) {
      *RowAt(out, static_cast<ptrdiff_t>(i) * sampleSkip) =
          static_cast<T>(quotient(Accumulate(row, rowLength, i, taps, count, start)));
    }
  }
}

template <class T>
void RowsTransposedMinus(const T* src, T* dst, int32_t rowLength, int32_t rows, int32_t srcStride,
                         int32_t rowSkip, int32_t sampleSkip, const T* other, int32_t otherRowSkip,
                         int32_t otherSampleSkip, const int32_t* taps, int32_t count,
                         uint32_t divisor, int32_t offset, int32_t& minOut, int32_t& maxOut,
                         bool nearest)
{
  maxOut = 0;
  minOut = static_cast<int32_t>(2u * static_cast<uint32_t>(offset));
  if (src == nullptr || dst == nullptr || other == nullptr || taps == nullptr || count <= 0 ||
      divisor == 0 || rowLength <= 0) {
    return;
  }
  using Acc = AccumulatorOf<T>;
  const uint32_t start = RoundingStart(divisor, nearest);
  const Acc lift = static_cast<Acc>(divisor) * static_cast<Acc>(static_cast<uint32_t>(offset));
  const QuotientBy<Acc> quotient(divisor);
  for (int32_t r = 0; r < rows; ++r) {
    const T* row = RowOf(src, r, srcStride);
    T* out = RowAt(dst, static_cast<ptrdiff_t>(r) * rowSkip);
    const T* sub = RowAt(other, static_cast<ptrdiff_t>(r) * otherRowSkip);
    for (int32_t i = 0; i < rowLength; ++i) {
      const Acc minus = static_cast<Acc>(divisor) *
                        static_cast<Acc>(*RowAt(sub, static_cast<ptrdiff_t>(i) * otherSampleSkip));
      const Acc acc = Accumulate(row, rowLength, i, taps, count, start) + lift - minus;
      const T value = static_cast<T>(quotient(acc));
      *RowAt(out, static_cast<ptrdiff_t>(i) * sampleSkip) = value;
      const auto v = static_cast<int32_t>(value);
      maxOut = std::max(maxOut, v);
      minOut = std::min(minOut, v);
    }
  }
}

// Whether the taps read the same backwards, as Gaussian taps do: the two samples under a pair of
// equal taps are then added before the one multiplication. In the wrapping unsigned sums
// tap x (a + b) is tap x a + tap x b, so the sums are those of the taps one by one.
bool Symmetric(const int32_t* taps, int32_t count)
{
  for (int32_t t = 0; t < count / 2; ++t) {
    if (taps[t] != taps[count - 1 - t]) {
      return false;
    }
  }
  return true;
}

// Adds tap x (a[i] + b[i]) (b may be null: tap x a[i]) to sums[i] for i in [first, end). With
// 64-bit sums of 32-bit samples the two products are taken apart, each a 32 x 32-bit multiply,
// which vectorises where a 64-bit one does not.
template <class T, class Acc>
void AddTapped(Acc* sums, const T* a, const T* b, uint32_t tap, int32_t first, int32_t end)
{
  const auto t = static_cast<Acc>(tap);
  if (b == nullptr) {
    for (int32_t i = first; i < end; ++i) {
      sums[i] += t * static_cast<Acc>(a[i]);
    }
  } else if constexpr (sizeof(Acc) > sizeof(uint32_t)) {
    for (int32_t i = first; i < end; ++i) {
      sums[i] += t * static_cast<Acc>(a[i]) + t * static_cast<Acc>(b[i]);
    }
  } else {
    for (int32_t i = first; i < end; ++i) {
      sums[i] += t * (static_cast<Acc>(a[i]) + static_cast<Acc>(b[i]));
    }
  }
}

// True when the processor runs the 512-bit integer instructions the tap pairs use.
bool WiderVectors()
{
  static const bool wider =
      __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  return wider;
}

// The taps of a 16-bit pass taken two at a time by the processor's 16-bit multiply-add: each
// 32-bit lane gets t0 x a0 + t1 x a1 of signed 16-bit operands, so the samples are lifted to
// signed ones by taking 32768 off each (x ^ 0x8000) and the sums start 32768 x the taps' total
// higher. Every product stays below 2^30 in size and each pair below 2^31 while no tap passes
// 32767, and unsigned sums wrap alike in any order: the sums are those of the taps one by one.
class PairedTaps
{
public:
  // Taps outside 0 .. 32767, or a processor without AVX2, leave the pairs unusable.
  bool Prepare(const int32_t* taps, int32_t count, uint32_t start)
  {
    usable_ = false;
    if (!WideVectors() || taps == nullptr || count <= 0) {
      return false;
    }
    uint32_t total = 0;
    for (int32_t t = 0; t < count; ++t) {
      if (taps[t] < 0 || taps[t] > 32767) {
        return false;
      }
      total += static_cast<uint32_t>(taps[t]);
    }
    try {
      pairs_.assign(static_cast<size_t>((count + 1) / 2), 0);
      rows_.assign(static_cast<size_t>(count), nullptr);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (int32_t t = 0; t < count; ++t) {
      pairs_[static_cast<size_t>(t / 2)] |= static_cast<uint32_t>(taps[t]) << (16 * (t % 2));
    }
    taps_ = taps;
    count_ = count;
    start_ = start;
    base_ = start + 32768u * total;
    usable_ = true;
    return true;
  }

  bool Usable() const { return usable_; }
  // The sample rows under the taps, one per tap, set before each Sum.
  const uint16_t** Rows() { return rows_.data(); }

  // sums[i] = start + the sum of taps[t] x Rows()[t][i], for i in [first, end).
  void Sum(uint32_t* sums, int32_t first, int32_t end) const
  {
    if (WiderVectors()) {
      first = SumVectors32(rows_.data(), pairs_.data(), count_, base_, sums, first, end);
    }
    first = SumVectors(rows_.data(), pairs_.data(), count_, base_, sums, first, end);
    for (int32_t i = first; i < end; ++i) {
      uint32_t acc = start_;
      for (int32_t t = 0; t < count_; ++t) {
        acc += static_cast<uint32_t>(taps_[t]) * rows_[static_cast<size_t>(t)][i];
      }
      sums[i] = acc;
    }
  }

  // Sixteen sums at a time from first; returns where the whole sixteens end.
  __attribute__((target("avx2"))) static int32_t SumVectors(const uint16_t* const* rows,
                                                            const uint32_t* pairs, int32_t count,
                                                            uint32_t base, uint32_t* sums,
                                                            int32_t first, int32_t end)
  {
    const __m256i lift = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i start = _mm256_set1_epi32(static_cast<int32_t>(base));
    int32_t i = first;
    for (; i + 16 <= end; i += 16) {
      // Lanes 0-3 and 8-11 in low, 4-7 and 12-15 in high, as the interleaving leaves them.
      __m256i low = start;
      __m256i high = start;
      int32_t t = 0;
      for (; t + 1 < count; t += 2) {
        const __m256i a = _mm256_xor_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + i)), lift);
        const __m256i b = _mm256_xor_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t + 1] + i)), lift);
        const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(pairs[t / 2]));
        low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), k));
        high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), k));
      }
      if (t < count) {
        // The last tap of an odd count, paired with a zero.
        const __m256i a = _mm256_xor_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + i)), lift);
        const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(pairs[t / 2]));
        low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, zero), k));
        high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, zero), k));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i),
                          _mm256_permute2x128_si256(low, high, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i + 8),
                          _mm256_permute2x128_si256(low, high, 0x31));
    }
    return i;
  }

  // The same thirty-two sums at a time with the 512-bit multiply-add; returns where the whole
  // thirty-twos end.
  __attribute__((target("avx512f,avx512bw"), noinline)) static int32_t
  SumVectors32(const uint16_t* const* rows, const uint32_t* pairs, int32_t count, uint32_t base,
               uint32_t* sums, int32_t first, int32_t end)
  {
    const __m512i lift = _mm512_set1_epi16(static_cast<int16_t>(0x8000));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i start = _mm512_set1_epi32(static_cast<int32_t>(base));
    // The unpacking works within 128-bit lanes, as in the 256-bit form: low holds sums 0-3,
    // 8-11, 16-19 and 24-27, high the others, and these pick them back in order.
    const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    int32_t i = first;
    for (; i + 32 <= end; i += 32) {
      __m512i low = start;
      __m512i high = start;
      int32_t t = 0;
      for (; t + 1 < count; t += 2) {
        const __m512i a = _mm512_xor_si512(_mm512_loadu_si512(rows[t] + i), lift);
        const __m512i b = _mm512_xor_si512(_mm512_loadu_si512(rows[t + 1] + i), lift);
        const __m512i k = _mm512_set1_epi32(static_cast<int32_t>(pairs[t / 2]));
        low = _mm512_add_epi32(low, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), k));
        high = _mm512_add_epi32(high, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), k));
      }
      if (t < count) {
        const __m512i a = _mm512_xor_si512(_mm512_loadu_si512(rows[t] + i), lift);
        const __m512i k = _mm512_set1_epi32(static_cast<int32_t>(pairs[t / 2]));
        low = _mm512_add_epi32(low, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, zero), k));
        high = _mm512_add_epi32(high, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, zero), k));
      }
      _mm512_storeu_si512(sums + i, _mm512_permutex2var_epi64(low, firstHalf, high));
      _mm512_storeu_si512(sums + i + 16, _mm512_permutex2var_epi64(low, secondHalf, high));
    }
    return i;
  }

private:
  bool usable_ = false;
  std::vector<uint32_t> pairs_;
  std::vector<const uint16_t*> rows_;
  const int32_t* taps_ = nullptr;
  int32_t count_ = 0;
  uint32_t start_ = 0;
  uint32_t base_ = 0;
};

// floor(n / d) for 32-bit sums n and a divisor d of at least 2, eight at a time from first into
// 16-bit samples (their low 16 bits, as the cast keeps); returns where the whole eights end. In
// doubles (n + 0.5) x (1 / d) lies within 2^-20 / d of (n + 0.5) / d, whose distance from any
// integer is at least 0.5 / d, so truncating it gives the quotient exactly, below 2^31.
__attribute__((target("avx2"))) int32_t SixteenBitQuotients(const uint32_t* sums, uint16_t* out,
                                                            int32_t first, int32_t end,
                                                            uint32_t divisor)
{
  const __m256d inverse = _mm256_set1_pd(1.0 / static_cast<double>(divisor));
  // n ^ 2^31 read as signed is n - 2^31, which adding 2^31 + 0.5 undoes with the half added.
  const __m128i flip = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
  const __m256d lift = _mm256_set1_pd(2147483648.5);
  const __m128i low = _mm_set1_epi32(0xffff);
  int32_t i = first;
  for (; i + 8 <= end; i += 8) {
    const __m128i n0 =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)), flip);
    const __m128i n1 =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 4)), flip);
    const __m128i q0 =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(n0), lift), inverse));
    const __m128i q1 =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(n1), lift), inverse));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi32(_mm_and_si128(q0, low), _mm_and_si128(q1, low)));
  }
  return i;
}

// out[i] = sums[i] / the divisor for i in [first, end).
template <class T>
void StoreQuotients(const AccumulatorOf<T>* sums, T* out, int32_t first, int32_t end,
                    const QuotientBy<AccumulatorOf<T>>& quotient)
{
  int32_t i = first;
  if constexpr (std::is_same_v<T, uint16_t> && std::is_same_v<AccumulatorOf<T>, uint32_t>) {
    if (WideVectors() && quotient.Divisor() >= 2) {
      i = SixteenBitQuotients(sums, out, first, end, quotient.Divisor());
    }
  }
  for (; i < end; ++i) {
    out[i] = static_cast<T>(quotient(sums[i]));
  }
}

// One row filtered along itself into out: the weighted sums (rounding start included) divided by
// the divisor. The positions whose taps all fall inside the row are summed tap by tap over the
// whole run, which the compiler vectorises; the few at the ends reflect as Accumulate does.
template <class T>
void FilterRow(const T* row, T* out, int32_t n, const int32_t* taps, int32_t count, uint32_t start,
               const QuotientBy<AccumulatorOf<T>>& quotient, AccumulatorOf<T>* sums,
               PairedTaps* pairs)
{
  using Acc = AccumulatorOf<T>;
  const int32_t h = count / 2;
  const int32_t first = std::min(h, n);
  const int32_t end = std::max(first, n - (count - 1 - h));
  for (int32_t i = 0; i < first; ++i) {
    out[i] = static_cast<T>(quotient(Accumulate(row, n, i, taps, count, start)));
  }
  bool summed = false;
  if constexpr (std::is_same_v<T, uint16_t>) {
    if (end > first && pairs != nullptr && pairs->Usable()) {
      const uint16_t** rows = pairs->Rows();
      for (int32_t t = 0; t < count; ++t) {
        rows[t] = row + (t - h);
      }
      pairs->Sum(sums, first, end);
      summed = true;
    }
  }
  if (end > first && !summed) {
    std::fill(sums + first, sums + end, static_cast<Acc>(start));
    const bool paired = Symmetric(taps, count);
    for (int32_t t = 0; t < count; ++t) {
      const auto tap = static_cast<uint32_t>(taps[t]);
      const int32_t mirror = count - 1 - t;
      if (!paired) {
        AddTapped<T, Acc>(sums, row + (t - h), nullptr, tap, first, end);
      } else if (t < mirror) {
        AddTapped<T, Acc>(sums, row + (t - h), row + (mirror - h), tap, first, end);
      } else if (t == mirror) {
        AddTapped<T, Acc>(sums, row + (t - h), nullptr, tap, first, end);
      }
    }
  }
  if (end > first) {
    StoreQuotients(sums, out, first, end, quotient);
  }
  for (int32_t i = end; i < n; ++i) {
    out[i] = static_cast<T>(quotient(Accumulate(row, n, i, taps, count, start)));
  }
}

// The rows of the source filtered along the row, made as the column pass first needs them and
// kept in a ring of min(count, height) rows of the work plane. Output row y reads rows
// Reflect(y + h - t) for every tap t: all lie within y - (count - 1 - h) .. y + h (reflections
// included), a span of count rows that only moves down, so row r can live in slot r mod the ring
// size and each row is filtered once. A row is filtered before any output row at or below it is
// written, so the source may be the destination.
template <class T>
class RowRing
{
public:
  using Acc = AccumulatorOf<T>;

  RowRing(const T* src, int32_t srcStride, T* work, int32_t width, int32_t height,
          const int32_t* taps, int32_t count, uint32_t divisor, bool nearest, Acc* sums,
          PairedTaps* pairs)
      : src_(src), srcStride_(srcStride), work_(work), width_(width), height_(height),
        slots_(std::min(count, height)), taps_(taps), count_(count),
        start_(RoundingStart(divisor, nearest)), quotient_(divisor), sums_(sums), pairs_(pairs)
  {
  }

  // Filters every row up to min(last, height - 1) not yet filtered.
  void FillTo(int32_t last)
  {
    for (const int32_t end = std::min(last, height_ - 1); next_ <= end; ++next_) {
      FilterRow(RowOf(src_, next_, srcStride_), Slot(next_), width_, taps_, count_, start_,
                quotient_, sums_, pairs_);
    }
  }

  const T* Row(int32_t r) const { return Slot(r); }

private:
  T* Slot(int32_t r) const
  {
    return work_ + static_cast<size_t>(r % slots_) * static_cast<size_t>(width_);
  }

  const T* src_;
  int32_t srcStride_;
  T* work_;
  int32_t width_;
  int32_t height_;
  int32_t slots_;
  const int32_t* taps_;
  int32_t count_;
  uint32_t start_;
  QuotientBy<Acc> quotient_;
  Acc* sums_;
  PairedTaps* pairs_;
  int32_t next_ = 0;
};

// The column pass over the row-filtered rows, a whole output row at a time: output row y sums
// rows y + h - t (reflected as along the rows) under tap t, h being count / 2. These are the sums
// the taps give down each column read bottom-up, sample by sample, which is how the pass was
// first written; integer sums do not depend on their order, so every output is the same. Each
// output row is handed to `store` with its sums (rounding start included).
// The column sums of the row-filtered rows, a whole output row at a time: output row y sums
// rows y + h - t (reflected as along the rows) under tap t, h being count / 2. These are the sums
// the taps give down each column read bottom-up, sample by sample, which is how the pass was
// first written; integer sums do not depend on their order, so every output is the same. The
// rows are taken in order, each with its sums (rounding start included).
template <class T>
class ColumnSums
{
public:
  using Acc = AccumulatorOf<T>;

  ColumnSums(const T* src, int32_t srcStride, T* work, int32_t width, int32_t height,
             const int32_t* taps, int32_t count, uint32_t divisor, bool nearest)
      : src_(src), srcStride_(srcStride), work_(work), width_(width), height_(height), taps_(taps),
        count_(count), divisor_(divisor), nearest_(nearest), start_(RoundingStart(divisor, nearest))
  {
  }

  bool Prepare()
  {
    try {
      sums_.resize(static_cast<size_t>(width_));
      rowSums_.resize(static_cast<size_t>(width_));
    } catch (const std::bad_alloc&) {
      return false;
    }
    if constexpr (std::is_same_v<T, uint16_t>) {
      pairs_.Prepare(taps_, count_, start_);
    }
    ring_.emplace(src_, srcStride_, work_, width_, height_, taps_, count_, divisor_, nearest_,
                  rowSums_.data(), &pairs_);
    return true;
  }

  // Filters the source along the rows up to row `last`; Sums does so itself as far as it must.
  void FillTo(int32_t last) { ring_->FillTo(last); }

  const Acc* Sums(int32_t y)
  {
    const int32_t h = count_ / 2;
    RowRing<T>& ring = *ring_;
    ring.FillTo(y + h);
    if constexpr (std::is_same_v<T, uint16_t>) {
      if (pairs_.Usable()) {
        const uint16_t** rows = pairs_.Rows();
        for (int32_t t = 0; t < count_; ++t) {
          rows[t] = ring.Row(Reflect(y + h - t, height_));
        }
        pairs_.Sum(sums_.data(), 0, width_);
        return sums_.data();
      }
    }
    const bool paired = Symmetric(taps_, count_);
    std::fill(sums_.begin(), sums_.end(), start_);
    // Columns in blocks whose sums stay in the first-level cache across the taps.
    constexpr int32_t kBlock = 1024;
    for (int32_t x0 = 0; x0 < width_; x0 += kBlock) {
      const int32_t x1 = std::min(width_, x0 + kBlock);
      for (int32_t t = 0; t < count_; ++t) {
        const auto tap = static_cast<uint32_t>(taps_[t]);
        const int32_t mirror = count_ - 1 - t;
        const T* row = ring.Row(Reflect(y + h - t, height_));
        if (!paired || t == mirror) {
          AddTapped<T, Acc>(sums_.data(), row, nullptr, tap, x0, x1);
        } else if (t < mirror) {
          AddTapped<T, Acc>(sums_.data(), row, ring.Row(Reflect(y + h - mirror, height_)), tap, x0,
                            x1);
        }
      }
    }
    return sums_.data();
  }

private:
  const T* src_;
  int32_t srcStride_;
  T* work_;
  int32_t width_;
  int32_t height_;
  const int32_t* taps_;
  int32_t count_;
  uint32_t divisor_;
  bool nearest_;
  Acc start_;
  std::vector<Acc> sums_;
  std::vector<Acc> rowSums_;
  PairedTaps pairs_;
  std::optional<RowRing<T>> ring_;
};

// The column pass over the row-filtered rows, each output row handed to `store` with its sums.
template <class T, class Store>
bool ColumnPass(const T* src, int32_t srcStride, T* work, int32_t width, int32_t height,
                const int32_t* taps, int32_t count, uint32_t divisor, bool nearest, Store store)
{
  ColumnSums<T> column(src, srcStride, work, width, height, taps, count, divisor, nearest);
  if (!column.Prepare()) {
    return false;
  }
  for (int32_t y = 0; y < height; ++y) {
    store(y, column.Sums(y));
  }
  return true;
}

template <class T>
bool SeparableBody(const T* src, T* dst, T* work, int32_t width, int32_t height,
                   const int32_t* taps, int32_t count, uint32_t divisor, int32_t srcStride,
                   int32_t dstStride, bool nearest)
{
  if (src == nullptr || dst == nullptr || work == nullptr || width <= 0 || height <= 0) {
    return false;
  }
  if (taps == nullptr || count <= 0 || divisor == 0) {
    return true; // nothing is written
  }
  const QuotientBy<AccumulatorOf<T>> quotient(divisor);
  return ColumnPass(src, srcStride, work, width, height, taps, count, divisor, nearest,
                    [&](int32_t y, const AccumulatorOf<T>* sums) {
                      StoreQuotients(sums, RowOf(dst, y, dstStride), 0, width, quotient);
                    });
}

// The same body compiled for AVX2, everything it calls inlined into it.
template <class T>
__attribute__((target("avx2"), flatten)) bool
SeparableWide(const T* src, T* dst, T* work, int32_t width, int32_t height, const int32_t* taps,
              int32_t count, uint32_t divisor, int32_t srcStride, int32_t dstStride, bool nearest)
{
  return SeparableBody(src, dst, work, width, height, taps, count, divisor, srcStride, dstStride,
                       nearest);
}

template <class T>
bool Separable(const T* src, T* dst, T* work, int32_t width, int32_t height, const int32_t* taps,
               int32_t count, uint32_t divisor, int32_t srcStride, int32_t dstStride, bool nearest)
{
  if (WideVectors()) {
    return SeparableWide(src, dst, work, width, height, taps, count, divisor, srcStride, dstStride,
                         nearest);
  }
  return SeparableBody(src, dst, work, width, height, taps, count, divisor, srcStride, dstStride,
                       nearest);
}

template <class T>
bool DifferenceBody(const T* src, T* dst, T* blurred, T* work, int32_t width, int32_t height,
                    int32_t srcStride, int32_t dstStride, int32_t blurredStride,
                    const int32_t* tapsA, int32_t countA, uint32_t divisorA, const int32_t* tapsB,
                    int32_t countB, uint32_t divisorB, int32_t offset, int32_t& minOut,
                    int32_t& maxOut, bool nearest)
{
  if (!SeparableBody(src, blurred, work, width, height, tapsB, countB, divisorB, srcStride,
                     blurredStride, nearest)) {
    return false;
  }
  maxOut = 0;
  minOut = static_cast<int32_t>(2u * static_cast<uint32_t>(offset));
  if (tapsA == nullptr || countA <= 0 || divisorA == 0) {
    return true; // nothing is written
  }
  using Acc = AccumulatorOf<T>;
  const Acc lift = static_cast<Acc>(divisorA) * static_cast<Acc>(static_cast<uint32_t>(offset));
  const QuotientBy<Acc> quotient(divisorA);
  int32_t lowest = minOut;
  int32_t highest = maxOut;
  const bool ok = ColumnPass(src, srcStride, work, width, height, tapsA, countA, divisorA, nearest,
                             [&](int32_t y, const Acc* sums) {
                               T* out = RowOf(dst, y, dstStride);
                               const T* sub = RowOf<const T>(blurred, y, blurredStride);
                               for (int32_t x = 0; x < width; ++x) {
                                 const Acc minus =
                                     static_cast<Acc>(divisorA) * static_cast<Acc>(sub[x]);
                                 const T value = static_cast<T>(quotient(sums[x] + lift - minus));
                                 out[x] = value;
                                 const auto v = static_cast<int32_t>(value);
                                 highest = std::max(highest, v);
                                 lowest = std::min(lowest, v);
                               }
                             });
  minOut = lowest;
  maxOut = highest;
  return ok;
}

template <class T>
__attribute__((target("avx2"), flatten)) bool
DifferenceWide(const T* src, T* dst, T* blurred, T* work, int32_t width, int32_t height,
               int32_t srcStride, int32_t dstStride, int32_t blurredStride, const int32_t* tapsA,
               int32_t countA, uint32_t divisorA, const int32_t* tapsB, int32_t countB,
               uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut, bool nearest)
{
  return DifferenceBody(src, dst, blurred, work, width, height, srcStride, dstStride, blurredStride,
                        tapsA, countA, divisorA, tapsB, countB, divisorB, offset, minOut, maxOut,
                        nearest);
}

template <class T>
bool Difference(const T* src, T* dst, T* blurred, T* work, int32_t width, int32_t height,
                int32_t srcStride, int32_t dstStride, int32_t blurredStride, const int32_t* tapsA,
                int32_t countA, uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut, bool nearest)
{
  if (WideVectors()) {
    return DifferenceWide(src, dst, blurred, work, width, height, srcStride, dstStride,
                          blurredStride, tapsA, countA, divisorA, tapsB, countB, divisorB, offset,
                          minOut, maxOut, nearest);
  }
  return DifferenceBody(src, dst, blurred, work, width, height, srcStride, dstStride, blurredStride,
                        tapsA, countA, divisorA, tapsB, countB, divisorB, offset, minOut, maxOut,
                        nearest);
}

// Both Gaussians of 16-bit samples in one sweep of the rows, from 32-bit sums: the wide one (B)
// into blurred, the narrow one (A) into dst, and the range of A + offset - B. Each takes its own
// ring of row-filtered rows in work (B's first, min(countB, height) rows, then min(countA,
// height) for A), so the source is read once, and B's row is still at hand when A's is stored.
// Output row y is written once both rings have filtered every source row up to y, so src may be
// dst. The samples are those of the two passes one after the other.
bool PairInOneSweep(const uint16_t* src, uint16_t* dst, const SplitRows& blurred, uint16_t* work,
                    int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                    const int32_t* tapsA, int32_t countA, uint32_t divisorA, const int32_t* tapsB,
                    int32_t countB, uint32_t divisorB, int32_t offset, int32_t& minOut,
                    int32_t& maxOut, bool nearest)
{
  uint16_t* workA =
      work + static_cast<size_t>(std::min(countB, height)) * static_cast<size_t>(width);
  ColumnSums<uint16_t> wide(src, srcStride, work, width, height, tapsB, countB, divisorB, nearest);
  ColumnSums<uint16_t> narrow(src, srcStride, workA, width, height, tapsA, countA, divisorA,
                              nearest);
  if (!wide.Prepare() || !narrow.Prepare()) {
    return false;
  }
  const QuotientBy<uint32_t> quotientA(divisorA);
  const QuotientBy<uint32_t> quotientB(divisorB);
  const auto lift = static_cast<uint32_t>(offset);
  // Where the narrow taps are not negative and sum to at most the divisor, every narrow quotient
  // is a 16-bit sample (a weighted mean of 16-bit samples, rounded up by less than a whole
  // divisor unless that is 1), which the 16-bit store keeps whole.
  uint64_t tapSum = 0;
  bool sixteenBit = !nearest || divisorA >= 2;
  for (int32_t t = 0; t < countA; ++t) {
    sixteenBit = sixteenBit && tapsA[t] >= 0;
    tapSum += static_cast<uint64_t>(static_cast<uint32_t>(tapsA[t]));
  }
  sixteenBit = sixteenBit && tapSum <= divisorA;
  int32_t lo = static_cast<int32_t>(2u * static_cast<uint32_t>(offset));
  int32_t hi = 0;
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* sub = blurred.Row(y);
    StoreQuotients(wide.Sums(y), sub, 0, width, quotientB);
    // Both rings must have read source row y before it is overwritten: each has filtered its
    // rows up to y + count / 2 for its sums already, and these make sure of it.
    narrow.FillTo(y);
    wide.FillTo(y);
    const uint32_t* sums = narrow.Sums(y);
    uint16_t* out = RowOf(dst, y, dstStride);
    if (sixteenBit) {
      // The row's quotients as the wide ones are stored, then the range from them.
      StoreQuotients(sums, out, 0, width, quotientA);
      for (int32_t x = 0; x < width; ++x) {
        const auto v = static_cast<int32_t>(static_cast<uint32_t>(out[x]) + lift - sub[x]);
        hi = std::max(hi, v);
        lo = std::min(lo, v);
      }
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t a = quotientA(sums[x]);
      const uint32_t value = a + lift - sub[x];
      out[x] = static_cast<uint16_t>(a);
      const auto v = static_cast<int32_t>(value);
      hi = std::max(hi, v);
      lo = std::min(lo, v);
    }
  }
  minOut = lo;
  maxOut = hi;
  return true;
}

// Two Gaussians of 16-bit samples from 32-bit sums: with a 32-bit dst the difference
// A + offset - B is stored (16-bit samples kept in 32 bits); with a 16-bit dst the two are kept
// apart, A into dst (src may be dst) and B into blurred. Either way the range of A + offset - B
// is returned. While divisor x largest sample + rounding start stays below 2^32 so does every
// weighted sum, and both Gaussians are those of 64-bit sums. The 64-bit form divides
// sumA + divisorA x (offset - blurB), whose quotient is blurA + offset - blurB exactly while
// that is not negative: blurB never exceeds the largest sample, so an offset at least the
// largest sample keeps it so, and the quotient is that of sumA alone plus offset - blurB.
template <class Out>
bool SixteenBitGaussiansBody(const uint16_t* src, Out* dst, uint16_t* blurred, uint16_t* work,
                             int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                             int32_t blurredStride, const int32_t* tapsA, int32_t countA,
                             uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                             uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
                             bool nearest)
{
  if constexpr (std::is_same_v<Out, uint16_t>) {
    if (src != nullptr && dst != nullptr && blurred != nullptr && work != nullptr && width > 0 &&
        height > 0 && tapsA != nullptr && countA > 0 && divisorA != 0 && tapsB != nullptr &&
        countB > 0 && divisorB != 0) {
      return PairInOneSweep(src, dst, SplitRows{blurred, nullptr, height, blurredStride}, work,
                            width, height, srcStride, dstStride, tapsA, countA, divisorA, tapsB,
                            countB, divisorB, offset, minOut, maxOut, nearest);
    }
  }
  if (!SeparableBody(src, blurred, work, width, height, tapsB, countB, divisorB, srcStride,
                     blurredStride, nearest)) {
    return false;
  }
  maxOut = 0;
  minOut = static_cast<int32_t>(2u * static_cast<uint32_t>(offset));
  if (tapsA == nullptr || countA <= 0 || divisorA == 0) {
    return true; // nothing is written
  }
  const QuotientBy<uint32_t> quotient(divisorA);
  const auto lift = static_cast<uint32_t>(offset);
  int32_t lowest = minOut;
  int32_t highest = maxOut;
  const bool ok = ColumnPass(src, srcStride, work, width, height, tapsA, countA, divisorA, nearest,
                             [&](int32_t y, const uint32_t* sums) {
                               Out* out = RowOf(dst, y, dstStride);
                               const uint16_t* sub =
                                   RowOf<const uint16_t>(blurred, y, blurredStride);
                               int32_t lo = lowest;
                               int32_t hi = highest;
                               for (int32_t x = 0; x < width; ++x) {
                                 const uint32_t a = quotient(sums[x]);
                                 const uint32_t value = a + lift - sub[x];
                                 if constexpr (std::is_same_v<Out, uint32_t>) {
                                   out[x] = value;
                                 } else {
                                   out[x] = static_cast<Out>(a);
                                 }
                                 const auto v = static_cast<int32_t>(value);
                                 hi = std::max(hi, v);
                                 lo = std::min(lo, v);
                               }
                               lowest = lo;
                               highest = hi;
                             });
  minOut = lowest;
  maxOut = highest;
  return ok;
}

// Whether the weighted sums of 16-bit samples no larger than offset (a 16-bit sample), rounding
// start included, stay in 32 bits for both divisors.
bool ThirtyTwoBitSums(uint32_t divisorA, uint32_t divisorB, int32_t offset, bool nearest)
{
  auto fits = [offset, nearest](uint32_t divisor) {
    return static_cast<uint64_t>(divisor) * static_cast<uint64_t>(offset) +
               RoundingStart(divisor, nearest) <=
           std::numeric_limits<uint32_t>::max();
  };
  return offset >= 0 && offset <= 65535 && fits(divisorA) && fits(divisorB);
}

__attribute__((target("avx2"), flatten)) bool
GaussianPairWide(const uint16_t* src, uint16_t* dst, uint16_t* blurred, uint16_t* work,
                 int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                 int32_t blurredStride, const int32_t* tapsA, int32_t countA, uint32_t divisorA,
                 const int32_t* tapsB, int32_t countB, uint32_t divisorB, int32_t offset,
                 int32_t& minOut, int32_t& maxOut, bool nearest)
{
  return SixteenBitGaussiansBody(src, dst, blurred, work, width, height, srcStride, dstStride,
                                 blurredStride, tapsA, countA, divisorA, tapsB, countB, divisorB,
                                 offset, minOut, maxOut, nearest);
}

__attribute__((target("avx2"), flatten)) bool
SplitPairWide(const uint16_t* src, uint16_t* dst, const SplitRows& blurred, uint16_t* work,
              int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
              const int32_t* tapsA, int32_t countA, uint32_t divisorA, const int32_t* tapsB,
              int32_t countB, uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
              bool nearest)
{
  return PairInOneSweep(src, dst, blurred, work, width, height, srcStride, dstStride, tapsA, countA,
                        divisorA, tapsB, countB, divisorB, offset, minOut, maxOut, nearest);
}

__attribute__((target("avx2"), flatten)) bool
DeepDifferenceWide(const uint16_t* src, uint32_t* dst, uint16_t* blurred, uint16_t* work,
                   int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                   int32_t blurredStride, const int32_t* tapsA, int32_t countA, uint32_t divisorA,
                   const int32_t* tapsB, int32_t countB, uint32_t divisorB, int32_t offset,
                   int32_t& minOut, int32_t& maxOut, bool nearest)
{
  return SixteenBitGaussiansBody(src, dst, blurred, work, width, height, srcStride, dstStride,
                                 blurredStride, tapsA, countA, divisorA, tapsB, countB, divisorB,
                                 offset, minOut, maxOut, nearest);
}

// minuend + offset - a smoothed row, clamped to [0, top], stored in place of the smoothing.
template <class T>
struct BlurDifference
{
  const T* minuend = nullptr;
  int32_t minuendStride = 0;
  int32_t offset = 0;
  int32_t top = 0;

  void Row(int32_t y, const T* smoothed, T* out, int32_t width) const
  {
    const T* m = RowOf(minuend, y, minuendStride);
    for (int32_t x = 0; x < width; ++x) {
      out[x] = static_cast<T>(std::clamp<int32_t>(m[x] + offset - smoothed[x], 0, top));
    }
  }
};

// The separable pass with each output row's quotients put through the difference as it is
// stored; row holds one row of quotients. src may be dst, as for SeparableBody.
template <class T>
bool SeparableDifferenceBody(const T* src, T* dst, T* work, T* row, int32_t width, int32_t height,
                             const int32_t* taps, int32_t count, uint32_t divisor,
                             int32_t srcStride, int32_t dstStride, const BlurDifference<T>& d)
{
  const QuotientBy<AccumulatorOf<T>> quotient(divisor);
  return ColumnPass(src, srcStride, work, width, height, taps, count, divisor, true,
                    [&](int32_t y, const AccumulatorOf<T>* sums) {
                      StoreQuotients(sums, row, 0, width, quotient);
                      d.Row(y, row, RowOf(dst, y, dstStride), width);
                    });
}

template <class T>
__attribute__((target("avx2"), flatten)) bool
SeparableDifferenceWide(const T* src, T* dst, T* work, T* row, int32_t width, int32_t height,
                        const int32_t* taps, int32_t count, uint32_t divisor, int32_t srcStride,
                        int32_t dstStride, const BlurDifference<T>& d)
{
  return SeparableDifferenceBody(src, dst, work, row, width, height, taps, count, divisor,
                                 srcStride, dstStride, d);
}

// The Gaussian smoothing of GaussianBlurPlane; with a difference, that difference of the smoothing
// is stored instead, row by row as the smoothing is made.
template <class T>
bool GaussianBlur(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
                  int32_t dstStride, int32_t maxValue, uint32_t spread,
                  const BlurDifference<T>* difference = nullptr)
{
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || maxValue <= 0) {
    return false;
  }
  const double reach = std::sqrt(-2.0 * std::log(0.5 / static_cast<double>(maxValue)));
  const double r = reach * static_cast<double>(spread) / 100.0;
  if (!(r < static_cast<double>(std::numeric_limits<int32_t>::max() / 2))) {
    return false;
  }
  const auto radius = static_cast<int32_t>(r);
  // The difference of the rows as they stand, where the smoothing leaves or makes them whole.
  auto differenceAfter = [&](bool done) {
    if (done && difference != nullptr) {
      for (int32_t y = 0; y < height; ++y) {
        T* row = RowOf(dst, y, dstStride);
        difference->Row(y, row, row, width);
      }
    }
    return done;
  };
  if (radius == 0) {
    return differenceAfter(CopyRows(dst, src, width, height, srcStride, dstStride));
  }
  const int32_t count = 2 * radius + 1;
  std::vector<int32_t> taps;
  std::vector<T> work;
  std::vector<T> row;
  try {
    taps.resize(static_cast<size_t>(count));
    // The filtered rows the column pass reads at once.
    work.resize(static_cast<size_t>(width) * static_cast<size_t>(std::min(count, height)));
    if (difference != nullptr) {
      row.resize(static_cast<size_t>(width));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint32_t divisor = MakeGaussianTaps(spread, taps.data(), count);
  if (difference == nullptr || divisor == 0) {
    return differenceAfter(Separable(src, dst, work.data(), width, height, taps.data(), count,
                                     divisor, srcStride, dstStride, true));
  }
  if (WideVectors()) {
    return SeparableDifferenceWide(src, dst, work.data(), row.data(), width, height, taps.data(),
                                   count, divisor, srcStride, dstStride, *difference);
  }
  return SeparableDifferenceBody(src, dst, work.data(), row.data(), width, height, taps.data(),
                                 count, divisor, srcStride, dstStride, *difference);
}

// log2 of e when e is a power of two no larger than 1024, else -1. Up to that size the weights of
// the reduction and the expansion are exact binary fractions and every double sum of 32-bit
// samples stays below 2^53, so integer sums with a rounding shift give the double results exactly.
int32_t ExactShift(int32_t e)
{
  for (int32_t s = 0; s <= 10; ++s) {
    if (e == (1 << s)) {
      return s;
    }
  }
  return -1;
}

// A row of n 64-bit sums; false when it cannot be had.
bool SumRow(std::vector<uint64_t>& row, int32_t n)
{
  try {
    row.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The block means of a power-of-two factor: (block sum + area / 2) >> log2(area), row by row, in
// sums of type Sum (64 bits, or 32 where the area's sums of the samples cannot pass them); sums
// holds outWidth of them.
template <class T, class Sum>
void BlockMeanShiftBody(int32_t outWidth, int32_t outHeight, const T* src, T* dst,
                        int32_t srcStride, int32_t dstStride, int32_t f, int32_t shift, Sum* sums)
{
  const int32_t areaShift = 2 * shift;
  const Sum half = (Sum{1} << areaShift) >> 1;
  for (int32_t Y = 0; Y < outHeight; ++Y) {
    std::fill(sums, sums + outWidth, half);
    for (int32_t y = 0; y < f; ++y) {
      const T* in = RowOf(src, Y * f + y, srcStride);
      if (f == 2) {
        for (int32_t X = 0; X < outWidth; ++X) {
          sums[X] += static_cast<Sum>(in[2 * X]) + static_cast<Sum>(in[2 * X + 1]);
        }
      } else {
        for (int32_t X = 0; X < outWidth; ++X) {
          const T* block = in + static_cast<ptrdiff_t>(X) * f;
          Sum sum = 0;
          for (int32_t x = 0; x < f; ++x) {
            sum += block[x];
          }
          sums[X] += sum;
        }
      }
    }
    T* out = RowOf(dst, Y, dstStride);
    for (int32_t X = 0; X < outWidth; ++X) {
      out[X] = static_cast<T>(sums[X] >> areaShift);
    }
  }
}

// The 16-bit samples' block means in 32-bit sums compiled for AVX2: the integers of the generic
// form, sixteen or eight lanes at a time.
template <class T>
__attribute__((target("avx2"), flatten)) void
BlockMeanShiftWide(int32_t outWidth, int32_t outHeight, const T* src, T* dst, int32_t srcStride,
                   int32_t dstStride, int32_t f, int32_t shift, uint32_t* sums)
{
  BlockMeanShiftBody(outWidth, outHeight, src, dst, srcStride, dstStride, f, shift, sums);
}

template <class T>
bool BlockMeanShift(int32_t outWidth, int32_t outHeight, const T* src, T* dst, int32_t srcStride,
                    int32_t dstStride, int32_t f, int32_t shift)
{
  if constexpr (sizeof(T) <= 2) {
    // 128^2 samples of 16 bits and half the area stay below 2^31.
    if (f <= 128) {
      std::vector<uint32_t> row;
      try {
        row.resize(static_cast<size_t>(outWidth));
      } catch (const std::bad_alloc&) {
        return false;
      }
      if (WideVectors()) {
        BlockMeanShiftWide(outWidth, outHeight, src, dst, srcStride, dstStride, f, shift,
                           row.data());
      } else {
        BlockMeanShiftBody(outWidth, outHeight, src, dst, srcStride, dstStride, f, shift,
                           row.data());
      }
      return true;
    }
  }
  std::vector<uint64_t> row;
  if (!SumRow(row, outWidth)) {
    return false;
  }
  BlockMeanShiftBody(outWidth, outHeight, src, dst, srcStride, dstStride, f, shift, row.data());
  return true;
}

// An odd factor f up to 15 whose double results integers give exactly: a double sum or blend
// of integer samples over f or f^2 (odd) has a fraction j / f or j / f^2 that is never a half,
// so adding 0.5 and truncating lands at least 1 / (2 f^2) >= 1 / 450 away from where an integer
// would be crossed, while the doubles of sums below 2^41 lie within 2^-18 of the exact
// quotient. Truncating the double is then rounding the exact quotient half up: (2 N + d) /
// (2 d) for numerator N and divisor d.
bool OddFactor(int32_t f)
{
  return f % 2 == 1 && f > 1 && f <= 15;
}

// The quotient (2 n + d) / (2 d) with the sums of the type: 32 bits hold 2 f^2 x 65535 + f^2.
template <class T>
using HalfUpSum = std::conditional_t<sizeof(T) <= 2, uint32_t, uint64_t>;

template <class T>
class HalfUp
{
public:
  explicit HalfUp(uint32_t d) : d_(d), quotient_(static_cast<HalfUpSum<T>>(2u * d)) {}

  T operator()(HalfUpSum<T> n) const
  {
    return static_cast<T>(quotient_(static_cast<HalfUpSum<T>>(2u * n + d_)));
  }

private:
  HalfUpSum<T> d_;
  QuotientBy<HalfUpSum<T>> quotient_;
};

// The block means of an odd factor: (2 x block sum + area) / (2 x area), row by row.
template <class T>
bool BlockMeanOdd(int32_t outWidth, int32_t outHeight, const T* src, T* dst, int32_t srcStride,
                  int32_t dstStride, int32_t f)
{
  using Sum = HalfUpSum<T>;
  std::vector<Sum> sums;
  try {
    sums.resize(static_cast<size_t>(outWidth));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const HalfUp<T> mean(static_cast<uint32_t>(f * f));
  for (int32_t Y = 0; Y < outHeight; ++Y) {
    std::fill(sums.begin(), sums.end(), Sum{0});
    for (int32_t y = 0; y < f; ++y) {
      const T* in = RowOf(src, Y * f + y, srcStride);
      for (int32_t X = 0; X < outWidth; ++X) {
        const T* block = in + static_cast<ptrdiff_t>(X) * f;
        Sum sum = 0;
        for (int32_t x = 0; x < f; ++x) {
          sum += block[x];
        }
        sums[static_cast<size_t>(X)] += sum;
      }
    }
    T* out = RowOf(dst, Y, dstStride);
    for (int32_t X = 0; X < outWidth; ++X) {
      out[X] = mean(sums[static_cast<size_t>(X)]);
    }
  }
  return true;
}

template <class T>
bool BlockMean(int32_t width, int32_t height, const T* src, T* dst, int32_t srcStride,
               int32_t dstStride, int32_t f)
{
  if (src == nullptr || dst == nullptr || f < 1 || width < f) {
    return false;
  }
  const int32_t outWidth = width / f;
  const int32_t outHeight = height / f;
  if (const int32_t shift = ExactShift(f); shift >= 0) {
    return BlockMeanShift(outWidth, outHeight, src, dst, srcStride, dstStride, f, shift);
  }
  if (OddFactor(f)) {
    return BlockMeanOdd(outWidth, outHeight, src, dst, srcStride, dstStride, f);
  }
  const double area = static_cast<double>(f) * static_cast<double>(f);
  for (int32_t Y = 0; Y < outHeight; ++Y) {
    T* out = RowOf(dst, Y, dstStride);
    for (int32_t X = 0; X < outWidth; ++X) {
      double sum = 0.0;
      for (int32_t y = 0; y < f; ++y) {
        const T* in = RowOf(src, Y * f + y, srcStride) + X * f;
        for (int32_t x = 0; x < f; ++x) {
          sum += static_cast<double>(in[x]);
        }
      }
      out[X] = static_cast<T>(sum / area + 0.5);
    }
  }
  return true;
}

template <class T>
class Expander
{
public:
  Expander(int32_t e, const T* src, T* dst, int32_t srcStride, int32_t dstStride)
      : e_(e), f_(e / 2), src_(src), dst_(dst), srcStride_(srcStride), dstStride_(dstStride)
  {
  }

  T S(int32_t m, int32_t n) const { return RowOf(src_, m, srcStride_)[n]; }
  void Put(int32_t row, int32_t col, T v) { RowOf(dst_, row, dstStride_)[col] = v; }

  // Linear interpolation between a and b at step c of e.
  T Lerp(T a, T b, int32_t c) const
  {
    const double v =
        (static_cast<double>(e_ - c) * a + static_cast<double>(c) * b) / static_cast<double>(e_);
    return static_cast<T>(v + 0.5);
  }

  // A band of rows interpolated horizontally along source row m.
  void HorizontalBand(int32_t m, int32_t rowFrom, int32_t rowTo, int32_t g)
  {
    for (int32_t row = rowFrom; row < rowTo; ++row) {
      for (int32_t col = 0; col < f_; ++col) {
        Put(row, col, S(m, 0));
      }
      for (int32_t n = 0; n + 1 < g; ++n) {
        for (int32_t c = 0; c < e_; ++c) {
          Put(row, f_ + n * e_ + c, Lerp(S(m, n), S(m, n + 1), c));
        }
      }
      for (int32_t col = f_ + (g - 1) * e_; col < g * e_; ++col) {
        Put(row, col, S(m, g - 1));
      }
    }
  }

  void Run(int32_t g, int32_t k)
  {
    const double e2 = static_cast<double>(e_) * static_cast<double>(e_);
    std::vector<double> w00(static_cast<size_t>(e_) * e_), w01(w00.size()), w10(w00.size()),
        w11(w00.size());
    for (int32_t r = 0; r < e_; ++r) {
      for (int32_t c = 0; c < e_; ++c) {
        const size_t i = static_cast<size_t>(r) * e_ + c;
        w00[i] = static_cast<double>((e_ - r) * (e_ - c)) / e2;
        w01[i] = static_cast<double>((e_ - r) * c) / e2;
        w10[i] = static_cast<double>(r * (e_ - c)) / e2;
        w11[i] = static_cast<double>(r * c) / e2;
      }
    }
    HorizontalBand(0, 0, f_, g);
    for (int32_t m = 0; m + 1 < k; ++m) {
      for (int32_t r = 0; r < e_; ++r) {
        const int32_t row = f_ + m * e_ + r;
        for (int32_t col = 0; col < f_; ++col) {
          Put(row, col, Lerp(S(m, 0), S(m + 1, 0), r));
        }
        for (int32_t n = 0; n + 1 < g; ++n) {
          const double a = S(m, n), b = S(m, n + 1), c0 = S(m + 1, n), d = S(m + 1, n + 1);
          for (int32_t c = 0; c < e_; ++c) {
            const size_t i = static_cast<size_t>(r) * e_ + c;
            const double v = w00[i] * a + w01[i] * b + w10[i] * c0 + w11[i] * d;
            Put(row, f_ + n * e_ + c, static_cast<T>(v + 0.5));
          }
        }
        for (int32_t col = f_ + (g - 1) * e_; col < g * e_; ++col) {
          Put(row, col, Lerp(S(m, g - 1), S(m + 1, g - 1), r));
        }
      }
    }
    HorizontalBand(k - 1, f_ + (k - 1) * e_, k * e_, g);
  }

private:
  int32_t e_;
  int32_t f_;
  const T* src_;
  T* dst_;
  int32_t srcStride_;
  int32_t dstStride_;
};

// The two source rows blended for output row `line` of an expansion by e, with e / 2 margin
// rows: V[n] = (e - r) s(m, n) + r s(m + 1, n), and r = 0 in the bands above the first and below
// the last source row.
template <class Sum, class T>
void BlendSourceRows(int32_t line, int32_t e, int32_t g, int32_t k, const T* src, int32_t srcStride,
                     Sum* blend)
{
  const int32_t f = e / 2;
  int32_t m = 0;
  int32_t r = 0;
  if (line >= f + (k - 1) * e) {
    m = k - 1;
  } else if (line >= f) {
    m = (line - f) / e;
    r = (line - f) % e;
  }
  const auto ue = static_cast<Sum>(e);
  const auto ur = static_cast<Sum>(r);
  const T* upper = RowOf(src, m, srcStride);
  if (r == 0) {
    for (int32_t n = 0; n < g; ++n) {
      blend[n] = ue * static_cast<Sum>(upper[n]);
    }
    return;
  }
  const T* lower = RowOf(src, m + 1, srcStride);
  for (int32_t n = 0; n < g; ++n) {
    blend[n] = (ue - ur) * static_cast<Sum>(upper[n]) + ur * static_cast<Sum>(lower[n]);
  }
}

// The expansion by a power-of-two factor e, one output row at a time. With the weights written
// as integers over e^2, w00 a + w01 b + w10 c + w11 d is ((e - c) V[n] + c V[n + 1]) / e^2 where
// V[n] = (e - r) s(m, n) + r s(m + 1, n) blends the two source rows; the bands above the first
// and below the last source row are the same with r = 0, and the margin columns interpolate V
// vertically alone. Rounding adds half the divisor before the shift.
template <class T>
bool ExpandShift(int32_t e, int32_t shift, int32_t g, int32_t k, const T* src, T* dst,
                 int32_t srcStride, int32_t dstStride)
{
  std::vector<uint64_t> row;
  if (!SumRow(row, g)) {
    return false;
  }
  uint64_t* blend = row.data();
  const int32_t f = e / 2;
  const auto ue = static_cast<uint64_t>(e);
  const uint64_t halfE = ue >> 1;
  const uint64_t halfArea = (ue * ue) >> 1;
  const int32_t areaShift = 2 * shift;
  for (int32_t row = 0; row < k * e; ++row) {
    BlendSourceRows(row, e, g, k, src, srcStride, blend);
    T* out = RowOf(dst, row, dstStride);
    const T left = static_cast<T>((blend[0] + halfE) >> shift);
    for (int32_t col = 0; col < f; ++col) {
      out[col] = left;
    }
    for (int32_t c = 0; c < e; ++c) {
      const auto uc = static_cast<uint64_t>(c);
      T* column = out + f + c;
      for (int32_t n = 0; n + 1 < g; ++n) {
        column[static_cast<ptrdiff_t>(n) * e] =
            static_cast<T>(((ue - uc) * blend[n] + uc * blend[n + 1] + halfArea) >> areaShift);
      }
    }
    const T right = static_cast<T>((blend[g - 1] + halfE) >> shift);
    for (int32_t col = f + (g - 1) * e; col < g * e; ++col) {
      out[col] = right;
    }
  }
  return true;
}

// The expansion by an odd factor e, one output row at a time, in the integers the double
// results equal (see OddFactor): V[n] = (e - r) s(m, n) + r s(m + 1, n) blends the two source
// rows, a sample is ((e - c) V[n] + c V[n + 1]) over e^2 rounded half up, and the margin columns
// (and with r = 0 the bands above the first and below the last source row) are V over e rounded
// half up, which the linear interpolation of the doubles gives.
template <class T>
bool ExpandOdd(int32_t e, int32_t g, int32_t k, const T* src, T* dst, int32_t srcStride,
               int32_t dstStride)
{
  using Sum = HalfUpSum<T>;
  std::vector<Sum> row;
  try {
    row.resize(static_cast<size_t>(g));
  } catch (const std::bad_alloc&) {
    return false;
  }
  Sum* blend = row.data();
  const int32_t f = e / 2;
  const auto ue = static_cast<Sum>(e);
  const HalfUp<T> byE(static_cast<uint32_t>(e));
  const HalfUp<T> byArea(static_cast<uint32_t>(e * e));
  for (int32_t line = 0; line < k * e; ++line) {
    BlendSourceRows(line, e, g, k, src, srcStride, blend);
    T* out = RowOf(dst, line, dstStride);
    const T left = byE(blend[0]);
    for (int32_t col = 0; col < f; ++col) {
      out[col] = left;
    }
    for (int32_t n = 0; n + 1 < g; ++n) {
      T* cell = out + f + static_cast<ptrdiff_t>(n) * e;
      for (int32_t c = 0; c < e; ++c) {
        const auto uc = static_cast<Sum>(c);
        cell[c] = byArea((ue - uc) * blend[n] + uc * blend[n + 1]);
      }
    }
    const T right = byE(blend[g - 1]);
    for (int32_t col = f + (g - 1) * e; col < g * e; ++col) {
      out[col] = right;
    }
  }
  return true;
}

template <class T>
bool Expand(int32_t e, const T* src, T* dst, const T* fallback, int32_t width, int32_t height,
            int32_t srcStride, int32_t dstStride, int32_t fallbackStride)
{
  if (e < 1 || e > width || src == nullptr || dst == nullptr || height < 0) {
    return false;
  }
  const int32_t g = width / e;
  const int32_t k = height / e;
  if (fallback != nullptr && (width % e != 0 || height % e != 0) && height > 0) {
    CopyRows(dst, fallback, width, height, fallbackStride, dstStride);
  }
  if (k == 0) {
    return true;
  }
  if (const int32_t shift = ExactShift(e); shift >= 0) {
    return ExpandShift(e, shift, g, k, src, dst, srcStride, dstStride);
  }
  if (OddFactor(e)) {
    return ExpandOdd(e, g, k, src, dst, srcStride, dstStride);
  }
  try {
    Expander<T>(e, src, dst, srcStride, dstStride).Run(g, k);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

template <class T>
bool Dilate(T* dst, const T* src, int32_t width, int32_t height, int32_t srcStride,
            int32_t dstStride)
{
  if (dst == nullptr || src == nullptr || width <= 0 || height <= 0) {
    return false;
  }
  for (int32_t y = 0; y < height; ++y) {
    const T* in = RowOf(src, y, srcStride);
    T* out = RowOf(dst, y, dstStride);
    if (y == 0 || y == height - 1) {
      std::memmove(out, in, static_cast<size_t>(width) * sizeof(T));
      continue;
    }
    out[0] = in[0];
    out[width - 1] = in[width - 1];
    const T* above = RowOf(src, y - 1, srcStride);
    const T* below = RowOf(src, y + 1, srcStride);
    for (int32_t x = 1; x + 1 < width; ++x) {
      T m = in[x];
      for (int32_t d = -1; d <= 1; ++d) {
        m = std::max({m, above[x + d], in[x + d], below[x + d]});
      }
      out[x] = m;
    }
  }
  return true;
}

template <class T>
bool RingClampReference(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
                        int32_t dstStride, int32_t r)
{
  if (src == nullptr || dst == nullptr || !(r > 0 && r < width / 2 && r < height - r)) {
    return false;
  }
  CopyRows(dst, src, width, height, srcStride, dstStride);
  bool changed = false;
  for (int32_t y = r; y < height - r; ++y) {
    for (int32_t x = r; x < width - r; ++x) {
      const T* top = RowOf(src, y - r, srcStride);
      const T* bottom = RowOf(src, y + r, srcStride);
      T lo = top[x - r];
      T hi = lo;
      for (int32_t d = -r; d <= r; ++d) {
        lo = std::min({lo, top[x + d], bottom[x + d]});
        hi = std::max({hi, top[x + d], bottom[x + d]});
      }
      for (int32_t d = -r + 1; d <= r - 1; ++d) {
        const T* row = RowOf(src, y + d, srcStride);
        lo = std::min({lo, row[x - r], row[x + r]});
        hi = std::max({hi, row[x - r], row[x + r]});
      }
      for (int32_t dy = -r + 1; dy <= r - 1; ++dy) {
        T* out = RowOf(dst, y + dy, dstStride);
        for (int32_t dx = -r + 1; dx <= r - 1; ++dx) {
          T& v = out[x + dx];
          if (v > hi) {
            v = hi;
            changed = true;
          } else if (v < lo) {
            v = lo;
            changed = true;
          }
        }
      }
    }
  }
  return changed;
}

// The ring's range at every centre of one row cy: lo and hi hold width samples, of which the
// centres r .. width - r - 1 are set. columnLo and columnHi are work rows: the range of the top
// and bottom rows' samples, then the range down each column over the side rows.
template <class T>
void RingRanges(const T* src, int32_t srcStride, int32_t width, int32_t r, int32_t cy, T* lo, T* hi,
                T* columnLo, T* columnHi)
{
  const T* top = RowOf(src, cy - r, srcStride);
  const T* bottom = RowOf(src, cy + r, srcStride);
  for (int32_t x = 0; x < width; ++x) {
    columnLo[x] = std::min(top[x], bottom[x]);
    columnHi[x] = std::max(top[x], bottom[x]);
  }
  for (int32_t x = r; x < width - r; ++x) {
    lo[x] = columnLo[x - r];
    hi[x] = columnHi[x - r];
  }
  for (int32_t d = -r + 1; d <= r; ++d) {
    for (int32_t x = r; x < width - r; ++x) {
      lo[x] = std::min(lo[x], columnLo[x + d]);
      hi[x] = std::max(hi[x], columnHi[x + d]);
    }
  }
  if (r < 2) {
    const T* row = RowOf(src, cy, srcStride);
    for (int32_t x = r; x < width - r; ++x) {
      lo[x] = std::min({lo[x], row[x - 1], row[x + 1]});
      hi[x] = std::max({hi[x], row[x - 1], row[x + 1]});
    }
    return;
  }
  const T* first = RowOf(src, cy - r + 1, srcStride);
  std::copy(first, first + width, columnLo);
  std::copy(first, first + width, columnHi);
  for (int32_t y = cy - r + 2; y <= cy + r - 1; ++y) {
    const T* row = RowOf(src, y, srcStride);
    for (int32_t x = 0; x < width; ++x) {
      columnLo[x] = std::min(columnLo[x], row[x]);
      columnHi[x] = std::max(columnHi[x], row[x]);
    }
  }
  for (int32_t x = r; x < width - r; ++x) {
    lo[x] = std::min({lo[x], columnLo[x - r], columnLo[x + r]});
    hi[x] = std::max({hi[x], columnHi[x - r], columnHi[x + r]});
  }
}

// Every centre (cx, cy) clamps the (2r - 1)-square inside its ring to the ring's range, the
// centres taken row by row, left to right. A sample is clamped by the centres within r - 1 of it
// in that order, so each output row runs through its centre rows and column offsets in the same
// order, a whole row at a time; the ranges come from the source alone, computed once per centre
// row and kept for the 2r - 1 output rows that use them. Overlapping planes take the reference
// form, whose later rings read samples already clamped.
template <class T>
bool RingClamp(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
               int32_t dstStride, int32_t r)
{
  if (src == nullptr || dst == nullptr || !(r > 0 && r < width / 2 && r < height - r)) {
    return false;
  }
  const auto srcFirst = reinterpret_cast<uintptr_t>(src);
  const auto dstFirst = reinterpret_cast<uintptr_t>(dst);
  const auto srcLast = srcFirst + static_cast<uintptr_t>(height) * static_cast<uint32_t>(srcStride);
  const auto dstLast = dstFirst + static_cast<uintptr_t>(height) * static_cast<uint32_t>(dstStride);
  if (srcFirst < dstLast && dstFirst < srcLast) {
    return RingClampReference(src, dst, width, height, srcStride, dstStride, r);
  }
  const int32_t span = 2 * r - 1;
  const auto w = static_cast<size_t>(width);
  std::vector<T> ranges;
  try {
    ranges.resize(w * (2 * static_cast<size_t>(span) + 2));
  } catch (const std::bad_alloc&) {
    return false;
  }
  T* columnLo = ranges.data() + w * 2 * static_cast<size_t>(span);
  T* columnHi = columnLo + w;
  auto slotLo = [&](int32_t cy) { return ranges.data() + w * 2 * static_cast<size_t>(cy % span); };
  CopyRows(dst, src, width, height, srcStride, dstStride);
  uint32_t changed = 0;
  int32_t ready = r - 1; // the last centre row whose ranges are computed
  for (int32_t y = 1; y < height - 1; ++y) {
    const int32_t firstCentre = std::max(r, y - r + 1);
    const int32_t lastCentre = std::min(height - r - 1, y + r - 1);
    for (; ready < lastCentre; ++ready) {
      T* lo = slotLo(ready + 1);
      RingRanges(src, srcStride, width, r, ready + 1, lo, lo + w, columnLo, columnHi);
    }
    T* out = RowOf(dst, y, dstStride);
    for (int32_t cy = firstCentre; cy <= lastCentre; ++cy) {
      const T* lo = slotLo(cy);
      const T* hi = lo + w;
      for (int32_t offset = -r + 1; offset <= r - 1; ++offset) {
        // Centres cx = x + offset within r .. width - r - 1.
        const int32_t from = std::max(0, r - offset);
        const int32_t to = std::min(width, width - r - offset);
        for (int32_t x = from; x < to; ++x) {
          const T v = out[x];
          const T clamped = std::min(std::max(v, lo[x + offset]), hi[x + offset]);
          changed |= static_cast<uint32_t>(clamped != v);
          out[x] = clamped;
        }
      }
    }
  }
  return changed != 0;
}

template <class T>
bool RepeatRingClamp(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
                     int32_t dstStride, int32_t code)
{
  if (code < 1000) {
    return RingClamp(src, dst, width, height, srcStride, dstStride, code);
  }
  if (!RingClamp(src, dst, width, height, srcStride, dstStride, 1)) {
    return false;
  }
  const int32_t last = code - 1000;
  if (last < 2) {
    return true;
  }
  ScratchBuffer copy;
  if (!copy.Reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(T))) {
    return false;
  }
  const auto copyStride = static_cast<int32_t>(static_cast<size_t>(width) * sizeof(T));
  for (int32_t radius = 2; radius <= last; ++radius) {
    CopyRows(copy.As<T>(), dst, width, height, dstStride, copyStride);
    if (!RingClamp<T>(copy.As<T>(), dst, width, height, copyStride, dstStride, radius)) {
      return false;
    }
  }
  return true;
}

template <class T>
bool Mean(const T* src, T* dst, uint32_t count, uint32_t* meanPercent, uint32_t window,
          int32_t offset)
{
  if (src == nullptr || dst == nullptr || count == 0 || window == 0) {
    return false;
  }
  auto term = [&](uint32_t j) {
    const int64_t v = static_cast<int64_t>(offset) + static_cast<int64_t>(src[j]);
    return static_cast<uint32_t>(std::max<int64_t>(0, v));
  };
  uint32_t total = 0;
  if (static_cast<const void*>(src) != static_cast<const void*>(dst)) {
    // The window slides: the sample entering is added and the one leaving taken off, which in
    // the wrapping 32-bit sum gives the sum of the window's samples exactly.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
      dst[i] = static_cast<T>(sum / window);
      total += static_cast<uint32_t>(dst[i]);
      sum += term(i);
      if (i >= window) {
        sum -= term(i - window);
      }
    }
  } else {
    // In place each window reads the means already stored before it.
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t sum = 0;
      for (uint32_t j = i > window ? i - window : 0; j < i; ++j) {
        sum += term(j);
      }
      dst[i] = static_cast<T>(sum / window);
      total += static_cast<uint32_t>(dst[i]);
    }
  }
  if (meanPercent != nullptr) {
    *meanPercent = total * 100u / count;
  }
  return true;
}

// The plane of one channel as samples of T.
template <class T>
T* PlaneOf(const VXBuffer2D* b, uint32_t channel)
{
  return b->GetPlaneAs<T>(channel);
}

bool SameShape(const VXBuffer2D* a, const VXBuffer2D* b)
{
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
         a->GetChannels() == b->GetChannels() && a->GetContainerBits() == b->GetContainerBits();
}

bool StepArguments(BufferTools* tools, uint32_t channel, const VXBuffer2D* a, const VXBuffer2D* b)
{
  return tools != nullptr && a != nullptr && b != nullptr && channel < a->GetChannels() &&
         channel < b->GetChannels() && a->GetPlanePtr(channel) != nullptr &&
         b->GetPlanePtr(channel) != nullptr;
}

// Runs step(sample) with a value of the container's sample type: 8 or 16 bits only.
template <class Step>
bool ByContainer(uint32_t containerBits, Step&& step)
{
  switch (containerBits) {
  case 8:
    return step(uint8_t{});
  case 16:
    return step(uint16_t{});
  default:
    return false;
  }
}

// The range of a row in locals (the caller's lo and hi may alias the samples as far as the
// compiler knows, which would keep the loop scalar).
template <class T>
inline void RangeBody(const T* samples, int32_t count, T& lo, T& hi)
{
  T low = lo;
  T high = hi;
  for (int32_t i = 0; i < count; ++i) {
    low = std::min(low, samples[i]);
    high = std::max(high, samples[i]);
  }
  lo = low;
  hi = high;
}

// The same compiled for AVX2, whose unsigned minimum and maximum the generic target lacks.
template <class T>
__attribute__((target("avx2"), flatten)) void RangeWide(const T* samples, int32_t count, T& lo,
                                                        T& hi)
{
  RangeBody(samples, count, lo, hi);
}

template <class T>
void Range(const T* samples, int32_t count, T& lo, T& hi)
{
  if (samples == nullptr || count <= 0) {
    return;
  }
  if (WideVectors()) {
    RangeWide(samples, count, lo, hi);
  } else {
    RangeBody(samples, count, lo, hi);
  }
}

} // namespace

namespace velor::processing {

#define VELOR_KERNEL_INSTANCES(T)                                                                  \
  bool CopyPlaneRows(T* dst, const T* src, int32_t width, int32_t height, int32_t srcStride,       \
                     int32_t dstStride)                                                            \
  {                                                                                                \
    return CopyRows(dst, src, width, height, srcStride, dstStride);                                \
  }                                                                                                \
  void ConvolveRowsTransposed(const T* src, T* dst, int32_t rowLength, int32_t rows,               \
                              int32_t srcStride, int32_t rowSkip, int32_t sampleSkip,              \
                              const int32_t* taps, int32_t count, uint32_t divisor, bool nearest)  \
  {                                                                                                \
    RowsTransposed(src, dst, rowLength, rows, srcStride, rowSkip, sampleSkip, taps, count,         \
                   divisor, nearest);                                                              \
  }                                                                                                \
  void ConvolveRowsTransposedMinus(const T* src, T* dst, int32_t rowLength, int32_t rows,          \
                                   int32_t srcStride, int32_t rowSkip, int32_t sampleSkip,         \
                                   const T* other, int32_t otherRowSkip, int32_t otherSampleSkip,  \
                                   const int32_t* taps, int32_t count, uint32_t divisor,           \
                                   int32_t offset, int32_t& minOut, int32_t& maxOut, bool nearest) \
  {                                                                                                \
    RowsTransposedMinus(src, dst, rowLength, rows, srcStride, rowSkip, sampleSkip, other,          \
                        otherRowSkip, otherSampleSkip, taps, count, divisor, offset, minOut,       \
                        maxOut, nearest);                                                          \
  }                                                                                                \
  bool SeparableConvolve(const T* src, T* dst, T* work, int32_t width, int32_t height,             \
                         const int32_t* taps, int32_t count, uint32_t divisor, int32_t srcStride,  \
                         int32_t dstStride, bool nearest)                                          \
  {                                                                                                \
    return Separable(src, dst, work, width, height, taps, count, divisor, srcStride, dstStride,    \
                     nearest);                                                                     \
  }                                                                                                \
  bool DifferenceOfGaussians(                                                                      \
      const T* src, T* dst, T* blurred, T* work, int32_t width, int32_t height, int32_t srcStride, \
      int32_t dstStride, int32_t blurredStride, const int32_t* tapsA, int32_t countA,              \
      uint32_t divisorA, const int32_t* tapsB, int32_t countB, uint32_t divisorB, int32_t offset,  \
      int32_t& minOut, int32_t& maxOut, bool nearest)                                              \
  {                                                                                                \
    return Difference(src, dst, blurred, work, width, height, srcStride, dstStride, blurredStride, \
                      tapsA, countA, divisorA, tapsB, countB, divisorB, offset, minOut, maxOut,    \
                      nearest);                                                                    \
  }                                                                                                \
  bool BlockMeanReduce(int32_t width, int32_t height, const T* src, T* dst, int32_t srcStride,     \
                       int32_t dstStride, int32_t factor)                                          \
  {                                                                                                \
    return BlockMean(width, height, src, dst, srcStride, dstStride, factor);                       \
  }                                                                                                \
  bool BilinearExpand(int32_t factor, const T* src, T* dst, const T* fallback, int32_t width,      \
                      int32_t height, int32_t srcStride, int32_t dstStride,                        \
                      int32_t fallbackStride)                                                      \
  {                                                                                                \
    return Expand(factor, src, dst, fallback, width, height, srcStride, dstStride,                 \
                  fallbackStride);                                                                 \
  }

VELOR_KERNEL_INSTANCES(uint8_t)
VELOR_KERNEL_INSTANCES(uint16_t)
VELOR_KERNEL_INSTANCES(uint32_t)
#undef VELOR_KERNEL_INSTANCES

#define VELOR_NARROW_KERNEL_INSTANCES(T)                                                           \
  bool GaussianBlurPlane(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,   \
                         int32_t dstStride, int32_t maxValue, uint32_t spread)                     \
  {                                                                                                \
    return GaussianBlur(src, dst, width, height, srcStride, dstStride, maxValue, spread);          \
  }                                                                                                \
  bool GaussianBlurDifferencePlane(const T* src, T* dst, const T* minuend, int32_t width,          \
                                   int32_t height, int32_t srcStride, int32_t dstStride,           \
                                   int32_t minuendStride, int32_t maxValue, uint32_t spread,       \
                                   int32_t offset, int32_t top)                                    \
  {                                                                                                \
    if (minuend == nullptr) {                                                                      \
      return false;                                                                                \
    }                                                                                              \
    const BlurDifference<T> difference{minuend, minuendStride, offset, top};                       \
    return GaussianBlur(src, dst, width, height, srcStride, dstStride, maxValue, spread,           \
                        &difference);                                                              \
  }                                                                                                \
  bool Dilate3x3(T* dst, const T* src, int32_t width, int32_t height, int32_t srcStride,           \
                 int32_t dstStride)                                                                \
  {                                                                                                \
    return Dilate(dst, src, width, height, srcStride, dstStride);                                  \
  }                                                                                                \
  bool RingRangeClamp(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,      \
                      int32_t dstStride, int32_t radius)                                           \
  {                                                                                                \
    return RingClamp(src, dst, width, height, srcStride, dstStride, radius);                       \
  }                                                                                                \
  bool RingRangeClampReference(const T* src, T* dst, int32_t width, int32_t height,                \
                               int32_t srcStride, int32_t dstStride, int32_t radius)               \
  {                                                                                                \
    return RingClampReference(src, dst, width, height, srcStride, dstStride, radius);              \
  }                                                                                                \
  bool RepeatRingRangeClamp(const T* src, T* dst, int32_t width, int32_t height,                   \
                            int32_t srcStride, int32_t dstStride, int32_t code)                    \
  {                                                                                                \
    return RepeatRingClamp(src, dst, width, height, srcStride, dstStride, code);                   \
  }                                                                                                \
  bool RunningMean(const T* src, T* dst, uint32_t count, uint32_t* meanPercent, uint32_t window,   \
                   int32_t offset)                                                                 \
  {                                                                                                \
    return Mean(src, dst, count, meanPercent, window, offset);                                     \
  }

VELOR_NARROW_KERNEL_INSTANCES(uint8_t)
VELOR_NARROW_KERNEL_INSTANCES(uint16_t)
#undef VELOR_NARROW_KERNEL_INSTANCES

bool RunningMean(const int32_t* src, int32_t* dst, uint32_t count, uint32_t* meanPercent,
                 uint32_t window, int32_t offset)
{
  return Mean(src, dst, count, meanPercent, window, offset);
}

bool DifferenceOfGaussians(const uint16_t* src, uint32_t* dst, uint16_t* blurred, uint16_t* work,
                           int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                           int32_t blurredStride, const int32_t* tapsA, int32_t countA,
                           uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                           uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
                           bool nearest)
{
  if (!ThirtyTwoBitSums(divisorA, divisorB, offset, nearest)) {
    return false;
  }
  if (WideVectors()) {
    return DeepDifferenceWide(src, dst, blurred, work, width, height, srcStride, dstStride,
                              blurredStride, tapsA, countA, divisorA, tapsB, countB, divisorB,
                              offset, minOut, maxOut, nearest);
  }
  return SixteenBitGaussiansBody(src, dst, blurred, work, width, height, srcStride, dstStride,
                                 blurredStride, tapsA, countA, divisorA, tapsB, countB, divisorB,
                                 offset, minOut, maxOut, nearest);
}

bool GaussianPair(const uint16_t* src, uint16_t* dst, uint16_t* blurred, uint16_t* work,
                  int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                  int32_t blurredStride, const int32_t* tapsA, int32_t countA, uint32_t divisorA,
                  const int32_t* tapsB, int32_t countB, uint32_t divisorB, int32_t offset,
                  int32_t& minOut, int32_t& maxOut, bool nearest)
{
  if (!ThirtyTwoBitSums(divisorA, divisorB, offset, nearest)) {
    return false;
  }
  if (WideVectors()) {
    return GaussianPairWide(src, dst, blurred, work, width, height, srcStride, dstStride,
                            blurredStride, tapsA, countA, divisorA, tapsB, countB, divisorB, offset,
                            minOut, maxOut, nearest);
  }
  return SixteenBitGaussiansBody(src, dst, blurred, work, width, height, srcStride, dstStride,
                                 blurredStride, tapsA, countA, divisorA, tapsB, countB, divisorB,
                                 offset, minOut, maxOut, nearest);
}

bool GaussianPair(const uint16_t* src, uint16_t* dst, const SplitRows& blurred, uint16_t* work,
                  int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                  const int32_t* tapsA, int32_t countA, uint32_t divisorA, const int32_t* tapsB,
                  int32_t countB, uint32_t divisorB, int32_t offset, int32_t& minOut,
                  int32_t& maxOut, bool nearest)
{
  if (!ThirtyTwoBitSums(divisorA, divisorB, offset, nearest) || src == nullptr || dst == nullptr ||
      blurred.upper == nullptr || (blurred.split < height && blurred.lower == nullptr) ||
      work == nullptr || width <= 0 || height <= 0 || tapsA == nullptr || countA <= 0 ||
      divisorA == 0 || tapsB == nullptr || countB <= 0 || divisorB == 0) {
    return false;
  }
  if (WideVectors()) {
    return SplitPairWide(src, dst, blurred, work, width, height, srcStride, dstStride, tapsA,
                         countA, divisorA, tapsB, countB, divisorB, offset, minOut, maxOut,
                         nearest);
  }
  return PairInOneSweep(src, dst, blurred, work, width, height, srcStride, dstStride, tapsA, countA,
                        divisorA, tapsB, countB, divisorB, offset, minOut, maxOut, nearest);
}

uint32_t MakeGaussianTaps(uint32_t spread, int32_t* taps, int32_t count)
{
  if (taps == nullptr || count <= 0) {
    return 0;
  }
  const double sigma = static_cast<double>(spread) / 100.0;
  const double twoSigma2 = 2.0 * sigma * sigma;
  const int32_t h = count / 2;
  double sum = 0.0;
  for (int32_t i = -h; i <= count - 1 - h; ++i) {
    sum += std::exp(-static_cast<double>(i) * i / twoSigma2);
  }
  const double scale = 65535.0 / sum;
  uint32_t divisor = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = k - h;
    taps[k] = static_cast<int32_t>(std::exp(-static_cast<double>(i) * i / twoSigma2) * scale + 0.5);
    divisor += static_cast<uint32_t>(taps[k]);
  }
  return divisor;
}

void FoldRange(const uint16_t* samples, int32_t count, uint16_t& lo, uint16_t& hi)
{
  Range(samples, count, lo, hi);
}

void FoldRange(const uint32_t* samples, int32_t count, uint32_t& lo, uint32_t& hi)
{
  Range(samples, count, lo, hi);
}

long double IntegerPower(long double x, int32_t n)
{
  uint32_t e = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  long double result = 1.0L;
  long double base = x;
  while (e != 0) {
    if ((e & 1u) != 0) {
      result *= base;
    }
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1.0L / result : result;
}

bool GaussianBlurStep(BufferTools* tools, uint32_t spread, uint32_t channel, VXBuffer2D* dst,
                      const VXBuffer2D* src)
{
  if (!StepArguments(tools, channel, dst, src) || !SameShape(dst, src)) {
    return false;
  }
  const int32_t maxValue = dst->GetMaxValue(true);
  return ByContainer(src->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    return GaussianBlurPlane(PlaneOf<const T>(src, channel), PlaneOf<T>(dst, channel),
                             src->GetWidth(), src->GetHeight(), src->GetStride(), dst->GetStride(),
                             maxValue, spread);
  });
}

bool ReduceStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* src)
{
  if (!StepArguments(tools, channel, dst, src) || dst->GetChannels() != src->GetChannels() ||
      dst->GetContainerBits() != src->GetContainerBits() || dst->GetWidth() <= 0 ||
      dst->GetHeight() <= 0 ||
      src->GetWidth() / dst->GetWidth() != src->GetHeight() / dst->GetHeight()) {
    return false;
  }
  const auto factor = static_cast<int32_t>(static_cast<float>(src->GetWidth()) /
                                           static_cast<float>(dst->GetWidth()));
  return ByContainer(src->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    return BlockMeanReduce(src->GetWidth(), src->GetHeight(), PlaneOf<const T>(src, channel),
                           PlaneOf<T>(dst, channel), src->GetStride(), dst->GetStride(), factor);
  });
}

bool ExpandStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* fallback,
                const VXBuffer2D* small)
{
  if (!StepArguments(tools, channel, dst, fallback) || !StepArguments(tools, channel, dst, small) ||
      !SameShape(dst, fallback) || dst->GetChannels() != small->GetChannels() ||
      dst->GetContainerBits() != small->GetContainerBits() || small->GetWidth() <= 0) {
    return false;
  }
  const auto factor = static_cast<int32_t>(static_cast<float>(dst->GetWidth()) /
                                           static_cast<float>(small->GetWidth()));
  // The source cells the expansion reads must exist in the small image.
  if (factor < 1 || dst->GetWidth() / factor > small->GetWidth() ||
      dst->GetHeight() / factor > small->GetHeight()) {
    return false;
  }
  return ByContainer(dst->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    return BilinearExpand(factor, PlaneOf<const T>(small, channel), PlaneOf<T>(dst, channel),
                          PlaneOf<const T>(fallback, channel), dst->GetWidth(), dst->GetHeight(),
                          small->GetStride(), dst->GetStride(), fallback->GetStride());
  });
}

bool DilateStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* src)
{
  if (!StepArguments(tools, channel, dst, src) || !SameShape(dst, src) ||
      dst->GetBits() != src->GetBits()) {
    return false;
  }
  return ByContainer(src->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    return Dilate3x3(PlaneOf<T>(dst, channel), PlaneOf<const T>(src, channel), src->GetWidth(),
                     src->GetHeight(), src->GetStride(), dst->GetStride());
  });
}

bool RingClampStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* src)
{
  if (!StepArguments(tools, channel, dst, src) || !SameShape(dst, src)) {
    return false;
  }
  return ByContainer(src->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    return RepeatRingRangeClamp(PlaneOf<const T>(src, channel), PlaneOf<T>(dst, channel),
                                src->GetWidth(), src->GetHeight(), src->GetStride(),
                                dst->GetStride(), 1002);
  });
}

} // namespace velor::processing
