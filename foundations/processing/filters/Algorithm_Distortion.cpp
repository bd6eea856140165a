#include "foundations/processing/filters/Algorithm_Distortion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <immintrin.h>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/SpatialFilterChecks.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace velor::processing {

double CubicKernel(double t)
{
  const double a = std::fabs(t);
  if (a < 1.0) {
    return a * a * a - 2.0 * a * a + 1.0;
  }
  if (a < 2.0) {
    return -a * a * a + 5.0 * a * a - 8.0 * a + 4.0;
  }
  return 0.0;
}

} // namespace velor::processing

namespace {

using velor::processing::CubicKernel;

template <class T>
const T* InputRow(const VXBuffer2D* b, uint32_t plane, int32_t row)
{
  return reinterpret_cast<const T*>(b->GetPlanePtr(plane) +
                                    static_cast<ptrdiff_t>(row) * b->GetStride());
}

template <class T>
T* RowOf(VXBuffer2D* b, uint32_t plane, int32_t row)
{
  return reinterpret_cast<T*>(b->GetPlanePtr(plane) + static_cast<ptrdiff_t>(row) * b->GetStride());
}

} // namespace

namespace velor::processing {

double DistortionScale(const std::vector<double>& c, int64_t k)
{
  const long double r = std::sqrt(static_cast<long double>(k)) *
                        static_cast<long double>(velor::processing::kDistortionPixelPitch);
  if (r == 0.0L) {
    return 0.0;
  }
  // The powers as square-and-multiply forms them: r^2 = r r and r^3 = r (r r); 1 r = r exactly.
  const long double square = r * r;
  double sum = 0.0;
  for (size_t i = 0; i < c.size(); ++i) {
    long double power = 1.0L;
    switch (i) {
    case 0:
      break;
    case 1:
      power = r;
      break;
    case 2:
      power = square;
      break;
    case 3:
      power = r * square;
      break;
    default:
      power = IntegerPower(r, static_cast<int32_t>(i));
      break;
    }
    sum += c[i] * static_cast<double>(power);
  }
  return static_cast<double>(sum / r);
}

} // namespace velor::processing

namespace {

using velor::processing::DistortionScale;

// The set bits of a word, by adding neighbouring fields.
uint32_t BitCount(uint64_t w)
{
  w -= (w >> 1) & 0x5555555555555555ull;
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<uint32_t>((w * 0x0101010101010101ull) >> 56);
}

// DistortionScale at squared distance k by double arithmetic alone (the root, the powers formed
// one from the last and the quotient each rounded to double): within a few units in the last
// place of the extended-precision value.
double RoughScale(const std::vector<double>& c, double k)
{
  const double r = std::sqrt(k) * velor::processing::kDistortionPixelPitch;
  if (r == 0.0) {
    return 0.0;
  }
  double sum = 0.0;
  double power = 1.0;
  for (size_t i = 0; i < c.size(); ++i) {
    power = i == 0 ? 1.0 : (i == 1 ? r : power * r);
    sum += c[i] * power;
  }
  return sum / r;
}

// RoughScale at (a, dy) for a = 0 .. maxDx; a^2 + dy^2 is exact in double.
void RoughRow(const std::vector<double>& c, int32_t dy, int32_t maxDx, double* scales)
{
  const double b2 = static_cast<double>(dy) * dy;
  for (int32_t a = 0; a <= maxDx; ++a) {
    scales[a] = RoughScale(c, static_cast<double>(a) * a + b2);
  }
}

// The same four at a time with AVX2, lane by lane the same operations.
__attribute__((target("avx2"))) void RoughRowWide(const std::vector<double>& c, int32_t dy,
                                                  int32_t maxDx, double* scales)
{
  const double b2 = static_cast<double>(dy) * dy;
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d pitch = _mm256_set1_pd(velor::processing::kDistortionPixelPitch);
  int32_t a = 0;
  for (; a + 4 <= maxDx + 1; a += 4) {
    const __m256d ad =
        _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(a), _mm_setr_epi32(0, 1, 2, 3)));
    const __m256d r = _mm256_sqrt_pd(ad * ad + _mm256_set1_pd(b2)) * pitch;
    __m256d sum = zero;
    __m256d power = one;
    for (size_t i = 0; i < c.size(); ++i) {
      power = i == 0 ? one : (i == 1 ? r : power * r);
      sum = sum + _mm256_set1_pd(c[i]) * power;
    }
    const __m256d centre = _mm256_cmp_pd(r, zero, _CMP_EQ_OQ);
    _mm256_storeu_pd(scales + a, _mm256_andnot_pd(centre, sum / r));
  }
  for (; a <= maxDx; ++a) {
    scales[a] = RoughScale(c, static_cast<double>(a) * a + b2);
  }
}

