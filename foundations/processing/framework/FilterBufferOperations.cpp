/*
 * Arguments and buffer fit are checked first; then ForEachPlane runs a generic step whose sample
 * argument carries only a type, so one lambda serves the 8-bit and the 16-bit kernels. BufferTools
 * does the arithmetic for XOR, mean, fill, subtraction and conversion, while averaging and
 * inside/outside replacement use the local row loops, and the histogram median and the ramp work
 * directly on table memory. No state survives a call. When a later plane fails, the planes before
 * it have already been written, so false does not mean an untouched destination.
 */
#include "foundations/processing/framework/FilterBufferOperations.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/framework/PlaneLoop.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

template <class T>
T* Row(uint8_t* plane, int32_t stride, int32_t y)
{
  // The stride counts bytes, so the offset is added before the cast to T. The product is formed in
  // ptrdiff_t because stride * y can exceed 32 bits on a very large plane.
  return reinterpret_cast<T*>(plane + static_cast<ptrdiff_t>(stride) * y);
}

template <class T>
const T* Row(const uint8_t* plane, int32_t stride, int32_t y)
{
  return reinterpret_cast<const T*>(plane + static_cast<ptrdiff_t>(stride) * y);
}

template <class T>
bool AveragePlane(const uint8_t* a, int32_t as, const uint8_t* b, int32_t bs, uint8_t* d,
                  int32_t ds, int32_t w, int32_t h)
{
  if (a == nullptr || b == nullptr || d == nullptr) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    const T* ra = Row<T>(a, as, y);
    const T* rb = Row<T>(b, bs, y);
    T* rd = Row<T>(d, ds, y);
    for (int32_t x = 0; x < w; ++x) {
      // The sum is widened to 32 bits before the shift: 255 + 254 gives 509, which no 8-bit sample
      // holds, and the shift turns it into 254.
      rd[x] = static_cast<T>((static_cast<uint32_t>(ra[x]) + rb[x]) >> 1);
    }
  }
  return true;
}

template <class T>
bool ReplacePlane(const VXBuffer2D& source, uint32_t p, VXBuffer2D& destination, uint32_t low,
                  uint32_t high, int32_t inside, int32_t outside)
{
  const uint8_t* from = source.GetPlanePtr(p);
  uint8_t* to = destination.GetPlanePtr(p);
  if (from == nullptr || to == nullptr) {
    return false;
  }
  for (int32_t y = 0; y < source.GetHeight(); ++y) {
    const T* src = Row<T>(from, source.GetStride(), y);
    T* dst = Row<T>(to, destination.GetStride(), y);
    for (int32_t x = 0; x < source.GetWidth(); ++x) {
      const uint32_t v = src[x];
      // Both limits belong to the inside: with low 10 and high 20, the samples 10 and 20 take the
      // inside value, 9 and 21 the outside one.
      const int32_t replacement = (v < low || v > high) ? outside : inside;
      // The test for -1 has to come before the cast, since -1 cast to uint8_t would be 255, an
      // ordinary sample value.
      dst[x] = replacement == -1 ? src[x] : static_cast<T>(replacement);
    }
  }
  return true;
}

} // namespace

