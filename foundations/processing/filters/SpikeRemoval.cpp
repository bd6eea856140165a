#include "foundations/processing/filters/SpikeRemoval.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "foundations/imaging/VXBuffer2D.h"

namespace {

template <class T>
T* RowOf(T* plane, int32_t row, int32_t stride)
{
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(plane) +
                              static_cast<ptrdiff_t>(row) * stride);
}

template <class T>
const T* RowOf(const T* plane, int32_t row, int32_t stride)
{
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(plane) +
                                    static_cast<ptrdiff_t>(row) * stride);
}

// The eight-neighbour clamp of one row off the border; true when a sample changed.
template <class T>
bool ClampToNeighbours(const T* above, const T* row, const T* below, T* out, int32_t width)
{
  out[0] = row[0];
  out[width - 1] = row[width - 1];
  uint32_t changed = 0;
  for (int32_t x = 1; x + 1 < width; ++x) {
    const T lo = std::min({above[x - 1], above[x], above[x + 1], row[x - 1], row[x + 1],
                           below[x - 1], below[x], below[x + 1]});
    const T hi = std::max({above[x - 1], above[x], above[x + 1], row[x - 1], row[x + 1],
                           below[x - 1], below[x], below[x + 1]});
    const T v = row[x];
    const T clamped = std::min(std::max(v, lo), hi);
    changed |= static_cast<uint32_t>(clamped != v);
    out[x] = clamped;
  }
  return changed != 0;
}

// The range of the ring of 16 around each centre (cy, x), x = 2 .. width - 3, from the five rows
// cy - 2 .. cy + 2; columnLo and columnHi are work rows of width samples.
template <class T>
void RingRanges(const T* const (&rows)[5], int32_t width, T* lo, T* hi, T* columnLo, T* columnHi)
{
  for (int32_t x = 0; x < width; ++x) {
    columnLo[x] = std::min(rows[0][x], rows[4][x]);
    columnHi[x] = std::max(rows[0][x], rows[4][x]);
  }
  for (int32_t x = 2; x < width - 2; ++x) {
    lo[x] =
        std::min({columnLo[x - 2], columnLo[x - 1], columnLo[x], columnLo[x + 1], columnLo[x + 2]});
    hi[x] =
        std::max({columnHi[x - 2], columnHi[x - 1], columnHi[x], columnHi[x + 1], columnHi[x + 2]});
  }
  for (int32_t x = 0; x < width; ++x) {
    columnLo[x] = std::min({rows[1][x], rows[2][x], rows[3][x]});
    columnHi[x] = std::max({rows[1][x], rows[2][x], rows[3][x]});
  }
  for (int32_t x = 2; x < width - 2; ++x) {
    lo[x] = std::min({lo[x], columnLo[x - 2], columnLo[x + 2]});
    hi[x] = std::max({hi[x], columnHi[x - 2], columnHi[x + 2]});
  }
}

