#include "foundations/processing/filters/SpikeRemoval.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "foundations/imaging/VXBuffer2D.h"

// The 32- and 64-byte blocks pass through the helpers below by value; every such call is inlined
// into the AVX2 and AVX-512 passes (flatten), so the calling convention the compilers warn of
// never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using velor::processing::VectorWidth;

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

// B bytes of samples (16; 32 with AVX2, 64 with AVX-512), with the minimum and maximum lane by
// lane.
template <class T, int32_t B>
struct BlockOf;

template <>
struct BlockOf<uint8_t, 16>
{
  using Type = uint8_t __attribute__((vector_size(16)));
};

template <>
struct BlockOf<uint16_t, 16>
{
  using Type = uint16_t __attribute__((vector_size(16)));
};

template <>
struct BlockOf<uint8_t, 32>
{
  using Type = uint8_t __attribute__((vector_size(32)));
};

template <>
struct BlockOf<uint16_t, 32>
{
  using Type = uint16_t __attribute__((vector_size(32)));
};

template <>
struct BlockOf<uint8_t, 64>
{
  using Type = uint8_t __attribute__((vector_size(64)));
};

template <>
struct BlockOf<uint16_t, 64>
{
  using Type = uint16_t __attribute__((vector_size(64)));
};

template <class T, int32_t B>
using Block = typename BlockOf<T, B>::Type;

template <class T, int32_t B>
constexpr int32_t kBlock = static_cast<int32_t>(B / sizeof(T));

