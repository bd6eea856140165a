// Histogram, look-up table and in-range percentage of the portable kernel set. Counts and
// look-ups stop at the caller's array sizes: a sample past the table is neither counted nor
// mapped.

#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;

template <class T>
bool HistogramOf(const T* src, int32_t w, int32_t h, int32_t stride, int32_t* hist, int32_t bins)
{
  if (src == nullptr || hist == nullptr) {
    return false;
  }
  if (!kernels::StrideFits<T>(w, h, stride)) {
    return false;
  }
  for (int32_t i = 0; i < bins; ++i) {
    hist[i] = 0;
  }
  // Unsigned counters: a count past 2^31 wraps instead of being undefined.
  uint32_t* counts = reinterpret_cast<uint32_t*>(hist);
  for (int32_t y = 0; y < h; ++y) {
    const T* row = RowAt(src, stride, y);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t v = row[x];
      if (v < bins) {
        ++counts[v];
      }
    }
  }
  return true;
}

template <class T>
bool LookUp(const T* src, T* dst, const T* table, int32_t entries, int32_t w, int32_t h, int32_t ss,
            int32_t ds)
{
  if (table == nullptr) {
    return false;
  }
  return kernels::MapPlane(src, dst, w, h, ss, ds, [table, entries](T v) {
    return static_cast<int32_t>(v) < entries ? table[v] : v;
  });
}

// 100 x count / (w x h) in extended precision; an empty region has no samples in range.
float Percent(int32_t count, int32_t w, int32_t h)
{
  if (count == -1 || w <= 0 || h <= 0) {
    return 0.0f;
  }
  const long double area = static_cast<long double>(w) * static_cast<long double>(h);
  return static_cast<float>(100.0L * static_cast<long double>(count) / area);
}

} // namespace

bool BufferToolsGeneric::Histogram8u(const uint8_t* src, const int32_t& w, const int32_t& h,
                                     const int32_t& stride, int32_t* hist, int32_t bins)
{
  return HistogramOf(src, w, h, stride, hist, bins);
}

bool BufferToolsGeneric::Histogram16u(const uint16_t* src, const int32_t& w, const int32_t& h,
                                      const int32_t& stride, int32_t* hist, int32_t bins)
{
  return HistogramOf(src, w, h, stride, hist, bins);
}

bool BufferToolsGeneric::Lut8u(const uint8_t* src, uint8_t* dst, const uint8_t* table,
                               int32_t entries, const int32_t& w, const int32_t& h,
                               const int32_t& ss, const int32_t& ds)
{
  return LookUp(src, dst, table, entries, w, h, ss, ds);
}

bool BufferToolsGeneric::Lut16u(const uint16_t* src, uint16_t* dst, const uint16_t* table,
                                int32_t entries, const int32_t& w, const int32_t& h,
                                const int32_t& ss, const int32_t& ds)
{
  return LookUp(src, dst, table, entries, w, h, ss, ds);
}

float BufferToolsGeneric::PercentInRange8u(const uint8_t* src, const int32_t& w, const int32_t& h,
                                           const int32_t& low, const int32_t& high,
                                           const int32_t& stride)
{
  // Through the instance, so that a faster count replaces the generic one.
  return Percent(CountInRange8u(src, w, h, low, high, stride), w, h);
}

float BufferToolsGeneric::PercentInRange16u(const uint16_t* src, const int32_t& w, const int32_t& h,
                                            const int32_t& low, const int32_t& high,
                                            const int32_t& stride)
{
  return Percent(CountInRange16u(src, w, h, low, high, stride), w, h);
}
