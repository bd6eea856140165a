#include "foundations/processing/filters/PanoramicSharpness.h"
#include "foundations/processing/filters/VectorWidth.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/framework/ScratchImage.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::processing;

namespace {

template <class T>
T* Row(T* plane, int32_t stride, uint32_t y)
{
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) + static_cast<ptrdiff_t>(y) * stride);
}

// Copies the first and last rows and the first and last sample of every other row.
template <class T>
void CopyBorder(const T* source, int32_t sourceStride, T* destination, int32_t destinationStride,
                uint32_t width, uint32_t height)
{
  for (uint32_t y = 0; y < height; ++y) {
    const T* s = Row(source, sourceStride, y);
    T* d = Row(destination, destinationStride, y);
    if (y == 0 || y + 1 == height) {
      std::memcpy(d, s, width * sizeof(T));
    } else {
      d[0] = s[0];
      d[width - 1] = s[width - 1];
    }
  }
}

// Samples taken a block at a time: loops of a fixed count the compiler turns into vector code.
constexpr uint32_t kBlock = 32;

// The trimmed mean of one sample's neighbourhood: the nine samples summed, less the two largest
// and two smallest as tracked in the neighbourhood order. The tracked values are never
// reordered when one is replaced: they are not always the two largest and two smallest samples.
template <class T>
T TrimmedMeanAt(const T* const rows[3], uint32_t x)
{
  const uint32_t first = rows[0][x - 1];
  const uint32_t second = rows[0][x];
  uint32_t hi1 = std::max(first, second);
  uint32_t hi2 = std::min(first, second);
  uint32_t lo1 = hi2;
  uint32_t lo2 = hi1;
  uint32_t sum = first + second;
  for (uint32_t k = 2; k < 9; ++k) {
    const uint32_t s = rows[k / 3][x - 1 + k % 3];
    sum += s;
    if (s > hi1) {
      hi1 = s;
    } else if (s > hi2) {
      hi2 = s;
    } else if (s < lo1) {
      lo1 = s;
    } else if (s < lo2) {
      lo2 = s;
    }
  }
  const auto trimmed = static_cast<int64_t>(sum) - hi1 - hi2 - lo1 - lo2;
  return static_cast<T>(trimmed / 5);
}

// The lanes the trimmed mean of T samples is worked in: every sum of nine samples, and every
// difference of it and four of them, fits them (16 bits for 8-bit samples, 32 for 16-bit ones),
// so their truncated quotients are those of 64-bit values. 32 bytes of lanes at a time.
template <class T>
struct TrimmedLanes
{
  using Lane = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;
  static constexpr uint32_t kCount = 32 / sizeof(Lane);
  typedef Lane Vector __attribute__((vector_size(32)));
  typedef T Samples __attribute__((vector_size(kCount * sizeof(T))));

  // Through references, not by value: no vector crosses a call, whichever instructions the
  // caller is compiled for.
  static void Load(const T* from, Vector& values)
  {
    Samples raw;
    std::memcpy(&raw, from, sizeof(raw));
    values = __builtin_convertvector(raw, Vector);
  }

  static void Store(T* to, const Vector& values)
  {
    const Samples narrowed = __builtin_convertvector(values, Samples);
    std::memcpy(to, &narrowed, sizeof(narrowed));
  }
};

// The inner samples of one row: kCount samples at a time, each lane tracking its own
// neighbourhood with selections in place of the branches (exactly the branch taken, or none,
// replaces its value), the rest one by one.
template <class T>
inline void TrimmedMeanRow(const T* const rows[3], T* d, uint32_t width)
{
  using L = TrimmedLanes<T>;
  using V = typename L::Vector;
  uint32_t x = 1;
  for (; x + L::kCount + 1 <= width; x += L::kCount) {
    V first;
    V second;
    L::Load(rows[0] + x - 1, first);
    L::Load(rows[0] + x, second);
    const V firstAbove = first > second;
    V hi1 = firstAbove ? first : second;
    V hi2 = firstAbove ? second : first;
    V lo1 = hi2;
    V lo2 = hi1;
    V sum = first + second;
    for (uint32_t k = 2; k < 9; ++k) {
      V s;
      L::Load(rows[k / 3] + x - 1 + k % 3, s);
      sum += s;
      const V above1 = s > hi1;
      const V above2 = (s > hi2) & ~above1;
      const V below1 = (s < lo1) & ~(above1 | above2);
      const V below2 = (s < lo2) & ~(above1 | above2 | below1);
      hi1 = above1 ? s : hi1;
      hi2 = above2 ? s : hi2;
      lo1 = below1 ? s : lo1;
      lo2 = below2 ? s : lo2;
    }
    const V trimmed = (sum - hi1 - hi2 - lo1 - lo2) / 5;
    L::Store(d + x, trimmed);
  }
  for (; x + 1 < width; ++x) {
    d[x] = TrimmedMeanAt(rows, x);
  }
}

template <class T>
__attribute__((target("avx2"), flatten)) void TrimmedMeanRowWide(const T* const rows[3], T* d,
                                                                 uint32_t width)
{
  TrimmedMeanRow(rows, d, width);
}