// And eight at a time with AVX-512.
__attribute__((target("avx512f,avx512dq,avx512vl"))) void
RoughRowWidest(const std::vector<double>& c, int32_t dy, int32_t maxDx, double* scales)
{
  constexpr __mmask8 kAll = 0xff;
  const double b2 = static_cast<double>(dy) * dy;
  const __m512d zero = _mm512_setzero_pd();
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d pitch = _mm512_set1_pd(velor::processing::kDistortionPixelPitch);
  int32_t a = 0;
  for (; a + 8 <= maxDx + 1; a += 8) {
    const __m512d ad = _mm512_maskz_cvtepi32_pd(
        kAll, _mm256_add_epi32(_mm256_set1_epi32(a), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m512d r = _mm512_maskz_sqrt_pd(kAll, ad * ad + _mm512_set1_pd(b2)) * pitch;
    __m512d sum = zero;
    __m512d power = one;
    for (size_t i = 0; i < c.size(); ++i) {
      power = i == 0 ? one : (i == 1 ? r : power * r);
      sum = sum + _mm512_set1_pd(c[i]) * power;
    }
    const __mmask8 centre = _mm512_cmp_pd_mask(r, zero, _CMP_EQ_OQ);
    _mm512_storeu_pd(scales + a, _mm512_mask_mov_pd(sum / r, centre, zero));
  }
  for (; a <= maxDx; ++a) {
    scales[a] = RoughScale(c, static_cast<double>(a) * a + b2);
  }
}

// Adds to each scale's bits its nudge: the rough row made exact.
void NudgeRow(const int8_t* nudges, int32_t count, double* scales)
{
  for (int32_t a = 0; a < count; ++a) {
    int64_t bits = 0;
    std::memcpy(&bits, scales + a, sizeof(bits));
    bits += nudges[a];
    std::memcpy(scales + a, &bits, sizeof(bits));
  }
}

__attribute__((target("avx2"))) void NudgeRowWide(const int8_t* nudges, int32_t count,
                                                  double* scales)
{
  int32_t a = 0;
  for (; a + 4 <= count; a += 4) {
    int32_t four = 0;
    std::memcpy(&four, nudges + a, sizeof(four));
    const __m256i bits = _mm256_castpd_si256(_mm256_loadu_pd(scales + a));
    const __m256i step = _mm256_cvtepi8_epi64(_mm_cvtsi32_si128(four));
    _mm256_storeu_pd(scales + a, _mm256_castsi256_pd(_mm256_add_epi64(bits, step)));
  }
  NudgeRow(nudges + a, count - a, scales + a);
}

// The scale depends on dx^2 + dy^2 alone, and its extended-precision square root and division
// are the dearest part of the resampling: each distinct squared distance is evaluated once. A
// bit set over the squared distances that occur, ranked by word, indexes the packed values. The
// table depends on the coefficients and the extent alone, so one image size after another reuse
// it (see SharedScaleTable); once built it is only read.
class ScaleTable
{
public:
  ScaleTable(const std::vector<double>& c, int32_t maxDx, int32_t maxDy)
      : c_(c), maxDx_(maxDx), maxDy_(maxDy)
  {
    const int64_t top = static_cast<int64_t>(maxDx) * maxDx + static_cast<int64_t>(maxDy) * maxDy;
    // Beyond a few million distances the set would cost more than it saves.
    if (top > (int64_t{1} << 26)) {
      return;
    }
    try {
      bits_.assign(static_cast<size_t>(top / 64 + 1), 0);
      for (int64_t b = 0; b <= maxDy; ++b) {
        for (int64_t a = 0; a <= maxDx; ++a) {
          const int64_t k = a * a + b * b;
          bits_[static_cast<size_t>(k >> 6)] |= uint64_t{1} << (k & 63);
        }
      }
      ranks_.resize(bits_.size());
      uint32_t rank = 0;
      for (size_t word = 0; word < bits_.size(); ++word) {
        ranks_[word] = rank;
        rank += BitCount(bits_[word]);
      }
      // Every entry is written below: no clearing first.
      values_.reset(new double[rank]);
      count_ = rank;
      size_t next = 0;
      for (size_t word = 0; word < bits_.size(); ++word) {
        for (uint64_t w = bits_[word]; w != 0; w &= w - 1) {
          const auto k = static_cast<int64_t>(word * 64 + static_cast<size_t>(__builtin_ctzll(w)));
          values_[next++] = DistortionScale(c_, k);
        }
      }
      reach_ = ReachOfRows();
      if (Nudge()) {
        values_.reset();
        std::vector<uint64_t>().swap(bits_);
        std::vector<uint32_t>().swap(ranks_);
      }
    } catch (const std::bad_alloc&) {
      bits_.clear();
      ranks_.clear();
      values_.reset();
      nudges_.reset();
      reach_.clear();
    }
  }

  // True when the values are held (the extent was small enough).
  bool Packed() const { return values_ != nullptr || nudges_ != nullptr; }

  // For each distance d = 0 .. maxDy of a row from the centre row, a bound on the distance from
  // the centre row of every source row that a row at d reads (empty unless packed).
  const std::vector<int32_t>& Reach() const { return reach_; }

  static constexpr int32_t kFarRow = int32_t{1} << 28;

  bool Matches(const std::vector<double>& c, int32_t maxDx, int32_t maxDy) const
  {
    return c == c_ && maxDx == maxDx_ && maxDy == maxDy_;
  }

  // scales[a] := the scale at (a, dy) for a = 0 .. maxDx; indexes holds maxDx + 1 entries; the
  // rows of the given width (which the caller has checked the processor runs) give the same
  // values.
  void Row(int32_t dy, double* scales, uint32_t* indexes, VectorWidth width) const
  {
    const int64_t b2 = static_cast<int64_t>(dy) * dy;
    if (nudges_) {
      const int8_t* nudges =
          nudges_.get() + static_cast<size_t>(dy) * (static_cast<size_t>(maxDx_) + 1);
      if (width == VectorWidth::Avx512) {
        RoughRowWidest(c_, dy, maxDx_, scales);
        NudgeRowWide(nudges, maxDx_ + 1, scales);
      } else if (width == VectorWidth::Avx2) {
        RoughRowWide(c_, dy, maxDx_, scales);
        NudgeRowWide(nudges, maxDx_ + 1, scales);
      } else {
        RoughRow(c_, dy, maxDx_, scales);
        NudgeRow(nudges, maxDx_ + 1, scales);
      }
      return;
    }
    if (!values_) {
      for (int64_t a = 0; a <= maxDx_; ++a) {
        scales[a] = DistortionScale(c_, a * a + b2);
      }
      return;
    }
    // The ranks first, then the values: the reads of the packed values, spread over the table,
    // are independent of one another and overlap.
    for (int64_t a = 0; a <= maxDx_; ++a) {
      const int64_t k = a * a + b2;
      const auto word = static_cast<size_t>(k >> 6);
      const uint64_t below = bits_[word] & ((uint64_t{1} << (k & 63)) - 1);
      indexes[a] = ranks_[word] + BitCount(below);
    }
    for (int64_t a = 0; a <= maxDx_; ++a) {
      scales[a] = values_[indexes[a]];
    }
  }

private:
  // The bound of Reach: the row itself (near the edges), or the four taps about |scale| d, at
  // most two rows beyond it. The largest |scale| of a row is taken over every squared distance
  // from d^2 to d^2 + maxDx^2 that occurs, a window that slides up the packed values as d grows.
  std::vector<int32_t> ReachOfRows() const
  {
    std::vector<int32_t> reach(static_cast<size_t>(maxDy_) + 1);
    std::deque<uint32_t> window; // indexes, magnitudes decreasing
    const int64_t across = static_cast<int64_t>(maxDx_) * maxDx_;
    const double far = static_cast<double>(kFarRow);
    uint32_t next = 0;
    for (int32_t d = 0; d <= maxDy_; ++d) {
      const int64_t d2 = static_cast<int64_t>(d) * d;
      const uint32_t first = RankOf(d2);
      const uint32_t end = RankOf(d2 + across + 1);
      for (; next < end; ++next) {
        while (!window.empty() && !(std::fabs(values_[window.back()]) > std::fabs(values_[next]))) {
          window.pop_back();
        }
        window.push_back(next);
      }
      while (!window.empty() && window.front() < first) {
        window.pop_front();
      }
      const double top = window.empty() ? 0.0 : std::fabs(values_[window.front()]);
      const double rows = top * d + 3.0;
      reach[static_cast<size_t>(d)] =
          rows < far ? std::max(d, static_cast<int32_t>(rows)) : std::max(d, kFarRow);
    }
    return reach;
  }

  // Each row's scales as rough ones and, per sample, the difference of the exact value's bits
  // from the rough one's: the rough values are computed as the rows are needed, sequentially and
  // four at a time, and the nudges are read in order, where the packed values are read at
  // random. False, with no nudges, when a difference does not fit a byte or changes the sign.
  bool Nudge()
  {
    const auto across = static_cast<size_t>(maxDx_) + 1;
    const bool wide = __builtin_cpu_supports("avx2") != 0;
    std::vector<double> rough(across);
    nudges_.reset(new int8_t[across * (static_cast<size_t>(maxDy_) + 1)]);
    for (int32_t b = 0; b <= maxDy_; ++b) {
      if (wide) {
        RoughRowWide(c_, b, maxDx_, rough.data());
      } else {
        RoughRow(c_, b, maxDx_, rough.data());
      }
      int8_t* nudges = nudges_.get() + static_cast<size_t>(b) * across;
      for (int64_t a = 0; a <= maxDx_; ++a) {
        const double exact = values_[RankOf(a * a + static_cast<int64_t>(b) * b)];
        int64_t to = 0;
        int64_t from = 0;
        std::memcpy(&to, &exact, sizeof(to));
        std::memcpy(&from, &rough[static_cast<size_t>(a)], sizeof(from));
        const int64_t step = to - from;
        if ((to < 0) != (from < 0) || step < -128 || step > 127) {
          nudges_.reset();
          return false;
        }
        nudges[a] = static_cast<int8_t>(step);
      }
    }
    return true;
  }

  // How many of the squared distances that occur lie below k.
  uint32_t RankOf(int64_t k) const
  {
    const auto word = static_cast<size_t>(k >> 6);
    if (word >= bits_.size()) {
      return count_;
    }
    const uint64_t below = bits_[word] & ((uint64_t{1} << (k & 63)) - 1);
    return ranks_[word] + BitCount(below);
  }

  std::vector<double> c_;
  int32_t maxDx_;
  int32_t maxDy_;
  uint32_t count_ = 0;
  std::vector<int32_t> reach_;
  std::vector<uint64_t> bits_;
  std::vector<uint32_t> ranks_;
  std::unique_ptr<double[]> values_;
  std::unique_ptr<int8_t[]> nudges_;
};

// The table of the last coefficients and extent resampled, shared by every thread: a detector
// gives images of one size, and the table costs more to build than a resampling pass over the
// image's centre rows. Null when the memory cannot be had.
std::shared_ptr<const ScaleTable> SharedScaleTable(const std::vector<double>& c, int32_t maxDx,
                                                   int32_t maxDy)
{
  static std::mutex guard;
  static std::shared_ptr<const ScaleTable> last;
  {
    const std::lock_guard<std::mutex> lock(guard);
    if (last && last->Matches(c, maxDx, maxDy)) {
      return last;
    }
  }
  std::shared_ptr<const ScaleTable> table;
  try {
    table = std::make_shared<const ScaleTable>(c, maxDx, maxDy);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const std::lock_guard<std::mutex> lock(guard);
  last = table;
  return table;
}

// The cubic kernel at the four taps of a position p whose integer part is q >= 1: p - (q - 1)
// lies in [1, 2), p - q in [0, 1), q + 1 - p in (0, 1] and q + 2 - p in (1, 2], each difference
// exact, so each tap takes its branch of CubicKernel without a test (at the joins both branches
// give 0). Computed lane by lane in the same operation order, the weights are the same doubles.
template <class V>
void Outer(V& a)
{
  a = -a * a * a + 5.0 * a * a - 8.0 * a + 4.0;
}

template <class V>
void Inner(V& a)
{
  a = a * a * a - 2.0 * a * a + 1.0;
}

constexpr int32_t kLanes = 8;
using Lanes = double __attribute__((vector_size(kLanes * sizeof(double))));

// One output sample by the scalar rule: the positions near the edges and the centre.
template <class T>
T ScalarSample(const VXBuffer2D* input, uint32_t p, int32_t i, int32_t j, double x, double y,
               int32_t w, int32_t h, double lowest, double highest)
{
  const auto xi = static_cast<int32_t>(x);
  const auto yi = static_cast<int32_t>(y);
  if (yi < 1 || xi < 1 || yi >= h - 3 || xi >= w - 3) {
    return InputRow<T>(input, p, i)[j];
  }
  double v = 0.0;
  for (int32_t rr = yi - 1; rr <= yi + 2; ++rr) {
    const T* row = InputRow<T>(input, p, rr);
    const double wy = CubicKernel(y - rr);
    for (int32_t cc = xi - 1; cc <= xi + 2; ++cc) {
      v += static_cast<double>(row[cc]) * CubicKernel(x - cc) * wy;
    }
  }
  if (v > highest) {
    return static_cast<T>(highest);
  }
  if (v < 0.0) {
    return static_cast<T>(lowest);
  }
  return static_cast<T>(v);
}

// Output row i (dy = i - cy) from the scales of its |dy|, kLanes samples at a time: the 16 taps
// are summed in the scalar order, lane by lane.
template <class T>
void ResampleRow(const VXBuffer2D* input, T* out, uint32_t p, int32_t i, int32_t cx, int32_t cy,
                 const double* scales, double lowest, double highest)
{
  const int32_t w = input->GetWidth();
  const int32_t h = input->GetHeight();
  const int32_t dy = i - cy;
  const uint8_t* base = input->GetPlanePtr(p);
  const ptrdiff_t stride = input->GetStride();
  int32_t j = 0;
  for (; j + kLanes <= w; j += kLanes) {
    Lanes x;
    Lanes y;
    int32_t xi[kLanes];
    int32_t yi[kLanes];
    bool inside = true;
    for (int32_t l = 0; l < kLanes; ++l) {
      const int32_t dx = j + l - cx;
      const double s = scales[dx < 0 ? -dx : dx];
      x[l] = s * dx + cx;
      y[l] = s * dy + cy;
      xi[l] = static_cast<int32_t>(x[l]);
      yi[l] = static_cast<int32_t>(y[l]);
      inside = inside && !(dx == 0 && dy == 0) && yi[l] >= 1 && xi[l] >= 1 && yi[l] < h - 3 &&
               xi[l] < w - 3;
    }
    if (!inside) {
      for (int32_t l = 0; l < kLanes; ++l) {
        const int32_t dx = j + l - cx;
        const double xs = dx == 0 && dy == 0 ? static_cast<double>(j + l) : x[l];
        const double ys = dx == 0 && dy == 0 ? static_cast<double>(i) : y[l];
        out[j + l] = ScalarSample<T>(input, p, i, j + l, xs, ys, w, h, lowest, highest);
      }
      continue;
    }
    Lanes qx;
    Lanes qy;
    for (int32_t l = 0; l < kLanes; ++l) {
      qx[l] = xi[l];
      qy[l] = yi[l];
    }
    Lanes wx[4] = {x - (qx - 1.0), x - qx, (qx + 1.0) - x, (qx + 2.0) - x};
    Lanes wy[4] = {y - (qy - 1.0), y - qy, (qy + 1.0) - y, (qy + 2.0) - y};
    for (Lanes* weights : {wx, wy}) {
      Outer(weights[0]);
      Inner(weights[1]);
      Inner(weights[2]);
      Outer(weights[3]);
    }
    Lanes v = {};
    for (int32_t r = 0; r < 4; ++r) {
      const T* rows[kLanes];
      for (int32_t l = 0; l < kLanes; ++l) {
        rows[l] =
            reinterpret_cast<const T*>(base + static_cast<ptrdiff_t>(yi[l] - 1 + r) * stride) +
            (xi[l] - 1);
      }
      for (int32_t c = 0; c < 4; ++c) {
        Lanes sample;
        for (int32_t l = 0; l < kLanes; ++l) {
          sample[l] = static_cast<double>(rows[l][c]);
        }
        v += sample * wx[c] * wy[r];
      }
    }
    for (int32_t l = 0; l < kLanes; ++l) {
      const double value = v[l];
      out[j + l] = value > highest ? static_cast<T>(highest)
                                   : (value < 0.0 ? static_cast<T>(lowest) : static_cast<T>(value));
    }
  }
  for (; j < w; ++j) {
    const int32_t dx = j - cx;
    const double s = scales[dx < 0 ? -dx : dx];
    double x = s * dx + cx;
    double y = s * dy + cy;
    if (dx == 0 && dy == 0) {
      x = j;
      y = i;
    }
    out[j] = ScalarSample<T>(input, p, i, j, x, y, w, h, lowest, highest);
  }
}

// Four lanes of the AVX2 row: the cubic weights of one axis, the same operations in the same
// order as Outer and Inner (no fused multiply-add).
struct Taps4
{
  __m256d w[4];
};

__attribute__((target("avx2"))) inline Taps4 CubicTaps4(__m256d p, __m256d q)
{
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d two = _mm256_set1_pd(2.0);
  Taps4 t;
  t.w[0] = p - (q - one);
  t.w[1] = p - q;
  t.w[2] = (q + one) - p;
  t.w[3] = (q + two) - p;
  Outer(t.w[0]);
  Inner(t.w[1]);
  Inner(t.w[2]);
  Outer(t.w[3]);
  return t;
}

// Four 16-bit samples from a byte offset.
__attribute__((target("avx2"))) inline __m128i FourTaps(const uint8_t* base, int32_t offset)
{
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + offset));
}

// The four taps of one source row at four lanes: byte offsets of the first tap, two 32-bit
// gathers of 16-bit samples (or one of 8-bit samples), widened to doubles, one per tap.
template <class T>
__attribute__((target("avx2"))) inline void GatherRow4(const uint8_t* base, __m128i offsets,
                                                       __m256d (&sample)[4])
{
  if constexpr (sizeof(T) == 2) {
    // Four 64-bit loads, one per lane, transposed into one vector per tap: gathers cost more.
    const __m128i ab = _mm_unpacklo_epi64(FourTaps(base, _mm_cvtsi128_si32(offsets)),
                                          FourTaps(base, _mm_extract_epi32(offsets, 1)));
    const __m128i cd = _mm_unpacklo_epi64(FourTaps(base, _mm_extract_epi32(offsets, 2)),
                                          FourTaps(base, _mm_extract_epi32(offsets, 3)));
    const __m128i acac = _mm_unpacklo_epi16(ab, cd);
    const __m128i bdbd = _mm_unpackhi_epi16(ab, cd);
    const __m128i first = _mm_unpacklo_epi16(acac, bdbd);  // taps 0 and 1 of lanes 0..3
    const __m128i second = _mm_unpackhi_epi16(acac, bdbd); // taps 2 and 3
    sample[0] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(first));
    sample[1] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(first, 8)));
    sample[2] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(second));
    sample[3] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(second, 8)));
  } else {
    const auto* from = reinterpret_cast<const int*>(base);
    const __m128i none = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi32(-1);
    const __m128i four = _mm_mask_i32gather_epi32(none, from, offsets, all, 1);
    const __m128i low = _mm_set1_epi32(0xff);
    sample[0] = _mm256_cvtepi32_pd(_mm_and_si128(four, low));
    sample[1] = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(four, 8), low));
    sample[2] = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(four, 16), low));
    sample[3] = _mm256_cvtepi32_pd(_mm_srli_epi32(four, 24));
  }
}

