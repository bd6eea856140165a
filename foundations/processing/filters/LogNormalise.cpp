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
T* RowOf(const VXBuffer2D* image, uint32_t plane, int32_t y)
{
  return reinterpret_cast<T*>(image->GetPlanePtr(plane) +
                              static_cast<ptrdiff_t>(y) * image->GetStride());
}

// Both steps depend on the sample value alone, so each is computed once per value into a table of
// top + 1 entries and the plane is only looked up: the scaled logarithm, whose range over the
// plane sets the stretch, and the stretched result. `bounded` tells whether every entry from the
// plane's least sample to its largest is at most top.
template <class T>
bool Table(const VXBuffer2D* source, uint32_t channel, std::vector<T>& results, bool& bounded)
{
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  const int64_t top = source->GetMaxValue(true);
  if (top < 0) {
    return false;
  }
  std::vector<int64_t> logs;
  try {
    logs.resize(static_cast<size_t>(top) + 1);
    results.resize(static_cast<size_t>(top) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t s = 0; s <= top; ++s) {
    logs[static_cast<size_t>(s)] =
        s == top ? 0 : static_cast<int64_t>(std::log(static_cast<double>(top - s)) * 1024.0);
  }
  // A sample above the stated maximum would take the logarithm of a negative number.
  const auto last = static_cast<T>(top);
  // The range of the logarithms over the plane: the table falls as the sample rises, so where it
  // does so over the samples' own range the ends of that range give it (the table is checked,
  // not assumed); else every sample's entry is taken.
  T least = last;
  T most = 0;
  for (int32_t y = 0; y < h; ++y) {
    const T* row = RowOf<T>(source, channel, y);
    for (int32_t x = 0; x < w; ++x) {
      const T v = std::min(row[x], last);
      least = std::min(least, v);
      most = std::max(most, v);
    }
  }
  int64_t lo = std::numeric_limits<int64_t>::max();
  int64_t hi = std::numeric_limits<int64_t>::min();
  bool falling = w > 0 && h > 0;
  for (size_t s = least; falling && s < most; ++s) {
    falling = logs[s + 1] <= logs[s];
  }
  if (falling) {
    lo = logs[most];
    hi = logs[least];
  } else {
    for (int32_t y = 0; y < h; ++y) {
      const T* row = RowOf<T>(source, channel, y);
      for (int32_t x = 0; x < w; ++x) {
        const int64_t v = logs[std::min(row[x], last)];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  const long double m = static_cast<long double>(top);
  const long double span = static_cast<long double>(hi - lo);
  for (int64_t s = 0; s <= top; ++s) {
    const int64_t v = logs[static_cast<size_t>(s)];
    const long double term = span > 0 ? m * static_cast<long double>(v - lo) / span : 0.0L;
    results[static_cast<size_t>(s)] = static_cast<T>(static_cast<int64_t>(m - (term + 0.5L)));
  }
  // Falling over the samples' range, every entry of that range has its logarithm between lo and
  // hi, and so its result between 0 and top.
  bounded = falling;
  return true;
}

template <class T>
bool Plane(const VXBuffer2D* source, VXBuffer2D* destination, uint32_t channel)
{
  std::vector<T> results;
  bool bounded = false;
  if (!Table(source, channel, results, bounded)) {
    return false;
  }
  const auto last = static_cast<T>(results.size() - 1);
  for (int32_t y = 0; y < source->GetHeight(); ++y) {
    const T* in = RowOf<T>(source, channel, y);
    T* out = RowOf<T>(destination, channel, y);
    for (int32_t x = 0; x < source->GetWidth(); ++x) {
      out[x] = results[std::min(in[x], last)];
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

bool LogNormaliseTable(uint32_t channel, const VXBuffer2D* source, std::vector<uint16_t>& table,
                       bool& bounded)
{
  bounded = false;
  if (source == nullptr || channel >= source->GetChannels() ||
      source->GetPlanePtr(channel) == nullptr || source->GetContainerBits() != 16) {
    return false;
  }
  return Table<uint16_t>(source, channel, table, bounded);
}

} // namespace velor::processing