// out[i] = min(a[i], b[i], c[i]) for i < n; out apart from a, b and c.
template <class T>
inline void MinimumOfThree(const T* __restrict a, const T* __restrict b, const T* __restrict c,
                           T* __restrict out, uint32_t n)
{
  uint32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (uint32_t j = 0; j < kBlock; ++j) {
      out[i + j] = std::min(std::min(a[i + j], b[i + j]), c[i + j]);
    }
  }
  for (; i < n; ++i) {
    out[i] = std::min(std::min(a[i], b[i]), c[i]);
  }
}

template <class T>
__attribute__((target("avx2"), flatten)) void
MinimumOfThreeWide(const T* __restrict a, const T* __restrict b, const T* __restrict c,
                   T* __restrict out, uint32_t n)
{
  MinimumOfThree(a, b, c, out, n);
}

template <class Step8, class Step16>
bool Dispatch(BufferTools* tools, VXBuffer2D* destination, uint32_t channel,
              const VXBuffer2D* source, Step8 step8, Step16 step16)
{
  if (tools == nullptr || destination == nullptr || source == nullptr || !destination->IsValid() ||
      !source->IsValid() || channel >= source->GetChannels() ||
      channel >= destination->GetChannels() ||
      source->GetContainerBits() != destination->GetContainerBits()) {
    return false;
  }
  const auto width = static_cast<uint32_t>(std::min(source->GetWidth(), destination->GetWidth()));
  const auto height =
      static_cast<uint32_t>(std::min(source->GetHeight(), destination->GetHeight()));
  switch (source->GetContainerBits()) {
  case 8:
    return step8(source->GetPlaneAs<const uint8_t>(channel), source->GetStride(),
                 destination->GetPlaneAs<uint8_t>(channel), destination->GetStride(), width,
                 height);
  case 16:
    return step16(source->GetPlaneAs<const uint16_t>(channel), source->GetStride(),
                  destination->GetPlaneAs<uint16_t>(channel), destination->GetStride(), width,
                  height);
  default:
    return false;
  }
}

} // namespace