// Four output samples of one row: their source positions, truncated, and whether every lane
// lies inside (off the edges and off the centre), the positions by the scalar rule.
struct Group4
{
  __m256d x;
  __m256d y;
  __m128i xi;
  __m128i yi;
  bool inside;
};

// The eight-lane forms of the above with AVX-512: the same operations lane by lane. The
// conversions take the masked forms with every lane set, whose other source is given rather than
// left undefined.
constexpr __mmask8 kAll8 = 0xff;

__attribute__((target("avx512f,avx512dq,avx512vl"))) inline __m512d CvtI32(__m256i v)
{
  return _mm512_maskz_cvtepi32_pd(kAll8, v);
}

__attribute__((target("avx512f,avx512dq,avx512vl"))) inline __m256i TruncI32(__m512d v)
{
  return _mm512_maskz_cvttpd_epi32(kAll8, v);
}

__attribute__((target("avx512f,avx512dq,avx512vl"))) inline __m512d CvtI64(__m512i v)
{
  return _mm512_maskz_cvtepi64_pd(kAll8, v);
}
struct Taps8
{
  __m512d w[4];
};

__attribute__((target("avx512f,avx512dq,avx512vl"))) inline Taps8 CubicTaps8(__m512d p, __m512d q)
{
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d two = _mm512_set1_pd(2.0);
  Taps8 t;
  t.w[0] = p - (q - one);
  t.w[1] = p - q;
  t.w[2] = (q + one) - p;
  t.w[3] = (q + two) - p;
  Outer(t.w[0]);
  Inner(t.w[1]);
  Inner(t.w[2]);
  Outer(t.w[3]);
  return t;
}