namespace velor::processing {

bool XorBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination, int32_t value)
{
  // A constant that Clamp changes lies outside the source's sample range and is refused. Without
  // this, the cast to T further down would silently drop its upper bits, so that 256 became 0 in
  // an 8-bit plane.
  if (source == nullptr || source->Clamp(value) != value) {
    return false;
  }
  // An exclusive-or with 0 leaves every sample as it is, so a copy does the job. This exit lies
  // before the checks of tools and destination, and CopyBuffer receives both as the caller passed
  // them.
  if (value == 0) {
    return CopyBuffer(tools, source, destination, false);
  }
  if (tools == nullptr || destination == nullptr || !source->FitsInto(*destination)) {
    return false;
  }
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  const int32_t ss = source->GetStride();
  const int32_t ds = destination->GetStride();
  const auto xorPlane = [&](uint32_t p, auto sample) {
    using T = decltype(sample);
    const auto* from = source->GetPlaneAs<const T>(p);
    auto* to = destination->GetPlaneAs<T>(p);
    const auto v = static_cast<T>(value);
    // The branch must be resolved at compile time: with a plain if, the 8-bit call would also be
    // compiled for uint16_t pointers, which do not convert to the pointers it takes.
    if constexpr (sizeof(T) == 1) {
      return tools->XorConst8u(from, to, v, w, h, ss, ds);
    } else {
      return tools->XorConst16u(from, to, v, w, h, ss, ds);
    }
  };
  return ForEachPlane(source->GetChannels(), source->GetContainerBits(), xorPlane);
}

bool GetPlaneMean(BufferTools* tools, const VXBuffer2D* buffer, float* mean, uint32_t plane)
{
  if (tools == nullptr || buffer == nullptr || mean == nullptr) {
    return false;
  }
  // An empty buffer has no mean, and the plane index is checked here, before it is used to fetch a
  // pointer.
  if (buffer->GetWidth() < 1 || buffer->GetHeight() < 1 || plane >= buffer->GetChannels()) {
    return false;
  }
  const int32_t w = buffer->GetWidth();
  const int32_t h = buffer->GetHeight();
  const int32_t stride = buffer->GetStride();
  // For a container other than 8 or 16 bits the result is false and *mean keeps the value the
  // caller gave it.
  switch (buffer->GetContainerBits()) {
  case 8:
    *mean = tools->Mean8u(buffer->GetPlaneAs<const uint8_t>(plane), w, h, stride);
    return true;
  case 16:
    *mean = tools->Mean16u(buffer->GetPlaneAs<const uint16_t>(plane), w, h, stride);
    return true;
  default:
    return false;
  }
}

bool FillBufferCycling(BufferTools* tools, VXBuffer2D* destination, const int32_t* values,
                       uint32_t count, int32_t shift)
{
  if (tools == nullptr || destination == nullptr || destination->GetWidth() < 1 ||
      destination->GetHeight() < 1 || destination->GetChannels() == 0) {
    return false;
  }
  const int32_t w = destination->GetWidth();
  const int32_t h = destination->GetHeight();
  const int32_t stride = destination->GetStride();
  return ForEachPlane(
      destination->GetChannels(), destination->GetContainerBits(), [&](uint32_t p, auto sample) {
        using T = decltype(sample);
        // A missing or empty list fills the planes with 0 instead of failing, and the same test
        // keeps p % count from dividing by zero. With two values, planes 0, 1 and 2 take the
        // first, the second and the first again.
        const int32_t raw = (values == nullptr || count == 0) ? 0 : values[p % count];
        // The value is brought into the destination's range before the cast, so that one that is
        // too large saturates instead of wrapping in T.
        const auto v = static_cast<T>(destination->ShiftAndClamp(raw, shift));
        auto* plane = destination->GetPlaneAs<T>(p);
        if constexpr (sizeof(T) == 1) {
          return tools->Set8u(plane, w, h, v, stride);
        } else {
          return tools->Set16u(plane, w, h, v, stride);
        }
      });
}

bool FillBuffer(BufferTools* tools, VXBuffer2D* destination, int32_t value, int32_t shift)
{
  // The value serves as a list of one entry: p % 1 is 0 for every plane, so all of them take it.
  // Its address need only stay valid during this call.
  return FillBufferCycling(tools, destination, &value, 1, shift);
}

