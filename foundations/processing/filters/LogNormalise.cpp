#include "foundations/processing/filters/LogNormalise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "foundations/imaging/VXBuffer2D.h"

using namespace velor::processing;

namespace {

template <class T>
bool Plane(const VXBuffer2D* source, VXBuffer2D* destination, uint32_t channel)
{
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  const int64_t top = source->GetMaxValue(true);
  std::vector<int64_t> logs;
  try {
    logs.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int64_t lo = std::numeric_limits<int64_t>::max();
  int64_t hi = std::numeric_limits<int64_t>::min();
  for (int32_t y = 0; y < h; ++y) {
    const T* row = reinterpret_cast<const T*>(source->GetPlanePtr(channel) +
                                              static_cast<ptrdiff_t>(y) * source->GetStride());
    for (int32_t x = 0; x < w; ++x) {
      // A sample above the stated maximum would take the logarithm of a negative number.
      const int64_t s = std::min<int64_t>(row[x], top);
      const int64_t v =
          s == top ? 0 : static_cast<int64_t>(std::log(static_cast<double>(top - s)) * 1024.0);
      logs[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  const long double m = static_cast<long double>(top);
  const long double span = static_cast<long double>(hi - lo);
  for (int32_t y = 0; y < h; ++y) {
    T* row = reinterpret_cast<T*>(destination->GetPlanePtr(channel) +
                                  static_cast<ptrdiff_t>(y) * destination->GetStride());
    for (int32_t x = 0; x < w; ++x) {
      const int64_t v =
          logs[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const long double term = span > 0 ? m * static_cast<long double>(v - lo) / span : 0.0L;
      row[x] = static_cast<T>(static_cast<int64_t>(m - (term + 0.5L)));
    }
  }
  return true;
}

} // namespace

namespace velor::processing {

bool LogNormalise(BufferTools* tools, uint32_t channel, VXBuffer2D* destination,
                  const VXBuffer2D* source)
{
  if (tools == nullptr || source == nullptr || destination == nullptr ||
      channel >= source->GetChannels() || channel >= destination->GetChannels() ||
      source->GetPlanePtr(channel) == nullptr || destination->GetPlanePtr(channel) == nullptr ||
      source->GetWidth() != destination->GetWidth() ||
      source->GetHeight() != destination->GetHeight() ||
      source->GetContainerBits() != destination->GetContainerBits()) {
    return false;
  }
  switch (source->GetContainerBits()) {
  case 8:
    return Plane<uint8_t>(source, destination, channel);
  case 16:
    return Plane<uint16_t>(source, destination, channel);
  default:
    return false;
  }
}

} // namespace velor::processing