struct Group8
{
  __m512d x;
  __m512d y;
  __m256i xi;
  __m256i yi;
  bool inside;
};

// The taps of a group of eight 16-bit lanes that read one band of rows: every lane's first tap
// row is top or top + 1 (lower marks the lanes at top + 1) and its first column lies at most
// kRunSpread right of the first lane's, so the taps of each source row lie within a run of 16
// samples from that column, widened to doubles once and moved into place per tap (index[c]: tap
// c's place in the run, per lane).
struct Run8
{
  __m512i index[4];
  const uint8_t* first; // the run of row top - 1
  __mmask8 lower;
  bool near;
};

constexpr int32_t kRunSpread = 12;

// The AVX2 row's constants and its steps.
template <class T>
class WideRow
{
public:
  __attribute__((target("avx2")))
  WideRow(const VXBuffer2D* input, T* out, uint32_t p, int32_t i, int32_t cx, int32_t cy,
          const double* scales, double lowest, double highest)
      : input_(input), p_(p), i_(i), cx_(cx), cy_(cy), w_(input->GetWidth()),
        h_(input->GetHeight()), dy_(i - cy), scales_(scales), lowest_(lowest), highest_(highest),
        out_(out), base_(input->GetPlanePtr(p)), stride_(static_cast<int32_t>(input->GetStride()))
  {
  }