bool SubtractBuffers(BufferTools* tools, const VXBuffer2D* minuend, const VXBuffer2D* subtrahend,
                     VXBuffer2D* destination, int32_t offset)
{
  if (minuend == nullptr || subtrahend == nullptr) {
    return false;
  }
  // The pointers are compared, not the samples, so two separate buffers with equal content take
  // the kernel path below. The fill takes its area and channels from destination alone.
  if (minuend == subtrahend) {
    // Equal samples leave only the offset.
    if (tools == nullptr || destination == nullptr) {
      return false;
    }
    return FillBuffer(tools, destination, offset, 0);
  }
  // The third fit test ties the inputs to each other: the loop runs with the minuend's size,
  // channels and container, and the subtrahend is read with those same values.
  if (tools == nullptr || destination == nullptr || !minuend->FitsInto(*destination) ||
      !subtrahend->FitsInto(*destination) || !minuend->FitsInto(*subtrahend)) {
    return false;
  }
  const int32_t w = minuend->GetWidth();
  const int32_t h = minuend->GetHeight();
  const int32_t as = minuend->GetStride();
  const int32_t bs = subtrahend->GetStride();
  const int32_t ds = destination->GetStride();
  return ForEachPlane(
      minuend->GetChannels(), minuend->GetContainerBits(), [&](uint32_t p, auto sample) {
        using T = decltype(sample);
        const auto* a = minuend->GetPlaneAs<const T>(p);
        const auto* b = subtrahend->GetPlaneAs<const T>(p);
        auto* d = destination->GetPlaneAs<T>(p);
        if constexpr (sizeof(T) == 1) {
          // The plain kernel serves the case without an offset. For a minuend of 10 and a
          // subtrahend of 30 the result is 0 without an offset and 108 with an offset of 128.
          return offset == 0 ? tools->Sub8u(a, b, d, w, h, as, bs, ds)
                             : tools->SubOffset8u(a, b, d, offset, w, h, as, bs, ds);
        } else {
          return offset == 0 ? tools->Sub16u(a, b, d, w, h, as, bs, ds)
                             : tools->SubOffset16u(a, b, d, offset, w, h, as, bs, ds);
        }
      });
}

bool AverageBuffers(BufferTools* tools, const VXBuffer2D* first, const VXBuffer2D* second,
                    VXBuffer2D* destination)
{
  if (first == nullptr || second == nullptr) {
    return false;
  }
  // The mean of a sample and itself is that sample, since (x + x) >> 1 is x, so one buffer given
  // twice is simply copied.
  if (first == second) {
    return CopyBuffer(tools, first, destination, false);
  }
  if (tools == nullptr || destination == nullptr || !first->FitsInto(*destination) ||
      !second->FitsInto(*destination) || !first->FitsInto(*second)) {
    return false;
  }
  const int32_t w = first->GetWidth();
  const int32_t h = first->GetHeight();
  return ForEachPlane(
      first->GetChannels(), first->GetContainerBits(), [&](uint32_t p, auto sample) {
        return AveragePlane<decltype(sample)>(
            first->GetPlanePtr(p), first->GetStride(), second->GetPlanePtr(p), second->GetStride(),
            destination->GetPlanePtr(p), destination->GetStride(), w, h);
      });
}

bool IsFloat32(const VXBuffer2D* buffer)
{
  // Null also gives false, so that answer alone does not prove an integer buffer. The conversions
  // below test for null before they ask.
  return buffer != nullptr && buffer->GetBits() == 32;
}

