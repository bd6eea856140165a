// Plane statistics: samples in a range, mean, mean with standard deviation, minimum and maximum.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;
using kernels::StrideFits;

// Computes counts, means, deviations and extremes of a plane by scanning it row by row. Each
// template checks pointer, size and stride first and reports failure in its own way: -1 for a
// count, 0 for a mean, false for the others. Mean and MeanStdDev share the accumulator Sums, while
// the extremes keep running values that start from the first sample. The macros at the end
// generate the members, which only forward to these templates.
template <class T>
int32_t CountInRange(const T* src, int32_t w, int32_t h, int32_t low, int32_t high, int32_t stride)
{
  // Bounds are brought into the sample type's range, so -5 to 300 on 8-bit samples becomes 0 to
  // 255 and counts every sample.
  constexpr int32_t top = std::numeric_limits<T>::max();
  low = std::clamp(low, 0, top);
  high = std::clamp(high, 0, top);
  // The bounds are compared after clamping. The -1 returned here is what Percent, behind the
  // PercentInRange members, tests for and turns into 0 percent.
  if (src == nullptr || w < 1 || h <= 0 || high < low || !StrideFits<T>(w, h, stride)) {
    return -1;
  }
  // Counts wrap at 32 bits as the interface's result does.
  uint32_t count = 0;
  for (int32_t y = 0; y < h; ++y) {
    const T* row = RowAt(src, stride, y);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t v = row[x];
      // Both bounds are inclusive.
      count += (v >= low && v <= high) ? 1u : 0u;
    }
  }
  return static_cast<int32_t>(count);
}

// Sums of the samples and of their squares in double precision: exact integers as long as the
// sum of squares stays below 2^53, i.e. for any plane of up to two million 16-bit samples.
template <class T>
void Sums(const T* src, int32_t w, int32_t h, int32_t stride, double& sum, double* squares)
{
  sum = 0.0;
  double sq = 0.0;
  for (int32_t y = 0; y < h; ++y) {
    const T* row = RowAt(src, stride, y);
    int32_t x = 0;
    // Takes four samples per pass and leaves the rest to the loop below: with w = 10, columns 0 to
    // 7 go here and 8 and 9 there. The additions stay separate and in column order, so the split
    // does not change how the sum is rounded.
    for (; x + 4 <= w; x += 4) {
      const double a = row[x], b = row[x + 1], c = row[x + 2], d = row[x + 3];
      sum += a;
      sum += b;
      sum += c;
      sum += d;
      // A null `squares` means that the caller wants only the sum, which spares Mean the
      // multiplications.
      if (squares != nullptr) {
        sq += a * a;
        sq += b * b;
        sq += c * c;
        sq += d * d;
      }
    }
    for (; x < w; ++x) {
      const double a = row[x];
      sum += a;
      if (squares != nullptr) {
        sq += a * a;
      }
    }
  }
  if (squares != nullptr) {
    *squares = sq;
  }
}

template <class T>
float Mean(const T* src, int32_t w, int32_t h, int32_t stride)
{
  // An empty plane has no mean; 0 is the failure value rather than not-a-number.
  if (src == nullptr || w <= 0 || h <= 0 || !StrideFits<T>(w, h, stride)) {
    // A plane of zeros also has mean 0, so the result alone does not tell a failure from a black
    // plane.
    return 0.0f;
  }
  double sum = 0.0;
  Sums(src, w, h, stride, sum, nullptr);
  // The sides are converted before multiplying, because a product such as 50000 x 50000 overflows
  // 32 bits.
  const double k = 1.0 / (static_cast<double>(w) * static_cast<double>(h));
  return static_cast<float>(sum * k);
}

// Derives the deviation as the root of the mean square minus the squared mean, dividing by the
// number of samples and not by one less. Samples 2 and 4 give sum 6 and squares 20, so the mean is
// 3, the variance 10 - 9 = 1 and the deviation 1. On failure both outputs are left as they were.
template <class T>
bool MeanStdDev(const T* src, int32_t w, int32_t h, float& mean, float& stdDev, int32_t stride)
{
  if (src == nullptr || w <= 0 || h <= 0 || !StrideFits<T>(w, h, stride)) {
    return false;
  }
  double sum = 0.0;
  double squares = 0.0;
  Sums(src, w, h, stride, sum, &squares);
  const double k = 1.0 / (static_cast<double>(w) * static_cast<double>(h));
  // Kept in double for the variance; narrowing it to float first would spoil the difference of two
  // nearly equal numbers.
  const double m = k * sum;
  // Rounding can leave a constant plane's variance a hair below zero; that is zero.
  const double variance = std::max(0.0, k * squares - m * m);
  mean = static_cast<float>(m);
  stdDev = static_cast<float>(std::sqrt(variance));
  return true;
}