  __attribute__((target("avx2"))) Group4 Prepare(int32_t j) const
  {
    const __m128i ones = _mm_set1_epi32(1);
    const int32_t first = j - cx_;
    const __m128i dx = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
    // The scales at |dx|: four in a row right of the centre, the same reversed left of it.
    __m256d s;
    if (first >= 0) {
      s = _mm256_loadu_pd(scales_ + first);
    } else if (first + 3 < 0) {
      s = _mm256_permute4x64_pd(_mm256_loadu_pd(scales_ - first - 3), 0x1b);
    } else {
      const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
      s = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), scales_, _mm_abs_epi32(dx), all, 8);
    }
    Group4 g;
    g.x = s * _mm256_cvtepi32_pd(dx) + _mm256_set1_pd(cx_);
    g.y = s * _mm256_set1_pd(dy_) + _mm256_set1_pd(cy_);
    g.xi = _mm256_cvttpd_epi32(g.x);
    g.yi = _mm256_cvttpd_epi32(g.y);
    // Inside: 1 <= xi < w - 3 and 1 <= yi < h - 3 in every lane, and no lane at the centre.
    __m128i outside = _mm_or_si128(_mm_cmplt_epi32(g.xi, ones), _mm_cmplt_epi32(g.yi, ones));
    outside = _mm_or_si128(outside, _mm_cmpgt_epi32(g.xi, _mm_set1_epi32(w_ - 4)));
    outside = _mm_or_si128(outside, _mm_cmpgt_epi32(g.yi, _mm_set1_epi32(h_ - 4)));
    if (dy_ == 0) {
      outside = _mm_or_si128(outside, _mm_cmpeq_epi32(dx, _mm_setzero_si128()));
    }
    g.inside = _mm_movemask_epi8(outside) == 0;
    return g;
  }

  // Byte offsets of tap (yi - 1, xi - 1).
  __attribute__((target("avx2"))) __m128i Offsets(const Group4& g) const
  {
    const __m128i ones = _mm_set1_epi32(1);
    return _mm_add_epi32(_mm_mullo_epi32(_mm_sub_epi32(g.yi, ones), _mm_set1_epi32(stride_)),
                         _mm_mullo_epi32(_mm_sub_epi32(g.xi, ones), _mm_set1_epi32(sizeof(T))));
  }

  // Above the top: the top; below zero: the lowest; else truncated.
  __attribute__((target("avx2"))) void Store(int32_t j, __m256d v) const
  {
    const __m256d top = _mm256_set1_pd(highest_);
    __m256d clamped = _mm256_blendv_pd(v, top, _mm256_cmp_pd(v, top, _CMP_GT_OQ));
    clamped = _mm256_blendv_pd(clamped, _mm256_set1_pd(lowest_),
                               _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ));
    const __m128i values = _mm256_cvttpd_epi32(clamped);
    if constexpr (sizeof(T) == 2) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out_ + j), _mm_packus_epi32(values, values));
    } else {
      const __m128i words = _mm_packus_epi32(values, values);
      const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      std::memcpy(out_ + j, &bytes, sizeof(bytes));
    }
  }

  // One group alone: the scalar rule lane by lane unless every lane is inside.
  __attribute__((target("avx2"))) void One(int32_t j, const Group4& g) const
  {
    if (!g.inside) {
      alignas(32) double xs[4];
      alignas(32) double ys[4];
      _mm256_store_pd(xs, g.x);
      _mm256_store_pd(ys, g.y);
      for (int32_t l = 0; l < 4; ++l) {
        const bool centre = j + l == cx_ && dy_ == 0;
        out_[j + l] =
            ScalarSample<T>(input_, p_, i_, j + l, centre ? static_cast<double>(j + l) : xs[l],
                            centre ? static_cast<double>(i_) : ys[l], w_, h_, lowest_, highest_);
      }
      return;
    }
    const Taps4 wx = CubicTaps4(g.x, _mm256_cvtepi32_pd(g.xi));
    const Taps4 wy = CubicTaps4(g.y, _mm256_cvtepi32_pd(g.yi));
    __m128i offsets = Offsets(g);
    __m256d v = _mm256_setzero_pd();
    for (int32_t r = 0; r < 4; ++r) {
      __m256d sample[4];
      GatherRow4<T>(base_, offsets, sample);
      for (int32_t c = 0; c < 4; ++c) {
        v = v + sample[c] * wx.w[c] * wy.w[r];
      }
      offsets = _mm_add_epi32(offsets, _mm_set1_epi32(stride_));
    }
    Store(j, v);
  }

  // Two groups whose lanes are all inside: their sums, each in the scalar order, interleaved so
  // that one chain of additions runs while the other waits.
  __attribute__((target("avx2"))) void Two(int32_t j, const Group4& a, const Group4& b) const
  {
    const Taps4 ax = CubicTaps4(a.x, _mm256_cvtepi32_pd(a.xi));
    const Taps4 ay = CubicTaps4(a.y, _mm256_cvtepi32_pd(a.yi));
    const Taps4 bx = CubicTaps4(b.x, _mm256_cvtepi32_pd(b.xi));
    const Taps4 by = CubicTaps4(b.y, _mm256_cvtepi32_pd(b.yi));
    __m128i aOffsets = Offsets(a);
    __m128i bOffsets = Offsets(b);
    __m256d av = _mm256_setzero_pd();
    __m256d bv = _mm256_setzero_pd();
    for (int32_t r = 0; r < 4; ++r) {
      __m256d as[4];
      __m256d bs[4];
      GatherRow4<T>(base_, aOffsets, as);
      GatherRow4<T>(base_, bOffsets, bs);
      for (int32_t c = 0; c < 4; ++c) {
        av = av + as[c] * ax.w[c] * ay.w[r];
        bv = bv + bs[c] * bx.w[c] * by.w[r];
      }
      aOffsets = _mm_add_epi32(aOffsets, _mm_set1_epi32(stride_));
      bOffsets = _mm_add_epi32(bOffsets, _mm_set1_epi32(stride_));
    }
    Store(j, av);
    Store(j + 4, bv);
  }

  __attribute__((target("avx512f,avx512dq,avx512vl"))) Group8 Prepare8(int32_t j) const
  {
    const __m256i ones = _mm256_set1_epi32(1);
    const int32_t first = j - cx_;
    const __m256i dx =
        _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m512d s;
    if (first >= 0) {
      s = _mm512_loadu_pd(scales_ + first);
    } else if (first + 7 < 0) {
      s = _mm512_maskz_permutexvar_pd(kAll8, _mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0),
                                      _mm512_loadu_pd(scales_ - first - 7));
    } else {
      s = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), kAll8, _mm256_abs_epi32(dx), scales_, 8);
    }
    Group8 g;
    g.x = s * CvtI32(dx) + _mm512_set1_pd(cx_);
    g.y = s * _mm512_set1_pd(dy_) + _mm512_set1_pd(cy_);
    g.xi = TruncI32(g.x);
    g.yi = TruncI32(g.y);
    __m256i outside =
        _mm256_or_si256(_mm256_cmpgt_epi32(ones, g.xi), _mm256_cmpgt_epi32(ones, g.yi));
    outside = _mm256_or_si256(outside, _mm256_cmpgt_epi32(g.xi, _mm256_set1_epi32(w_ - 4)));
    outside = _mm256_or_si256(outside, _mm256_cmpgt_epi32(g.yi, _mm256_set1_epi32(h_ - 4)));
    if (dy_ == 0) {
      outside = _mm256_or_si256(outside, _mm256_cmpeq_epi32(dx, _mm256_setzero_si256()));
    }
    g.inside = _mm256_movemask_epi8(outside) == 0;
    return g;
  }

  // The first tap's byte offsets, one row further on each step of Sum8.
  __attribute__((target("avx512f,avx512dq,avx512vl"))) __m256i Offsets8(const Group8& g) const
  {
    const __m256i ones = _mm256_set1_epi32(1);
    return _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_sub_epi32(g.yi, ones), _mm256_set1_epi32(stride_)),
        _mm256_mullo_epi32(_mm256_sub_epi32(g.xi, ones), _mm256_set1_epi32(sizeof(T))));
  }

  // The four taps of one source row at eight lanes: one 64-bit load per lane (of which 8-bit
  // samples use the low four bytes; the load stays within the plane, since the last row read is
  // followed by another), each tap widened to a double.
  __attribute__((target("avx512f,avx512dq,avx512vl"))) void GatherRow8(__m256i offsets,
                                                                       __m512d (&sample)[4]) const
  {
    const __m512i four =
        _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), kAll8, offsets, base_, 1);
    constexpr int32_t kBits = 8 * static_cast<int32_t>(sizeof(T));
    const __m512i mask = _mm512_set1_epi64((int64_t{1} << kBits) - 1);
    for (int32_t c = 0; c < 4; ++c) {
      sample[c] = CvtI64((four >> (c * kBits)) & mask);
    }
  }

  // Whether the group's taps lie in runs of its source rows (always false for 8-bit samples).
  __attribute__((target("avx512f,avx512dq,avx512vl"))) Run8 RunOf8(const Group8& g) const
  {
    Run8 run{};
    if constexpr (sizeof(T) == 2) {
      const int32_t left = _mm256_cvtsi256_si32(g.xi);
      // Along eight lanes the rows change monotonically, so the first or the last lane has the
      // top row; lanes more than a row below it, or left of the first lane, are not near.
      const int32_t top = std::min(_mm256_cvtsi256_si32(g.yi), _mm256_extract_epi32(g.yi, 7));
      const __m256i places = _mm256_sub_epi32(g.xi, _mm256_set1_epi32(left));
      const __m256i rows = _mm256_sub_epi32(g.yi, _mm256_set1_epi32(top));
      run.near =
          left + 15 <= w_ &&
          _mm256_cmp_epu32_mask(places, _mm256_set1_epi32(kRunSpread), _MM_CMPINT_LE) == kAll8 &&
          _mm256_cmp_epu32_mask(rows, _mm256_set1_epi32(1), _MM_CMPINT_LE) == kAll8;
      run.lower = _mm256_cmpeq_epi32_mask(rows, _mm256_set1_epi32(1));
      if (run.near) {
        const __m512i at = _mm512_maskz_cvtepi32_epi64(kAll8, places);
        for (int32_t c = 0; c < 4; ++c) {
          run.index[c] = _mm512_add_epi64(at, _mm512_set1_epi64(c));
        }
        run.first = base_ + static_cast<ptrdiff_t>(top - 1) * stride_ +
                    static_cast<ptrdiff_t>(left - 1) * static_cast<ptrdiff_t>(sizeof(T));
      }
    }
    return run;
  }

  // The four taps of source row r (0 .. 3) of a group in runs, as GatherRow8 gives them: the run
  // of columns left - 1 .. left + 14, each widened once.
  __attribute__((target("avx512f,avx512dq,avx512vl"))) void RunRow8(const Run8& run, int32_t r,
                                                                    __m512d (&sample)[4]) const
  {
    const uint8_t* from = run.first + static_cast<ptrdiff_t>(r) * stride_;
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m512d low = CvtI32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(words)));
    const __m512d high = CvtI32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(words, 1)));
    for (int32_t c = 0; c < 4; ++c) {
      sample[c] = _mm512_permutex2var_pd(low, run.index[c], high);
    }
    if (run.lower != 0) {
      // The lanes a row lower read the next row's run for the same tap.
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + stride_));
      const __m512d nextLow = CvtI32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(next)));
      const __m512d nextHigh = CvtI32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(next, 1)));
      for (int32_t c = 0; c < 4; ++c) {
        sample[c] = _mm512_mask_mov_pd(sample[c], run.lower,
                                       _mm512_permutex2var_pd(nextLow, run.index[c], nextHigh));
      }
    }
  }

  // Above the top: the top; below zero: the lowest; else truncated (as Store, eight lanes).
  __attribute__((target("avx512f,avx512dq,avx512vl"))) void Store8(int32_t j, __m512d v) const
  {
    const __m512d top = _mm512_set1_pd(highest_);
    __m512d clamped = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, top, _CMP_GT_OQ), v, top);
    clamped = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_LT_OQ), clamped,
                                   _mm512_set1_pd(lowest_));
    const __m256i values = TruncI32(clamped);
    if constexpr (sizeof(T) == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out_ + j),
                       _mm256_maskz_cvtepi32_epi16(kAll8, values));
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out_ + j),
                       _mm256_maskz_cvtepi32_epi8(kAll8, values));
    }
  }

  // Two groups of eight whose lanes are all inside, their chains of additions interleaved.
  __attribute__((target("avx512f,avx512dq,avx512vl"))) void Two8(int32_t j, const Group8& a,
                                                                 const Group8& b) const
  {
    const Taps8 ax = CubicTaps8(a.x, CvtI32(a.xi));
    const Taps8 ay = CubicTaps8(a.y, CvtI32(a.yi));
    const Taps8 bx = CubicTaps8(b.x, CvtI32(b.xi));
    const Taps8 by = CubicTaps8(b.y, CvtI32(b.yi));
    __m256i aOffsets = Offsets8(a);
    __m256i bOffsets = Offsets8(b);
    const __m256i step = _mm256_set1_epi32(stride_);
    __m512d av = _mm512_setzero_pd();
    __m512d bv = _mm512_setzero_pd();
    for (int32_t r = 0; r < 4; ++r) {
      __m512d as[4];
      __m512d bs[4];
      GatherRow8(aOffsets, as);
      GatherRow8(bOffsets, bs);
      for (int32_t c = 0; c < 4; ++c) {
        av = av + as[c] * ax.w[c] * ay.w[r];
        bv = bv + bs[c] * bx.w[c] * by.w[r];
      }
      aOffsets = _mm256_add_epi32(aOffsets, step);
      bOffsets = _mm256_add_epi32(bOffsets, step);
    }
    Store8(j, av);
    Store8(j + 8, bv);
  }

  // One group of eight: inside, its sums; else the four-lane steps.
  __attribute__((target("avx512f,avx512dq,avx512vl"))) void One8(int32_t j, const Group8& g) const
  {
    if (!g.inside) {
      One(j, Prepare(j));
      One(j + 4, Prepare(j + 4));
      return;
    }
    const Taps8 wx = CubicTaps8(g.x, CvtI32(g.xi));
    const Taps8 wy = CubicTaps8(g.y, CvtI32(g.yi));
    __m256i offsets = Offsets8(g);
    __m512d v = _mm512_setzero_pd();
    for (int32_t r = 0; r < 4; ++r) {
      __m512d sample[4];
      GatherRow8(offsets, sample);
      for (int32_t c = 0; c < 4; ++c) {
        v = v + sample[c] * wx.w[c] * wy.w[r];
      }
      offsets = _mm256_add_epi32(offsets, _mm256_set1_epi32(stride_));
    }
    Store8(j, v);
  }

  void Tail(int32_t j) const
  {
    const int32_t dx = j - cx_;
    const double s = scales_[dx < 0 ? -dx : dx];
    double x = s * dx + cx_;
    double y = s * dy_ + cy_;
    if (dx == 0 && dy_ == 0) {
      x = j;
      y = i_;
    }
    out_[j] = ScalarSample<T>(input_, p_, i_, j, x, y, w_, h_, lowest_, highest_);
  }

  int32_t Width() const { return w_; }
  int32_t Stride() const { return stride_; }