// The ring-of-16 clamp in place. A sample is clamped by the centres within one row and column
// of it, in raster order of the centres; the ranges come from the plane as it stood before this
// pass, so each row is kept aside before it is changed, for the ranges of the rows below.
template <class T>
bool ClampToRings(T* plane, int32_t width, int32_t height, int32_t stride)
{
  constexpr int32_t kSpan = 3; // centre rows whose ranges an output row uses
  constexpr int32_t kKept = 4; // rows kept aside
  const auto w = static_cast<size_t>(width);
  std::vector<T> work;
  try {
    work.resize(w * (2 * kSpan + 2 + kKept));
  } catch (const std::bad_alloc&) {
    return false;
  }
  T* columnLo = work.data() + w * 2 * kSpan;
  T* columnHi = columnLo + w;
  T* kept = columnHi + w;
  auto slotLo = [&](int32_t cy) { return work.data() + w * 2 * static_cast<size_t>(cy % kSpan); };
  int32_t keptUpTo = 0; // rows 1 .. keptUpTo are in kept, by row % kKept
  auto source = [&](int32_t y) -> const T* {
    return y >= 1 && y <= keptUpTo ? kept + w * static_cast<size_t>(y % kKept)
                                   : RowOf(static_cast<const T*>(plane), y, stride);
  };
  int32_t ready = 1; // the last centre row whose ranges are computed
  for (int32_t y = 1; y < height - 1; ++y) {
    T* out = RowOf(plane, y, stride);
    std::memcpy(kept + w * static_cast<size_t>(y % kKept), out, w * sizeof(T));
    keptUpTo = y;
    const int32_t firstCentre = std::max(2, y - 1);
    const int32_t lastCentre = std::min(height - 3, y + 1);
    for (; ready < lastCentre; ++ready) {
      const int32_t cy = ready + 1;
      const T* const rows[5] = {source(cy - 2), source(cy - 1), source(cy), source(cy + 1),
                                source(cy + 2)};
      T* lo = slotLo(cy);
      RingRanges(rows, width, lo, lo + w, columnLo, columnHi);
    }
    for (int32_t cy = firstCentre; cy <= lastCentre; ++cy) {
      const T* lo = slotLo(cy);
      const T* hi = lo + w;
      for (int32_t offset = -1; offset <= 1; ++offset) {
        // Centres cx = x + offset within 2 .. width - 3.
        const int32_t from = std::max(0, 2 - offset);
        const int32_t to = std::min(width, width - 2 - offset);
        for (int32_t x = from; x < to; ++x) {
          out[x] = std::min(std::max(out[x], lo[x + offset]), hi[x + offset]);
        }
      }
    }
  }
  return true;
}

template <class T>
bool Spikes(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
            int32_t dstStride)
{
  if (!(1 < width / 2 && 1 < height - 1)) {
    return false;
  }
  const auto rowBytes = static_cast<size_t>(width) * sizeof(T);
  std::memcpy(RowOf(dst, 0, dstStride), RowOf(src, 0, srcStride), rowBytes);
  std::memcpy(RowOf(dst, height - 1, dstStride), RowOf(src, height - 1, srcStride), rowBytes);
  bool changed = false;
  for (int32_t y = 1; y + 1 < height; ++y) {
    changed = ClampToNeighbours(RowOf(src, y - 1, srcStride), RowOf(src, y, srcStride),
                                RowOf(src, y + 1, srcStride), RowOf(dst, y, dstStride), width) ||
              changed;
  }
  if (changed && 2 < width / 2 && 2 < height - 2) {
    ClampToRings(dst, width, height, dstStride);
  }
  return changed;
}

} // namespace

namespace velor::processing {

bool RemoveSpikes(uint32_t channel, const VXBuffer2D* src, VXBuffer2D* dst)
{
  if (src == nullptr || dst == nullptr || channel >= src->GetChannels() ||
      channel >= dst->GetChannels() || src->GetWidth() != dst->GetWidth() ||
      src->GetHeight() != dst->GetHeight() || src->GetContainerBits() != dst->GetContainerBits() ||
      src->GetPlanePtr(channel) == nullptr || dst->GetPlanePtr(channel) == nullptr) {
    return false;
  }
  const int32_t w = src->GetWidth();
  const int32_t h = src->GetHeight();
  const auto srcStride = static_cast<int32_t>(src->GetStride());
  const auto dstStride = static_cast<int32_t>(dst->GetStride());
  switch (src->GetContainerBits()) {
  case 8:
    return Spikes(src->GetPlaneAs<uint8_t>(channel), dst->GetPlaneAs<uint8_t>(channel), w, h,
                  srcStride, dstStride);
  case 16:
    return Spikes(src->GetPlaneAs<uint16_t>(channel), dst->GetPlaneAs<uint16_t>(channel), w, h,
                  srcStride, dstStride);
  default:
    return false;
  }
}

} // namespace velor::processing