namespace velor::processing {

template <class T>
bool TrimmedMean3x3(const T* source, int32_t sourceStride, T* destination,
                    int32_t destinationStride, uint32_t width, uint32_t height)
{
  if (source == nullptr || destination == nullptr || width == 0 || height == 0) {
    return false;
  }
  CopyBorder(source, sourceStride, destination, destinationStride, width, height);
  const bool wide = WideVectors();
  for (uint32_t y = 1; y + 1 < height; ++y) {
    const T* rows[3] = {Row(source, sourceStride, y - 1), Row(source, sourceStride, y),
                        Row(source, sourceStride, y + 1)};
    T* d = Row(destination, destinationStride, y);
    if (wide) {
      TrimmedMeanRowWide(rows, d, width);
    } else {
      TrimmedMeanRow(rows, d, width);
    }
  }
  return true;
}

template <class T>
bool ErosionResidue(const T* source, int32_t sourceStride, T* destination,
                    int32_t destinationStride, uint32_t width, uint32_t height)
{
  if (source == nullptr || destination == nullptr || width == 0 || height == 0) {
    return false;
  }
  if (width < 3 || height < 3) {
    // No sample has a whole neighbourhood: only the border, a copy of S, is written.
    CopyBorder(source, sourceStride, destination, destinationStride, width, height);
    return true;
  }
  // One pass down the rows. E, the erosion of S, keeps S's border and is made a row at a time
  // from three rows of S's minima along the row; the residue of row y is S less the minimum of
  // E's rows y - 1 to y + 1 along the row. Every source row is read before the destination row
  // of the same place is written, so the destination may be the source. Ring slots: row y in
  // slot y % 3.
  std::vector<T> rows;
  try {
    rows.resize(static_cast<size_t>(width) * 7);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool wide = WideVectors();
  const auto minOf3 = [wide](const T* a, const T* b, const T* c, T* out, uint32_t n) {
    if (wide) {
      MinimumOfThreeWide(a, b, c, out, n);
    } else {
      MinimumOfThree(a, b, c, out, n);
    }
  };
  T* alongS[3] = {rows.data(), rows.data() + width, rows.data() + 2 * static_cast<size_t>(width)};
  T* alongE[3] = {rows.data() + 3 * static_cast<size_t>(width),
                  rows.data() + 4 * static_cast<size_t>(width),
                  rows.data() + 5 * static_cast<size_t>(width)};
  T* erosion = rows.data() + 6 * static_cast<size_t>(width);
  // Minima along a row: the samples x - 1, x, x + 1 for x = 1 .. width - 2.
  const auto along = [&](const T* row, T* out) {
    minOf3(row, row + 1, row + 2, out + 1, width - 2);
  };
  // Row y of E into `erosion` (rows of S's minima y - 1 .. y + 1 ready for an inner row).
  const auto erosionRow = [&](uint32_t y) -> const T* {
    const T* s = Row(source, sourceStride, y);
    if (y == 0 || y + 1 == height) {
      return s;
    }
    minOf3(alongS[(y - 1) % 3] + 1, alongS[y % 3] + 1, alongS[(y + 1) % 3] + 1, erosion + 1,
           width - 2);
    erosion[0] = s[0];
    erosion[width - 1] = s[width - 1];
    return erosion;
  };
  along(Row(source, sourceStride, 0), alongS[0]);
  along(Row(source, sourceStride, 1), alongS[1]);
  along(Row(source, sourceStride, 2), alongS[2]);
  along(erosionRow(0), alongE[0]);
  along(erosionRow(1), alongE[1]);
  for (uint32_t y = 1; y + 1 < height; ++y) {
    // E's row y + 1 needs S's row y + 2 along the row, where there is one; both take the slots
    // of rows no longer read.
    if (y + 2 < height) {
      along(Row(source, sourceStride, y + 2), alongS[(y + 2) % 3]);
    }
    along(erosionRow(y + 1), alongE[(y + 1) % 3]);
    const T* s = Row(source, sourceStride, y);
    T* d = Row(destination, destinationStride, y);
    // The minimum of E around each inner sample, in `erosion` (free again), then the residue.
    minOf3(alongE[(y - 1) % 3] + 1, alongE[y % 3] + 1, alongE[(y + 1) % 3] + 1, erosion + 1,
           width - 2);
    // The residue is made in `erosion` and copied: the destination row may be the source row.
    for (uint32_t x = 1; x + 1 < width; ++x) {
      erosion[x] = static_cast<T>(s[x] - erosion[x]);
    }
    d[0] = s[0];
    d[width - 1] = s[width - 1];
    std::memcpy(d + 1, erosion + 1, (width - 2) * sizeof(T));
  }
  if (destination != source) {
    std::memcpy(Row(destination, destinationStride, 0), Row(source, sourceStride, 0),
                width * sizeof(T));
    std::memcpy(Row(destination, destinationStride, height - 1),
                Row(source, sourceStride, height - 1), width * sizeof(T));
  }
  return true;
}

template bool TrimmedMean3x3<uint8_t>(const uint8_t*, int32_t, uint8_t*, int32_t, uint32_t,
                                      uint32_t);
template bool TrimmedMean3x3<uint16_t>(const uint16_t*, int32_t, uint16_t*, int32_t, uint32_t,
                                       uint32_t);
template bool ErosionResidue<uint8_t>(const uint8_t*, int32_t, uint8_t*, int32_t, uint32_t,
                                      uint32_t);
template bool ErosionResidue<uint16_t>(const uint16_t*, int32_t, uint16_t*, int32_t, uint32_t,
                                       uint32_t);

bool TrimmedMeanStep(BufferTools* tools, VXBuffer2D* destination, uint32_t channel,
                     const VXBuffer2D* source)
{
  return Dispatch(tools, destination, channel, source, TrimmedMean3x3<uint8_t>,
                  TrimmedMean3x3<uint16_t>);
}

bool TopHatStep(BufferTools* tools, VXBuffer2D* destination, uint32_t channel,
                const VXBuffer2D* source)
{
  return Dispatch(tools, destination, channel, source, ErosionResidue<uint8_t>,
                  ErosionResidue<uint16_t>);
}

bool PanoSharpnessKernel(BufferTools* tools, const VXBuffer2D* input, VXBuffer2D* output,
                         int32_t level)
{
  if (tools == nullptr || input == nullptr || output == nullptr || !input->IsValid() ||
      !output->IsValid() || !input->FitsInto(*output) || level != 2) {
    return false;
  }
  const uint32_t channels = input->GetChannels();
  if (channels == 1) {
    // One plane: the two 8-bit images in scratch memory (every sample of them is written), the
    // residue made in place of the trimmed mean.
    ScratchImage a;
    ScratchImage c;
    VXLut down;
    VXLut up;
    const bool identity = true;
    const VXBuffer2DInfo eightBit(input->GetWidth(), input->GetHeight(), 1, 8, true);
    return a.AllocateAs(eightBit) && down.CreateSquare(8, 1, identity) &&
           ApplyLut(tools, input, &a, &down) && c.AllocateAs(eightBit) &&
           TrimmedMeanStep(tools, &c, 0, &a) && TopHatStep(tools, &c, 0, &c) &&
           up.CreateSquare(input->GetBits(), 1, identity) && ApplyLut(tools, &c, output, &up);
  }
  VXImage a;
  VXImage b;
  VXImage c;
  VXLut down;
  VXLut up;
  const bool identity = true;
  return a.Allocate(input->GetWidth(), input->GetHeight(), channels, 8, 0) &&
         down.CreateSquare(8, channels, identity) && ApplyLut(tools, input, &a, &down) &&
         b.AllocateAs(a, 0) && c.AllocateAs(a, 0) && TrimmedMeanStep(tools, &c, 0, &a) &&
         TopHatStep(tools, &b, 0, &c) && up.CreateSquare(input->GetBits(), channels, identity) &&
         ApplyLut(tools, &b, output, &up);
}

} // namespace velor::processing