private:
  const VXBuffer2D* input_;
  uint32_t p_;
  int32_t i_;
  int32_t cx_;
  int32_t cy_;
  int32_t w_;
  int32_t h_;
  int32_t dy_;
  const double* scales_;
  double lowest_;
  double highest_;
  T* out_;
  const uint8_t* base_;
  int32_t stride_;
};

// The row with AVX2, eight then four samples at a time, the rest by the scalar rule: positions,
// weights and the 16 products are the scalar rule's doubles lane by lane (no fused multiply-add),
// the taps gathered from the source rows. Byte offsets into the plane must fit 32 bits.
template <class T>
__attribute__((target("avx2"))) void
ResampleRowWide(const VXBuffer2D* input, T* out, uint32_t p, int32_t i, int32_t cx, int32_t cy,
                const double* scales, double lowest, double highest)
{
  const WideRow<T> row(input, out, p, i, cx, cy, scales, lowest, highest);
  const int32_t w = row.Width();
  int32_t j = 0;
  for (; j + 8 <= w; j += 8) {
    const Group4 a = row.Prepare(j);
    const Group4 b = row.Prepare(j + 4);
    if (a.inside && b.inside) {
      row.Two(j, a, b);
    } else {
      row.One(j, a);
      row.One(j + 4, b);
    }
  }
  for (; j + 4 <= w; j += 4) {
    row.One(j, row.Prepare(j));
  }
  for (; j < w; ++j) {
    row.Tail(j);
  }
}

// The row with AVX-512, sixteen then eight samples at a time, the rest as ResampleRowWide: the
// same doubles lane by lane.
template <class T>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void
ResampleRowWidest(const VXBuffer2D* input, T* out, uint32_t p, int32_t i, int32_t cx, int32_t cy,
                  const double* scales, double lowest, double highest)
{
  const WideRow<T> row(input, out, p, i, cx, cy, scales, lowest, highest);
  const int32_t w = row.Width();
  int32_t j = 0;
  for (; j + 16 <= w; j += 16) {
    const Group8 a = row.Prepare8(j);
    const Group8 b = row.Prepare8(j + 8);
    if (a.inside && b.inside) {
      row.Two8(j, a, b);
    } else {
      row.One8(j, a);
      row.One8(j + 8, b);
    }
  }
  for (; j + 8 <= w; j += 8) {
    row.One8(j, row.Prepare8(j));
  }
  for (; j + 4 <= w; j += 4) {
    row.One(j, row.Prepare(j));
  }
  for (; j < w; ++j) {
    row.Tail(j);
  }
}

// Columns j0 .. j1 - 1 of a row as ResampleRowWidest makes them.
template <class T>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void
ResampleColumnsWidest(const WideRow<T>& row, int32_t j0, int32_t j1)
{
  int32_t j = j0;
  for (; j + 16 <= j1; j += 16) {
    const Group8 a = row.Prepare8(j);
    const Group8 b = row.Prepare8(j + 8);
    if (a.inside && b.inside) {
      row.Two8(j, a, b);
    } else {
      row.One8(j, a);
      row.One8(j + 8, b);
    }
  }
  for (; j + 8 <= j1; j += 8) {
    row.One8(j, row.Prepare8(j));
  }
  for (; j + 4 <= j1; j += 4) {
    row.One(j, row.Prepare(j));
  }
  for (; j < j1; ++j) {
    row.Tail(j);
  }
}

