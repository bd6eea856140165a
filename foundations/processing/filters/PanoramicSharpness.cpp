#include "foundations/processing/filters/PanoramicSharpness.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "foundations/imaging/VXImage.h"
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

template <class T>
T Minimum3x3(const T* above, const T* row, const T* below, uint32_t x)
{
  return std::min({above[x - 1], above[x], above[x + 1], row[x - 1], row[x], row[x + 1],
                   below[x - 1], below[x], below[x + 1]});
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
  for (uint32_t y = 1; y + 1 < height; ++y) {
    const T* rows[3] = {Row(source, sourceStride, y - 1), Row(source, sourceStride, y),
                        Row(source, sourceStride, y + 1)};
    T* d = Row(destination, destinationStride, y);
    for (uint32_t x = 1; x + 1 < width; ++x) {
      // The tracked values are never reordered when one is replaced: they are not always the
      // two largest and two smallest samples.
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
      d[x] = static_cast<T>(trimmed / 5);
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
  // E, the erosion of S, is built in the destination.
  CopyBorder(source, sourceStride, destination, destinationStride, width, height);
  for (uint32_t y = 1; y + 1 < height; ++y) {
    const T* above = Row(source, sourceStride, y - 1);
    const T* row = Row(source, sourceStride, y);
    const T* below = Row(source, sourceStride, y + 1);
    T* d = Row(destination, destinationStride, y);
    for (uint32_t x = 1; x + 1 < width; ++x) {
      d[x] = Minimum3x3(above, row, below, x);
    }
  }
  if (width < 3 || height < 3) {
    return true;
  }
  // Rows y - 1 and y of E are kept aside before row y is overwritten.
  std::vector<T> kept(static_cast<size_t>(width) * 2);
  T* previous = kept.data();
  T* current = kept.data() + width;
  std::memcpy(previous, Row(destination, destinationStride, 0), width * sizeof(T));
  std::memcpy(current, Row(destination, destinationStride, 1), width * sizeof(T));
  for (uint32_t y = 1; y + 1 < height; ++y) {
    const T* below = Row(destination, destinationStride, y + 1);
    const T* s = Row(source, sourceStride, y);
    T* d = Row(destination, destinationStride, y);
    for (uint32_t x = 1; x + 1 < width; ++x) {
      d[x] = static_cast<T>(s[x] - Minimum3x3<T>(previous, current, below, x));
    }
    std::swap(previous, current);
    std::memcpy(current, below, width * sizeof(T));
  }
  // Border samples of the rows just rewritten still hold the copy of S.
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