template <int32_t B, class T>
Block<T, B> Load(const T* p)
{
  Block<T, B> v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

template <class T, class V>
void Store(T* p, V v)
{
  std::memcpy(p, &v, sizeof(v));
}

template <class V>
V Min(V a, V b)
{
  return a < b ? a : b;
}

template <class V>
V Max(V a, V b)
{
  return a > b ? a : b;
}

// The eight-neighbour clamp of one row off the border; true when a sample changed.
template <class T, int32_t B>
bool ClampToNeighbours(const T* above, const T* row, const T* below, T* out, int32_t width)
{
  out[0] = row[0];
  out[width - 1] = row[width - 1];
  uint32_t changed = 0;
  int32_t x = 1;
  Block<T, B> moved = {};
  for (; x + kBlock<T, B> + 1 <= width; x += kBlock<T, B>) {
    const Block<T, B> lo = Min(Min(Min(Load<B>(above + x - 1), Load<B>(above + x)),
                                   Min(Load<B>(above + x + 1), Load<B>(row + x - 1))),
                               Min(Min(Load<B>(row + x + 1), Load<B>(below + x - 1)),
                                   Min(Load<B>(below + x), Load<B>(below + x + 1))));
    const Block<T, B> hi = Max(Max(Max(Load<B>(above + x - 1), Load<B>(above + x)),
                                   Max(Load<B>(above + x + 1), Load<B>(row + x - 1))),
                               Max(Max(Load<B>(row + x + 1), Load<B>(below + x - 1)),
                                   Max(Load<B>(below + x), Load<B>(below + x + 1))));
    const Block<T, B> v = Load<B>(row + x);
    const Block<T, B> clamped = Min(Max(v, lo), hi);
    moved |= clamped ^ v;
    Store(out + x, clamped);
  }
  for (int32_t l = 0; l < kBlock<T, B>; ++l) {
    changed |= static_cast<uint32_t>(moved[l] != 0);
  }
  for (; x + 1 < width; ++x) {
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
template <class T, int32_t B>
void RingRanges(const T* const (&rows)[5], int32_t width, T* lo, T* hi, T* columnLo, T* columnHi)
{
  int32_t x = 0;
  for (; x + kBlock<T, B> <= width; x += kBlock<T, B>) {
    Store(columnLo + x, Min(Load<B>(rows[0] + x), Load<B>(rows[4] + x)));
    Store(columnHi + x, Max(Load<B>(rows[0] + x), Load<B>(rows[4] + x)));
  }
  for (; x < width; ++x) {
    columnLo[x] = std::min(rows[0][x], rows[4][x]);
    columnHi[x] = std::max(rows[0][x], rows[4][x]);
  }
  x = 2;
  for (; x + kBlock<T, B> + 2 <= width; x += kBlock<T, B>) {
    Store(lo + x, Min(Min(Min(Load<B>(columnLo + x - 2), Load<B>(columnLo + x - 1)),
                          Min(Load<B>(columnLo + x), Load<B>(columnLo + x + 1))),
                      Load<B>(columnLo + x + 2)));
    Store(hi + x, Max(Max(Max(Load<B>(columnHi + x - 2), Load<B>(columnHi + x - 1)),
                          Max(Load<B>(columnHi + x), Load<B>(columnHi + x + 1))),
                      Load<B>(columnHi + x + 2)));
  }
  for (; x < width - 2; ++x) {
    lo[x] =
        std::min({columnLo[x - 2], columnLo[x - 1], columnLo[x], columnLo[x + 1], columnLo[x + 2]});
    hi[x] =
        std::max({columnHi[x - 2], columnHi[x - 1], columnHi[x], columnHi[x + 1], columnHi[x + 2]});
  }
  x = 0;
  for (; x + kBlock<T, B> <= width; x += kBlock<T, B>) {
    Store(columnLo + x, Min(Min(Load<B>(rows[1] + x), Load<B>(rows[2] + x)), Load<B>(rows[3] + x)));
    Store(columnHi + x, Max(Max(Load<B>(rows[1] + x), Load<B>(rows[2] + x)), Load<B>(rows[3] + x)));
  }
  for (; x < width; ++x) {
    columnLo[x] = std::min({rows[1][x], rows[2][x], rows[3][x]});
    columnHi[x] = std::max({rows[1][x], rows[2][x], rows[3][x]});
  }
  x = 2;
  for (; x + kBlock<T, B> + 2 <= width; x += kBlock<T, B>) {
    Store(lo + x, Min(Min(Load<B>(lo + x), Load<B>(columnLo + x - 2)), Load<B>(columnLo + x + 2)));
    Store(hi + x, Max(Max(Load<B>(hi + x), Load<B>(columnHi + x - 2)), Load<B>(columnHi + x + 2)));
  }
  for (; x < width - 2; ++x) {
    lo[x] = std::min({lo[x], columnLo[x - 2], columnLo[x + 2]});
    hi[x] = std::max({hi[x], columnHi[x - 2], columnHi[x + 2]});
  }
}

// The ring-of-16 clamp in place, one row at a time. A sample is clamped by the centres within
// one row and column of it, in raster order of the centres; the ranges come from the plane as it
// stood before this pass, so each row is kept aside before it is changed, for the ranges of the
// rows below. Row y reads the plane's rows up to y + 3.
template <class T, int32_t B>
class RingClamp
{
public:
  RingClamp(T* plane, int32_t width, int32_t height, int32_t stride)
      : plane_(plane), width_(width), height_(height), stride_(stride),
        w_(static_cast<size_t>(width))
  {
  }

  // False without memory for the work rows.
  bool Reserve()
  {
    try {
      work_.resize(w_ * (2 * kSpan + 2 + kKept));
    } catch (const std::bad_alloc&) {
      return false;
    }
    columnLo_ = work_.data() + w_ * 2 * kSpan;
    columnHi_ = columnLo_ + w_;
    kept_ = columnHi_ + w_;
    return true;
  }

  // Rows 1 .. height - 2 in turn.
  void Row(int32_t y)
  {
    T* out = RowOf(plane_, y, stride_);
    std::memcpy(kept_ + w_ * static_cast<size_t>(y % kKept), out, w_ * sizeof(T));
    keptUpTo_ = y;
    const int32_t width = width_;
    const size_t w = w_;
    const int32_t firstCentre = std::max(2, y - 1);
    const int32_t lastCentre = std::min(height_ - 3, y + 1);
    for (; ready_ < lastCentre; ++ready_) {
      const int32_t cy = ready_ + 1;
      const T* const rows[5] = {Source(cy - 2), Source(cy - 1), Source(cy), Source(cy + 1),
                                Source(cy + 2)};
      T* lo = SlotLo(cy);
      RingRanges<T, B>(rows, width, lo, lo + w, columnLo_, columnHi_);
    }
    // Each sample takes the clamps of its centres in raster order, cx = x + offset within
    // 2 .. width - 3; the ranges do not change within the row, so one block of samples takes
    // all of its clamps in turn before the next. Columns 3 .. width - 4 have all three offsets.
    const int32_t centres = lastCentre - firstCentre + 1;
    const T* ranges[3] = {};
    for (int32_t k = 0; k < centres; ++k) {
      ranges[k] = SlotLo(firstCentre + k);
    }
    auto clampOne = [&](int32_t x) {
      T v = out[x];
      for (int32_t k = 0; k < centres; ++k) {
        for (int32_t offset = -1; offset <= 1; ++offset) {
          const int32_t cx = x + offset;
          if (cx >= 2 && cx <= width - 3) {
            const T clamped = std::min(std::max(v, ranges[k][cx]), ranges[k][w + cx]);
            changed_ |= static_cast<uint32_t>(clamped != v);
            v = clamped;
          }
        }
      }
      out[x] = v;
    };
    int32_t x = 1;
    for (; x < std::min(3, width - 1); ++x) {
      clampOne(x);
    }
    for (; x + kBlock<T, B> <= width - 3; x += kBlock<T, B>) {
      Block<T, B> v = Load<B>(out + x);
      for (int32_t k = 0; k < centres; ++k) {
        const T* lo = ranges[k];
        const T* hi = lo + w;
        for (int32_t offset = -1; offset <= 1; ++offset) {
          const Block<T, B> clamped =
              Min(Max(v, Load<B>(lo + x + offset)), Load<B>(hi + x + offset));
          moved_ |= clamped ^ v;
          v = clamped;
        }
      }
      Store(out + x, v);
    }
    for (; x < width - 1; ++x) {
      clampOne(x);
    }
  }

  // True when a row changed a sample.
  bool Changed() const
  {
    uint32_t changed = changed_;
    for (int32_t l = 0; l < kBlock<T, B>; ++l) {
      changed |= static_cast<uint32_t>(moved_[l] != 0);
    }
    return changed != 0;
  }

private:
  static constexpr int32_t kSpan = 3; // centre rows whose ranges an output row uses
  static constexpr int32_t kKept = 4; // rows kept aside

  T* SlotLo(int32_t cy) { return work_.data() + w_ * 2 * static_cast<size_t>(cy % kSpan); }

  const T* Source(int32_t y) const
  {
    return y >= 1 && y <= keptUpTo_ ? kept_ + w_ * static_cast<size_t>(y % kKept)
                                    : RowOf(static_cast<const T*>(plane_), y, stride_);
  }

  T* plane_;
  int32_t width_;
  int32_t height_;
  int32_t stride_;
  size_t w_;
  std::vector<T> work_;
  T* columnLo_ = nullptr;
  T* columnHi_ = nullptr;
  T* kept_ = nullptr;
  int32_t keptUpTo_ = 0; // rows 1 .. keptUpTo_ are in kept_, by row % kKept
  int32_t ready_ = 1;    // the last centre row whose ranges are computed
  uint32_t changed_ = 0;
  Block<T, B> moved_ = {};
};

// The first pass row by row, the second following three rows behind it once the first has
// changed a sample (the second runs only then, and its row y reads the first's rows up to
// y + 3), while those rows are still in the caches.
template <class T, int32_t B>
bool Spikes(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
            int32_t dstStride)
{
  if (!(1 < width / 2 && 1 < height - 1)) {
    return false;
  }
  const auto rowBytes = static_cast<size_t>(width) * sizeof(T);
  std::memcpy(RowOf(dst, 0, dstStride), RowOf(src, 0, srcStride), rowBytes);
  std::memcpy(RowOf(dst, height - 1, dstStride), RowOf(src, height - 1, srcStride), rowBytes);
  const bool rings = 2 < width / 2 && 2 < height - 2;
  RingClamp<T, B> ring(dst, width, height, dstStride);
  bool changed = false;
  bool reserved = false;
  bool failed = false; // no memory for the second pass: the first runs to the end alone
  int32_t next = 1;    // the second pass's next row
  for (int32_t y = 1; y + 1 < height; ++y) {
    changed =
        ClampToNeighbours<T, B>(RowOf(src, y - 1, srcStride), RowOf(src, y, srcStride),
                                RowOf(src, y + 1, srcStride), RowOf(dst, y, dstStride), width) ||
        changed;
    if (changed && rings && !reserved && !failed) {
      reserved = ring.Reserve();
      failed = !reserved;
    }
    for (; reserved && next + 3 <= y; ++next) {
      ring.Row(next);
    }
  }
  if (!reserved) {
    return false;
  }
  for (; next + 1 < height; ++next) {
    ring.Row(next);
  }
  return ring.Changed();
}

// The same passes compiled for AVX2, 32 bytes at a time: minima and maxima of whole registers,
// the same samples.
template <class T>
__attribute__((target("avx2"), flatten)) bool SpikesWide(const T* src, T* dst, int32_t width,
                                                         int32_t height, int32_t srcStride,
                                                         int32_t dstStride)
{
  return Spikes<T, 32>(src, dst, width, height, srcStride, dstStride);
}

// And for AVX-512 (bytes and words), 64 bytes at a time.
template <class T>
__attribute__((target("avx512f,avx512bw"), flatten)) bool
SpikesWidest(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
             int32_t dstStride)
{
  return Spikes<T, 64>(src, dst, width, height, srcStride, dstStride);
}

template <class T>
bool AnySpikes(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStride,
               int32_t dstStride, VectorWidth vectors)
{
  switch (vectors) {
  case VectorWidth::Avx512:
    return SpikesWidest(src, dst, width, height, srcStride, dstStride);
  case VectorWidth::Avx2:
    return SpikesWide(src, dst, width, height, srcStride, dstStride);
  default:
    return Spikes<T, 16>(src, dst, width, height, srcStride, dstStride);
  }
}

} // namespace

namespace velor::processing {

bool RemoveSpikes(uint32_t channel, const VXBuffer2D* src, VXBuffer2D* dst)
{
  static const VectorWidth widest = WidestVectors();
  return RemoveSpikesWith(channel, src, dst, widest);
}

bool RemoveSpikesWith(uint32_t channel, const VXBuffer2D* src, VXBuffer2D* dst, VectorWidth vectors)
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
    return AnySpikes(src->GetPlaneAs<uint8_t>(channel), dst->GetPlaneAs<uint8_t>(channel), w, h,
                     srcStride, dstStride, vectors);
  case 16:
    return AnySpikes(src->GetPlaneAs<uint16_t>(channel), dst->GetPlaneAs<uint16_t>(channel), w, h,
                     srcStride, dstStride, vectors);
  default:
    return false;
  }
}

} // namespace velor::processing