// The lanes of a group in reverse order.
__attribute__((target("avx512f,avx512dq,avx512vl"))) inline __m512d Reversed(__m512d v)
{
  return _mm512_maskz_permutexvar_pd(kAll8, _mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0), v);
}

// Four groups of eight whose lanes are all inside: columns right .. right + 7 (dx = m .. m + 7)
// and their mirrors left .. left + 7 (dx = -m - 7 .. -m) of rows cy - d and cy + d. Both rows
// read their scales from one row of the table, so a column's position across (x, its integer
// part and its weights) is the same doubles in both rows; and a column and its mirror take the
// scale at the same |dx|, so their positions down are the same doubles, the mirror's lanes in
// reverse order. Each weight is computed once and each sum is the scalar rule's.
template <class T>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void
Quad8(const WideRow<T>& up, const WideRow<T>& down, int32_t right, int32_t left, const Group8& ur,
      const Group8& dr, const Group8& ul, const Group8& dl)
{
  const Taps8 xr = CubicTaps8(ur.x, CvtI32(ur.xi));
  const Taps8 xl = CubicTaps8(ul.x, CvtI32(ul.xi));
  const Taps8 yu = CubicTaps8(ur.y, CvtI32(ur.yi));
  const Taps8 yd = CubicTaps8(dr.y, CvtI32(dr.yi));
  __m256i offsets[4] = {up.Offsets8(ur), down.Offsets8(dr), up.Offsets8(ul), down.Offsets8(dl)};
  const Run8 runs[4] = {up.RunOf8(ur), down.RunOf8(dr), up.RunOf8(ul), down.RunOf8(dl)};
  const __m256i step = _mm256_set1_epi32(up.Stride());
  __m512d v[4] = {_mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd(),
                  _mm512_setzero_pd()};
  for (int32_t r = 0; r < 4; ++r) {
    const __m512d wy[4] = {yu.w[r], yd.w[r], Reversed(yu.w[r]), Reversed(yd.w[r])};
    for (int32_t g = 0; g < 4; ++g) {
      __m512d sample[4];
      if (runs[g].near) {
        up.RunRow8(runs[g], r, sample);
      } else {
        up.GatherRow8(offsets[g], sample);
      }
      const Taps8& wx = g < 2 ? xr : xl;
      for (int32_t c = 0; c < 4; ++c) {
        v[g] = v[g] + sample[c] * wx.w[c] * wy[g];
      }
      offsets[g] = _mm256_add_epi32(offsets[g], step);
    }
  }
  up.Store8(right, v[0]);
  down.Store8(right, v[1]);
  up.Store8(left, v[2]);
  down.Store8(left, v[3]);
}

// Rows cy - d and cy + d (d > 0, both in the image) with AVX-512: the columns about cx in
// mirrored groups of eight while every lane of the four is inside, the rest as
// ResampleRowWidest. The same samples as two calls of it.
template <class T>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void
ResampleRowPairWidest(const VXBuffer2D* input, T* upper, T* lower, uint32_t p, int32_t d,
                      int32_t cx, int32_t cy, const double* scales, double lowest, double highest)
{
  const WideRow<T> up(input, upper, p, cy - d, cx, cy, scales, lowest, highest);
  const WideRow<T> down(input, lower, p, cy + d, cx, cy, scales, lowest, highest);
  const int32_t w = up.Width();
  // The columns the mirrored groups leave: 0 .. from - 1 and to .. w - 1 (all of them when the
  // centre is too near an edge for a group on either side).
  int32_t from = w;
  int32_t to = w;
  if (cx >= 8 && cx + 8 < w) {
    int32_t m = 1;
    for (; cx - m - 7 >= 0 && cx + m + 7 < w; m += 8) {
      const int32_t right = cx + m;
      const int32_t left = cx - m - 7;
      const Group8 ur = up.Prepare8(right);
      const Group8 dr = down.Prepare8(right);
      const Group8 ul = up.Prepare8(left);
      const Group8 dl = down.Prepare8(left);
      if (ur.inside && dr.inside && ul.inside && dl.inside) {
        Quad8(up, down, right, left, ur, dr, ul, dl);
      } else {
        up.One8(right, ur);
        down.One8(right, dr);
        up.One8(left, ul);
        down.One8(left, dl);
      }
    }
    from = cx - m + 1;
    to = cx + m;
    // The centre column, between the groups.
    up.Tail(cx);
    down.Tail(cx);
  }
  for (const WideRow<T>* row : {&up, &down}) {
    ResampleColumnsWidest(*row, 0, from);
    ResampleColumnsWidest(*row, to, w);
  }
}

template <class T>
void ResampleAnyRow(const VXBuffer2D* input, T* out, uint32_t p, int32_t i, int32_t cx, int32_t cy,
                    const double* scales, double lowest, double highest, VectorWidth width)
{
  if (width == VectorWidth::Avx512) {
    ResampleRowWidest<T>(input, out, p, i, cx, cy, scales, lowest, highest);
  } else if (width == VectorWidth::Avx2) {
    ResampleRowWide<T>(input, out, p, i, cx, cy, scales, lowest, highest);
  } else {
    ResampleRow<T>(input, out, p, i, cx, cy, scales, lowest, highest);
  }
}