bool ConvertIntegerToFloat(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination)
{
  // Source and destination must be different buffers: the samples grow from one or two bytes to
  // four, and writing in place would run over samples not yet read.
  if (tools == nullptr || source == nullptr || destination == nullptr || source == destination) {
    return false;
  }
  // The destination may be larger than the source; only the area of the source's size is then
  // written. The channel counts must be equal, since one plane index addresses both buffers.
  if (source->GetWidth() < 1 || source->GetHeight() < 1 ||
      destination->GetWidth() < source->GetWidth() ||
      destination->GetHeight() < source->GetHeight() ||
      source->GetChannels() != destination->GetChannels() || IsFloat32(source) ||
      !IsFloat32(destination)) {
    return false;
  }
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  const int32_t ss = source->GetStride();
  const int32_t ds = destination->GetStride();
  return ForEachPlane(
      source->GetChannels(), source->GetContainerBits(), [&](uint32_t p, auto sample) {
        auto* to = destination->GetPlaneAs<float>(p);
        // The loop hands over uint16_t for each 16-bit container, so whether the samples are
        // signed has to be asked of the source: the bits 0xFFFF mean 65535 in one case and -1 in
        // the other. Samples of 8 bits are read as unsigned.
        if constexpr (sizeof(sample) == 1) {
          return tools->Convert8u32f(source->GetPlaneAs<const uint8_t>(p), to, w, h, ss, ds);
        } else if (source->IsUnsigned()) {
          return tools->Convert16u32f(source->GetPlaneAs<const uint16_t>(p), to, w, h, ss, ds);
        } else {
          return tools->Convert16s32f(source->GetPlaneAs<const int16_t>(p), to, w, h, ss, ds);
        }
      });
}

bool ConvertFloatToInteger(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                           bool clamp)
{
  if (tools == nullptr || source == nullptr || destination == nullptr || source == destination) {
    return false;
  }
  if (source->GetWidth() < 1 || source->GetHeight() < 1 ||
      destination->GetWidth() < source->GetWidth() ||
      destination->GetHeight() < source->GetHeight() ||
      source->GetChannels() != destination->GetChannels() || !IsFloat32(source) ||
      IsFloat32(destination)) {
    return false;
  }
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  const int32_t ss = source->GetStride();
  const int32_t ds = destination->GetStride();
  // The destination's container drives the plane loop here, because the source is float and
  // ForEachPlane accepts only 8 and 16 bits.
  const uint32_t container = destination->GetContainerBits();
  // A second pass is needed only where the destination uses fewer bits than its container holds.
  // With 12 bits in a 16-bit container, 5000 fits the container but must still come down to 4095.
  const bool narrow = clamp && destination->GetBits() < container;
  const int32_t low = destination->GetMinValue();
  const int32_t high = destination->GetMaxValue(true);
  return ForEachPlane(source->GetChannels(), container, [&](uint32_t p, auto sample) {
    const auto* from = source->GetPlaneAs<const float>(p);
    if constexpr (sizeof(sample) == 1) {
      auto* to = destination->GetPlaneAs<uint8_t>(p);
      // The threshold works in place on the converted samples, so it has to follow the conversion;
      // the && also skips it when the conversion fails.
      return tools->Convert32f8u(from, to, w, h, ss, ds) &&
             (!narrow || tools->ThresholdInPlace8u(to, w, h, low, high, low, high, ds));
    } else if (destination->IsUnsigned()) {
      auto* to = destination->GetPlaneAs<uint16_t>(p);
      return tools->Convert32f16u(from, to, w, h, ss, ds) &&
             (!narrow || tools->ThresholdInPlace16u(to, w, h, low, high, low, high, ds));
    } else {
      // No signed clamp kernel exists: a narrow signed destination cannot be clamped.
      return tools->Convert32f16s(from, destination->GetPlaneAs<int16_t>(p), w, h, ss, ds) &&
             !narrow;
    }
  });
}

bool ReplaceInsideOutside(VXBuffer2D* destination, const VXBuffer2D* source, uint32_t low,
                          uint32_t high, int32_t inside, int32_t outside)
{
  if (destination == nullptr || source == nullptr || high < low || !destination->IsValid() ||
      !source->IsValid() || destination->GetWidth() != source->GetWidth() ||
      destination->GetHeight() != source->GetHeight()) {
    return false;
  }
  // Each buffer is walked with its own stride, so a destination of another row layout is
  // addressed correctly too.
  if (destination->GetContainerBits() != source->GetContainerBits()) {
    return false;
  }
  return ForEachPlane(
      source->GetChannels(), source->GetContainerBits(), [&](uint32_t p, auto sample) {
        // The channel counts are not compared beforehand: a destination with fewer channels fails
        // at the first plane it lacks, and surplus channels of the destination keep their samples.
        return p < destination->GetChannels() &&
               ReplacePlane<decltype(sample)>(*source, p, *destination, low, high, inside, outside);
      });
}

