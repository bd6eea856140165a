#include "foundations/processing/filters/PanoramicBand.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/VectorWidth.h"

using velor::processing::WideVectors;

namespace {

// The loops below are written once and inlined into a plain and an AVX2 function, so the vector
// function's target covers the inlined body and the compiler widens it.
template <class T>
[[gnu::always_inline]] inline uint32_t HighestLoop(const T* x, size_t n)
{
  T highest = 0;
  for (size_t i = 0; i < n; ++i) {
    highest = std::max(highest, x[i]);
  }
  return highest;
}

template <class T>
uint32_t HighestBody(const T* x, size_t n)
{
  return HighestLoop(x, n);
}

template <class T>
__attribute__((target("avx2"))) uint32_t HighestWide(const T* x, size_t n)
{
  return HighestLoop(x, n);
}

template <class T>
uint32_t HighestOf(const T* x, size_t n)
{
  return WideVectors() ? HighestWide(x, n) : HighestBody(x, n);
}

// band = x + offset - b with its range; every term is at most offset (65535 at most), so 32 bits
// hold the sums exactly. The range is kept in locals: through the references every store to the
// band could change it, and the loop would not vectorise.
template <class T>
[[gnu::always_inline]] inline void BandLoop(const T* x, const T* blurred, T* band, size_t n,
                                            uint32_t offset, int32_t& lowest, int32_t& highest)
{
  int32_t low = lowest;
  int32_t high = highest;
  for (size_t i = 0; i < n; ++i) {
    const auto value =
        static_cast<T>(static_cast<uint32_t>(x[i]) + offset - static_cast<uint32_t>(blurred[i]));
    band[i] = value;
    const auto v = static_cast<int32_t>(value);
    high = std::max(high, v);
    low = std::min(low, v);
  }
  lowest = low;
  highest = high;
}

template <class T>
void BandBody(const T* x, const T* blurred, T* band, size_t n, uint32_t offset, int32_t& lowest,
              int32_t& highest)
{
  BandLoop(x, blurred, band, n, offset, lowest, highest);
}

template <class T>
__attribute__((target("avx2"))) void BandWide(const T* x, const T* blurred, T* band, size_t n,
                                              uint32_t offset, int32_t& lowest, int32_t& highest)
{
  BandLoop(x, blurred, band, n, offset, lowest, highest);
}

template <class T>
void BandOf(const T* x, const T* blurred, T* band, size_t n, uint32_t offset, int32_t& lowest,
            int32_t& highest)
{
  if (WideVectors()) {
    BandWide(x, blurred, band, n, offset, lowest, highest);
  } else {
    BandBody(x, blurred, band, n, offset, lowest, highest);
  }
}

// With every sample at most offset, the blur (a floored weighted mean) is too, so x + offset - b
// lies in 0 .. 2 x offset, and the general form's sums tap x (x + offset - b) neither wrap nor
// leave a remainder: its quotient is x + offset - b exactly.
template <class T>
bool Difference(const T* x, T* band, T* blurred, T* work, int32_t width, int32_t height,
                const int32_t* tapsA, int32_t countA, uint32_t divisorA, const int32_t* tapsB,
                int32_t countB, uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
                bool& handled)
{
  handled = false;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (x == nullptr || band == nullptr || blurred == nullptr || work == nullptr || width <= 0 ||
      height <= 0 || tapsA == nullptr || countA != 1 || tapsA[0] <= 0 ||
      static_cast<uint32_t>(tapsA[0]) != divisorA || offset < 0 || offset > 65535) {
    return true;
  }
  if (HighestOf(x, n) > static_cast<uint32_t>(offset)) {
    return true;
  }
  int32_t lowest = static_cast<int32_t>(2u * static_cast<uint32_t>(offset));
  int32_t highest = 0;
  handled = true;
  const auto rowBytes = static_cast<int32_t>(static_cast<size_t>(width) * sizeof(T));
  if (!velor::processing::SeparableConvolve(x, blurred, work, width, height, tapsB, countB,
                                            divisorB, rowBytes, rowBytes, false)) {
    return false;
  }
  BandOf(x, blurred, band, n, static_cast<uint32_t>(offset), lowest, highest);
  minOut = lowest;
  maxOut = highest;
  return true;
}

} // namespace

namespace velor::processing {

bool SingleTapDifference(const uint16_t* x, uint16_t* band, uint16_t* blurred, uint16_t* work,
                         int32_t width, int32_t height, const int32_t* tapsA, int32_t countA,
                         uint32_t divisorA, const int32_t* tapsB, int32_t countB, uint32_t divisorB,
                         int32_t offset, int32_t& minOut, int32_t& maxOut, bool& handled)
{
  return Difference(x, band, blurred, work, width, height, tapsA, countA, divisorA, tapsB, countB,
                    divisorB, offset, minOut, maxOut, handled);
}

bool SingleTapDifference(const uint32_t* x, uint32_t* band, uint32_t* blurred, uint32_t* work,
                         int32_t width, int32_t height, const int32_t* tapsA, int32_t countA,
                         uint32_t divisorA, const int32_t* tapsB, int32_t countB, uint32_t divisorB,
                         int32_t offset, int32_t& minOut, int32_t& maxOut, bool& handled)
{
  return Difference(x, band, blurred, work, width, height, tapsA, countA, divisorA, tapsB, countB,
                    divisorB, offset, minOut, maxOut, handled);
}

} // namespace velor::processing