template <class T>
bool Resample(const VXBuffer2D* input, VXBuffer2D* output, const std::vector<double>& c, int32_t cx,
              int32_t cy, VectorWidth width)
{
  const int32_t w = input->GetWidth();
  const int32_t h = input->GetHeight();
  const double lowest = input->GetMinValue();
  const double highest = input->GetMaxValue(true);
  // The scale is symmetric in dx and dy: rows cy - d and cy + d share one row of scales.
  const int32_t maxDx = std::max(std::abs(cx), std::abs(w - 1 - cx));
  const int32_t maxDy = std::max(std::abs(cy), std::abs(h - 1 - cy));
  std::vector<double> scales;
  std::vector<uint32_t> indexes;
  try {
    scales.resize(static_cast<size_t>(maxDx) + 1);
    indexes.resize(static_cast<size_t>(maxDx) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::shared_ptr<const ScaleTable> table = SharedScaleTable(c, maxDx, maxDy);
  if (!table) {
    return false;
  }
  for (int32_t d = 0; d <= maxDy; ++d) {
    const bool above = cy - d >= 0 && cy - d < h;
    const bool below = d != 0 && cy + d >= 0 && cy + d < h;
    if (!above && !below) {
      continue;
    }
    table->Row(d, scales.data(), indexes.data(), width);
    for (uint32_t p = 0; p < input->GetChannels(); ++p) {
      if (above && below && width == VectorWidth::Avx512) {
        ResampleRowPairWidest<T>(input, RowOf<T>(output, p, cy - d), RowOf<T>(output, p, cy + d), p,
                                 d, cx, cy, scales.data(), lowest, highest);
        continue;
      }
      if (above) {
        ResampleAnyRow<T>(input, RowOf<T>(output, p, cy - d), p, cy - d, cx, cy, scales.data(),
                          lowest, highest, width);
      }
      if (below) {
        ResampleAnyRow<T>(input, RowOf<T>(output, p, cy + d), p, cy + d, cx, cy, scales.data(),
                          lowest, highest, width);
      }
    }
  }
  return true;
}

// In place, one plane after another: the rows from the outermost inwards, both sides of the
// centre at each distance, each made into a row kept aside and written back once no row still to
// be made reads it (by the table's reach). False, with the image untouched, when the table is not
// packed, when more than kMaxKept rows a side would be kept aside, or without memory.
constexpr int64_t kMaxKept = 64;

template <class T>
bool ResampleInPlace(VXBuffer2D* image, const std::vector<double>& c, int32_t cx, int32_t cy,
                     VectorWidth width)
{
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  const double lowest = image->GetMinValue();
  const double highest = image->GetMaxValue(true);
  const int32_t maxDx = std::max(std::abs(cx), std::abs(w - 1 - cx));
  const int32_t maxDy = std::max(std::abs(cy), std::abs(h - 1 - cy));
  const auto rowSamples = static_cast<size_t>(w);
  std::vector<double> scales;
  std::vector<uint32_t> indexes;
  std::vector<int32_t> upTo;
  std::vector<T> kept;
  int64_t keptRows = 1;
  std::shared_ptr<const ScaleTable> table;
  try {
    table = SharedScaleTable(c, maxDx, maxDy);
    if (!table || !table->Packed() || table->Reach().empty()) {
      return false;
    }
    // upTo[d]: the farthest source row that any row at distance d or nearer reads. While the
    // rows at d are made, those at d .. upTo[d] are kept aside.
    upTo = table->Reach();
    for (size_t d = 0; d < upTo.size(); ++d) {
      if (d > 0) {
        upTo[d] = std::max(upTo[d], upTo[d - 1]);
      }
      keptRows = std::max<int64_t>(keptRows, int64_t{upTo[d]} - static_cast<int64_t>(d) + 1);
    }
    if (keptRows > kMaxKept) {
      return false;
    }
    scales.resize(static_cast<size_t>(maxDx) + 1);
    indexes.resize(static_cast<size_t>(maxDx) + 1);
    kept.resize(2 * static_cast<size_t>(keptRows) * rowSamples);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto slot = [&](int32_t side, int32_t d) {
    return kept.data() + (static_cast<size_t>(side) * static_cast<size_t>(keptRows) +
                          static_cast<size_t>(d % keptRows)) *
                             rowSamples;
  };
  for (uint32_t p = 0; p < image->GetChannels(); ++p) {
    // Per side (0 above the centre, 1 below): the rows kept aside run from outer in to inner,
    // the last made; none when outer < inner.
    int32_t outer[2] = {-1, -1};
    int32_t inner[2] = {0, 0};
    for (int32_t d = maxDy; d >= 0; --d) {
      const int32_t rows[2] = {cy - d, cy + d};
      const bool made[2] = {rows[0] >= 0 && rows[0] < h, d != 0 && rows[1] >= 0 && rows[1] < h};
      if (made[0] || made[1]) {
        table->Row(d, scales.data(), indexes.data(), width);
      }
      const bool pair = made[0] && made[1] && width == VectorWidth::Avx512;
      if (pair) {
        ResampleRowPairWidest<T>(image, slot(0, d), slot(1, d), p, d, cx, cy, scales.data(), lowest,
                                 highest);
      }
      for (int32_t side = 0; side < 2; ++side) {
        if (made[side]) {
          if (!pair) {
            ResampleAnyRow<T>(image, slot(side, d), p, rows[side], cx, cy, scales.data(), lowest,
                              highest, width);
          }
          outer[side] = outer[side] < inner[side] ? d : outer[side];
          inner[side] = d;
        }
      }
      // Both rows at d are made before either side writes back: each may read the other.
      const int32_t limit = d > 0 ? upTo[static_cast<size_t>(d) - 1] : -1;
      for (int32_t side = 0; side < 2; ++side) {
        const int32_t sign = side == 0 ? -1 : 1;
        for (; outer[side] >= inner[side] && outer[side] > limit; --outer[side]) {
          std::memcpy(RowOf<T>(image, p, cy + sign * outer[side]), slot(side, outer[side]),
                      rowSamples * sizeof(T));
        }
      }
    }
  }
  return true;
}

} // namespace

Algorithm_Distortion::Algorithm_Distortion(BufferTools* tools, const double* coefficients,
                                           uint8_t count, int32_t centreX, int32_t centreY)
    : AlgorithmSingleInput(tools), centreX_(centreX), centreY_(centreY)
{
  if (coefficients != nullptr) {
    coefficients_.assign(coefficients, coefficients + count);
  }
}

Algorithm_Distortion::~Algorithm_Distortion() = default;

bool Algorithm_Distortion::SupportsInPlace()
{
  return false;
}

bool Algorithm_Distortion::IsIdentity() const
{
  if (coefficients_[0] != 0.0) {
    return false;
  }
  for (size_t k = 2; k < coefficients_.size(); ++k) {
    if (coefficients_[k] != 0.0) {
      return false;
    }
  }
  return coefficients_.size() == 1 || coefficients_[1] == 1.0 || coefficients_[1] == 0.0;
}

bool Algorithm_Distortion::Process(VXBuffer2D* output)
{
  if (!velor::processing::OutputTakesInput(*this, output) || coefficients_.empty()) {
    return false;
  }
  if (IsIdentity()) {
    return CopyBuffer(tools_, input_, output, false);
  }
  static const VectorWidth width = velor::processing::WidestVectors();
  return velor::processing::DistortionResample(input_, output, coefficients_, centreX_, centreY_,
                                               width);
}

namespace velor::processing {

bool DistortionScaleRow(const std::vector<double>& coefficients, int32_t maxDx, int32_t maxDy,
                        int32_t dy, VectorWidth width, std::vector<double>& scales)
{
  if (maxDx < 0 || dy < 0 || dy > maxDy) {
    return false;
  }
  try {
    const std::shared_ptr<const ScaleTable> table = SharedScaleTable(coefficients, maxDx, maxDy);
    if (!table) {
      return false;
    }
    std::vector<uint32_t> indexes(static_cast<size_t>(maxDx) + 1);
    scales.resize(static_cast<size_t>(maxDx) + 1);
    table->Row(dy, scales.data(), indexes.data(), width);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool DistortionResampleInPlace(VXBuffer2D* image, const std::vector<double>& coefficients,
                               int32_t centreX, int32_t centreY, VectorWidth width)
{
  if (image == nullptr || coefficients.empty()) {
    return false;
  }
  const int64_t span = static_cast<int64_t>(image->GetHeight()) * image->GetStride() + 8;
  const VectorWidth rows = span < (int64_t{1} << 31) ? width : VectorWidth::Scalar;
  switch (image->GetContainerBits()) {
  case 8:
    return ResampleInPlace<uint8_t>(image, coefficients, centreX, centreY, rows);
  case 16:
    return ResampleInPlace<uint16_t>(image, coefficients, centreX, centreY, rows);
  default:
    return false;
  }
}

bool DistortionResample(const VXBuffer2D* input, VXBuffer2D* output,
                        const std::vector<double>& coefficients, int32_t centreX, int32_t centreY,
                        VectorWidth width)
{
  if (input == nullptr || output == nullptr || coefficients.empty()) {
    return false;
  }
  // The vector rows address the plane by 32-bit byte offsets.
  const int64_t span = static_cast<int64_t>(input->GetHeight()) * input->GetStride() + 8;
  const bool fits = span < (int64_t{1} << 31);
  switch (input->GetContainerBits()) {
  case 8:
    return Resample<uint8_t>(input, output, coefficients, centreX, centreY,
                             fits ? width : VectorWidth::Scalar);
  case 16:
    return Resample<uint16_t>(input, output, coefficients, centreX, centreY,
                              fits ? width : VectorWidth::Scalar);
  default:
    return false;
  }
}

} // namespace velor::processing