bool MedianFilterHistogram(const VXHistogram* source, VXHistogram* destination, uint32_t window,
                           uint32_t channel)
{
  // An odd window has one middle element, which is the median. The same test refuses a window of
  // 0, as 0 % 2 is 0.
  if (source == nullptr || destination == nullptr || source->Bins() != destination->Bins() ||
      source->Channels() != destination->Channels() || window % 2 == 0) {
    return false;
  }
  const uint32_t* from = source->GetCountPointer(channel, 0);
  uint32_t* to = destination->GetCountPointer(channel, 0);
  if (from == nullptr || to == nullptr) {
    return false;
  }
  // Positions are signed 64-bit values, because p - half goes below zero near the start of the
  // table.
  const int64_t n = source->Bins();
  const int64_t half = window / 2;
  // The source is read from a copy, so that source and destination may be one table.
  const std::vector<uint32_t> counts(from, from + n);
  std::vector<uint32_t> values(window);
  for (int64_t p = 0; p < n; ++p) {
    for (int64_t k = 0; k < static_cast<int64_t>(window); ++k) {
      const int64_t i = p - half + k;
      // With a window of 3 and a table that starts 9, 5, the first bin sees 0, 9 and 5 and becomes
      // 5.
      values[k] = (i < 0 || i >= n) ? 0u : counts[i];
    }
    // Only the middle element has to reach its sorted place, which costs less than a full sort.
    // The disorder left in the others does no harm, as values is refilled for the next bin.
    std::nth_element(values.begin(), values.begin() + half, values.end());
    to[p] = values[half];
  }
  return true;
}

bool FillRampChannel(uint32_t low, VXLut* table, uint32_t high, uint32_t end, int32_t top,
                     uint32_t channel)
{
  // low < high keeps the divisor of the ramp above zero. end may equal high, in which case the
  // part after the ramp is empty.
  if (table == nullptr || !table->IsValid() || low >= high || end < low || end < high) {
    return false;
  }
  const VXImage& image = table->GetTable();
  uint8_t* plane = channel < image.GetChannels() ? image.GetPlanePtr(channel) : nullptr;
  const uint32_t container = image.GetContainerBits();
  if (plane == nullptr || (container != 8 && container != 16)) {
    return false;
  }
  // Writes stop at the table's end.
  const uint32_t entries = table->Entries();
  // Each entry is limited twice: to int32 first, so that the cast is well defined, and then to the
  // sample range of the table image, so that the narrowing store loses nothing.
  const auto store = [&](uint32_t k, int64_t value) {
    if (k >= entries) {
      return;
    }
    const int32_t v =
        image.Clamp(static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
    if (container == 8) {
      plane[k] = static_cast<uint8_t>(v);
    } else {
      reinterpret_cast<uint16_t*>(plane)[k] = static_cast<uint16_t>(v);
    }
  };
  for (uint32_t k = 0; k < low && k < entries; ++k) {
    store(k, 0);
  }
  for (uint32_t k = low; k <= high && k < entries; ++k) {
    // The product is formed in 64 bits and the division drops the fraction: for low 10, high 14
    // and top 255, the entries 10 to 14 become 0, 63, 127, 191 and 255.
    store(k, static_cast<int64_t>(k - low) * top / static_cast<int64_t>(high - low));
  }
  // This part starts at high again, where the ramp has already arrived at top, so the entry is
  // stored twice with one value and the two parts join without a gap.
  for (uint32_t k = high; k < end && k < entries; ++k) {
    store(k, top);
  }
  return true;
}

} // namespace velor::processing