// Values nothing can beat: a scan stops once it reaches them. For floats these are the
// infinities, so that an infinity after the largest finite value is still found.
template <class T>
constexpr T Lowest()
{
  // Integer types have no infinity and use the numeric limit below: 0 for the unsigned samples.
  if constexpr (std::numeric_limits<T>::has_infinity) {
    return -std::numeric_limits<T>::infinity();
  }
  return std::numeric_limits<T>::lowest();
}
template <class T>
constexpr T Highest()
{
  if constexpr (std::numeric_limits<T>::has_infinity) {
    return std::numeric_limits<T>::infinity();
  }
  return std::numeric_limits<T>::max();
}

// One scan for both directions: `Minimum` fixes the comparison and the stopping value at compile
// time.
template <class T, bool Minimum>
bool Extreme(const T* src, int32_t w, int32_t h, T& out, int32_t stride)
{
  if (src == nullptr || w < 1 || h < 1 || !StrideFits<T>(w, h, stride)) {
    return false;
  }
  constexpr T bound = Minimum ? Lowest<T>() : Highest<T>();
  // Starting from a real sample means that the result is a value found in the plane. For floats, a
  // not-a-number in first place stays, since comparisons with it are false; one further on is
  // skipped for the same reason.
  T best = src[0];
  // The second condition ends the scan over rows, as the break below leaves only the current row.
  // If the first sample already equals the bound, no row is scanned.
  for (int32_t y = 0; y < h && best != bound; ++y) {
    const T* row = RowAt(src, stride, y);
    for (int32_t x = 0; x < w; ++x) {
      const T v = row[x];
      if (Minimum ? (v < best) : (v > best)) {
        best = v;
        if (best == bound) {
          break;
        }
      }
    }
  }
  // Written only on success; a refused call leaves `out` alone.
  out = best;
  return true;
}

// Finds both extremes in one pass. Unlike Extreme it does not stop early, since reaching one bound
// says nothing about the other.
template <class T>
bool MinMax(const T* src, int32_t w, int32_t h, T& min, T& max, int32_t stride)
{
  if (src == nullptr || w <= 0 || h <= 0 || !StrideFits<T>(w, h, stride)) {
    return false;
  }
  // Both start from the same sample, so a plane with a single value returns it twice.
  T lo = src[0];
  T hi = src[0];
  for (int32_t y = 0; y < h; ++y) {
    const T* row = RowAt(src, stride, y);
    for (int32_t x = 0; x < w; ++x) {
      const T v = row[x];
      if (v < lo) {
        lo = v;
      }
      if (v > hi) {
        hi = v;
      }
    }
  }
  // The outputs are set once, after the scan, so a refused call does not change them.
  min = lo;
  max = hi;
  return true;
}

} // namespace

// Counts and means of the integer sample types.
#define VX_INTEGER_STATISTICS(suffix, T)                                                           \
  int32_t BufferToolsGeneric::CountInRange##suffix(const T* src, const int32_t& w,                 \
                                                   const int32_t& h, const int32_t& low,           \
                                                   const int32_t& high, const int32_t& stride)     \
  {                                                                                                \
    return CountInRange(src, w, h, low, high, stride);                                             \
  }                                                                                                \
  float BufferToolsGeneric::Mean##suffix(const T* src, const int32_t& w, const int32_t& h,         \
                                         const int32_t& stride)                                    \
  {                                                                                                \
    return Mean(src, w, h, stride);                                                                \
  }                                                                                                \
  bool BufferToolsGeneric::MeanStdDev##suffix(const T* src, const int32_t& w, const int32_t& h,    \
                                              float& mean, float& stdDev, const int32_t& stride)   \
  {                                                                                                \
    return MeanStdDev(src, w, h, mean, stdDev, stride);                                            \
  }

// Extremes of every sample type.
#define VX_EXTREMES(suffix, T)                                                                     \
  bool BufferToolsGeneric::Min##suffix(const T* src, const int32_t& w, const int32_t& h, T& out,   \
                                       const int32_t& stride)                                      \
  {                                                                                                \
    return Extreme<T, true>(src, w, h, out, stride);                                               \
  }                                                                                                \
  bool BufferToolsGeneric::Max##suffix(const T* src, const int32_t& w, const int32_t& h, T& out,   \
                                       const int32_t& stride)                                      \
  {                                                                                                \
    return Extreme<T, false>(src, w, h, out, stride);                                              \
  }                                                                                                \
  bool BufferToolsGeneric::MinMax##suffix(const T* src, const int32_t& w, const int32_t& h,        \
                                          T& min, T& max, const int32_t& stride)                   \
  {                                                                                                \
    return MinMax(src, w, h, min, max, stride);                                                    \
  }

// Counts and means exist for the two integer types, while extremes cover float as well.
// CountInRange takes integer bounds and reads each sample into an int32_t, so it would drop the
// fraction of a float.
VX_INTEGER_STATISTICS(8u, uint8_t)
VX_INTEGER_STATISTICS(16u, uint16_t)
VX_EXTREMES(8u, uint8_t)
VX_EXTREMES(16u, uint16_t)
VX_EXTREMES(32f, float)

#undef VX_EXTREMES
#undef VX_INTEGER_STATISTICS
