/*
 * Creates, fills, combines and copies lookup tables stored as one-row images, with a column per
 * input value and a plane per channel. Create has to come first, since it sets the size and depth
 * that the fillers work within. The range, ramp and curve fillers store through SetEntries, which
 * checks the range and clamps to the table's limits; FillConstant and FillLinear are the base of
 * the segments, ramps and identity. Work stops at the first failure, so a false result can leave a
 * table partly filled. The mirror functions at the end work on image buffers and use no table.
 */
#include "foundations/processing/lut/VXLut.h"

#include <algorithm>
#include <cmath>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXPixelType.h"
#include "foundations/processing/framework/PlaneLoop.h"
#include "foundations/processing/framework/TableImageTools.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

// Fills write through a small stack block instead of allocating.
constexpr uint32_t kFillBlock = 32;

// start must name an existing entry even when count is 0, so an empty range at start == width is
// refused. The sum is taken in 64 bits: start 10 with count 4294967295 would wrap to 9 in 32 bits
// and pass.
bool RangeInside(uint32_t start, uint32_t count, uint32_t width)
{
  return start < width && static_cast<uint64_t>(start) + count <= width;
}

int32_t SaturateToInt32(int64_t value)
{
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

VXLut::VXLut() = default;

VXLut::~VXLut()
{
  Release();
}

bool VXLut::Release()
{
  return table_.Release();
}

// The old table is released before the arguments are checked, so a refused call leaves the object
// empty. The input depth sets the length: 8 bits give 256 entries, 12 bits 4096.
bool VXLut::Create(uint32_t inBits, uint32_t outBits, uint32_t channels, bool identity)
{
  Release();
  if (inBits < 8 || inBits > 16 || outBits < 8 || outBits > 16 || channels < 1 || channels > 4) {
    return false;
  }
  if (!table_.Allocate(int32_t{1} << inBits, 1, channels, outBits, 0)) {
    table_.Release();
    return false;
  }
  return identity ? SetIdentity() : Clear();
}

bool VXLut::CreateSquare(uint32_t bits, uint32_t channels, bool identity)
{
  return Create(bits, bits, channels, identity);
}

bool VXLut::CreateLike(const VXLut& other, bool identity)
{
  // The three values are read before Create releases anything, so other may be this same table.
  return Create(other.InputBits(), other.OutputBits(), other.Channels(), identity);
}

bool VXLut::CreateForBuffer(const VXBuffer2DInfo& buffer, bool identity)
{
  return CreateSquare(buffer.GetBits(), buffer.GetChannels(), identity);
}

bool VXLut::IsValid() const
{
  return TableIsValid(table_);
}

uint32_t VXLut::InputBits() const
{
  return TableInputBits(table_);
}

uint32_t VXLut::Entries() const
{
  // A table without columns counts as 0 entries, which makes RangeInside refuse every range.
  return table_.GetWidth() > 0 ? static_cast<uint32_t>(table_.GetWidth()) : 0;
}

// Values are clamped on reading too, so callers get them within the table's limits whatever the
// container holds. A count of 0 succeeds if start and channel exist.
bool VXLut::GetEntries(uint32_t start, int32_t* values, uint32_t count, uint32_t channel) const
{
  if (!RangeInside(start, count, Entries()) || values == nullptr) {
    return false;
  }
  const uint8_t* plane = channel < table_.GetChannels() ? table_.GetPlanePtr(channel) : nullptr;
  if (plane == nullptr) {
    return false;
  }
  switch (table_.GetContainerBits()) {
  case 8:
    for (uint32_t k = 0; k < count; ++k) {
      values[k] = table_.Clamp(plane[start + k]);
    }
    return true;
  case 16: {
    const auto* entries = reinterpret_cast<const uint16_t*>(plane);
    for (uint32_t k = 0; k < count; ++k) {
      values[k] = table_.Clamp(entries[start + k]);
    }
    return true;
  }
  default:
    return false;
  }
}

// Values beyond the table's limits are clamped before the narrowing cast, so 256 is stored as 255
// in an 8-bit table instead of wrapping to 0. FillRamp and FillInverseRamp depend on this when the
// output is shallower than the input.
bool VXLut::SetEntries(uint32_t start, const int32_t* values, uint32_t count, uint32_t channel)
{
  if (!RangeInside(start, count, Entries()) || values == nullptr) {
    return false;
  }
  uint8_t* plane = channel < table_.GetChannels() ? table_.GetPlanePtr(channel) : nullptr;
  if (plane == nullptr) {
    return false;
  }
  // The table's clamp, with its bounds looked up once.
  const int32_t maximum = table_.GetMaxValue(true);
  const int32_t minimum = table_.GetMinValue();
  const auto clamp = [maximum, minimum](int32_t value) {
    return value > maximum ? maximum : (value < minimum ? minimum : value);
  };
  switch (table_.GetContainerBits()) {
  case 8:
    for (uint32_t k = 0; k < count; ++k) {
      plane[start + k] = static_cast<uint8_t>(clamp(values[k]));
    }
    return true;
  case 16: {
    auto* entries = reinterpret_cast<uint16_t*>(plane);
    for (uint32_t k = 0; k < count; ++k) {
      entries[start + k] = static_cast<uint16_t>(clamp(values[k]));
    }
    return true;
  }
  default:
    return false;
  }
}

bool VXLut::GetEntry(uint32_t index, int32_t* value, uint32_t channel) const
{
  return GetEntries(index, value, 1, channel);
}

bool VXLut::SetEntry(uint32_t index, const int32_t* value, uint32_t channel)
{
  return SetEntries(index, value, 1, channel);
}

bool VXLut::FillConstant(uint32_t start, uint32_t count, const int32_t* value, uint32_t channel)
{
  if (!IsValid() || value == nullptr || !RangeInside(start, count, Entries())) {
    return false;
  }
  int32_t block[kFillBlock];
  std::fill(block, block + kFillBlock, *value);
  for (uint32_t done = 0; done < count;) {
    // A count of 70 is written as 32, 32 and 6 entries.
    const uint32_t n = std::min(kFillBlock, count - done);
    if (!SetEntries(start + done, block, n, channel)) {
      return false;
    }
    done += n;
  }
  return true;
}

// Entry k of the range gets y0 + k x (y1 - y0) / count, rounded. y1 is therefore the value one
// past the end, and the last entry stops short of it: 64 entries from 0 to 255 end at (63 x 255 +
// 32) / 64 = 251, which lets a following range start at 255 without repeating it.
bool VXLut::FillLinear(uint32_t start, uint32_t count, const int32_t* y0, const int32_t* y1,
                       uint32_t channel)
{
  if (y0 == nullptr || y1 == nullptr) {
    return false;
  }
  if (*y0 == *y1) {
    return FillConstant(start, count, y0, channel);
  }
  if (!IsValid() || !RangeInside(start, count, Entries())) {
    return false;
  }
  if (count == 0) {
    return true;
  }
  const int64_t first = *y0;
  const int64_t diff = static_cast<int64_t>(*y1) - first;
  const int64_t n = count;
  // Integer arithmetic only while k x diff stays well inside 31 bits; a difference that does not
  // even fit 32 bits counts as wide.
  const bool fitsInt = diff >= INT32_MIN + 1 && diff <= INT32_MAX;
  // The bit lengths of the two factors bound the length of their product. A 16-bit identity ramp
  // has a difference of 65536 over 65536 entries, at least 17 + 16 bits, so it takes the
  // floating-point path; its ratios are exact there and entry k still gets k.
  const bool wide =
      !fitsInt ||
      BitsNeededSigned(static_cast<int32_t>(diff)) + BitsNeeded(static_cast<int32_t>(n - 1)) >= 31;
  // Halves go away from zero.
  const int64_t half = diff >= 0 ? n / 2 : -(n / 2);

  int32_t block[kFillBlock];
  for (uint32_t done = 0; done < count;) {
    const uint32_t m = std::min(kFillBlock, count - done);
    for (uint32_t j = 0; j < m; ++j) {
      const uint32_t k = done + j;
      if (wide) {
        const double ratio = static_cast<double>(k) / static_cast<double>(n);
        block[j] =
            TruncToInt32(static_cast<double>(first) + static_cast<double>(diff) * ratio + 0.5);
      } else if (diff == n) {
        // The slope is exactly 1, so the general formula would give the same value with a needless
        // division.
        block[j] = SaturateToInt32(first + k);
      } else {
        // Integer division truncates towards zero, so half must carry the sign of the difference:
        // with a difference of -3 over 2 entries, entry 1 gets (-3 - 1) / 2 = -2.
        block[j] = SaturateToInt32(first + (static_cast<int64_t>(k) * diff + half) / n);
      }
    }
    if (!SetEntries(start + done, block, m, channel)) {
      return false;
    }
    done += m;
  }
  return true;
}

// Fills the whole channel: y0 before x0, a line over count entries, then y1 up to the end. With
// 256 entries, x0 = 64, count = 64 and values from 0 to 255, entries 0 to 63 are 0, 64 to 127
// climb to 251 and the rest are 255.
bool VXLut::FillSegment(uint32_t x0, uint32_t count, const int32_t* y0, const int32_t* y1,
                        uint32_t channel)
{
  if (y0 == nullptr || y1 == nullptr) {
    return false;
  }
  const uint32_t width = Entries();
  // An x0 of 0 is an empty range at a valid start, which succeeds without writing.
  if (!FillConstant(0, x0, y0, channel)) {
    return false;
  }
  if (!FillLinear(x0, count, y0, y1, channel)) {
    return false;
  }
  const uint64_t end = static_cast<uint64_t>(x0) + count;
  // Without this return a line that reaches the end would fail, because RangeInside refuses a
  // start equal to the width even for no entries.
  if (end == width) {
    return true;
  }
  return FillConstant(x0 + count, width - x0 - count, y1, channel);
}

bool VXLut::FillRamp(uint32_t channel)
{
  const int32_t y0 = 0;
  // One above the largest output, because FillLinear never reaches y1. With 8 bits on both sides
  // entry k gets exactly k, where an end of 255 would leave entry 255 at 254. From 16 to 8 bits
  // the last entries round to 256, and SetEntries holds them at 255.
  const int32_t y1 = int32_t{1} << OutputBits();
  return FillLinear(0, Entries(), &y0, &y1, channel);
}

bool VXLut::FillInverseRamp(uint32_t channel)
{
  const int32_t y0 = (int32_t{1} << OutputBits()) - 1;
  // One below the smallest output, for the same reason: with 8 bits on both sides entry k gets 255
  // - k, so the last entry is 0.
  const int32_t y1 = -1;
  return FillLinear(0, Entries(), &y0, &y1, channel);
}

bool VXLut::SetIdentity()
{
  if (!IsValid()) {
    return false;
  }
  for (uint32_t c = 0; c < Channels(); ++c) {
    if (!FillRamp(c)) {
      return false;
    }
  }
  return true;
}

bool VXLut::SetInverse()
{
  if (!IsValid()) {
    return false;
  }
  for (uint32_t c = 0; c < Channels(); ++c) {
    if (!FillInverseRamp(c)) {
      return false;
    }
  }
  return true;
}

bool VXLut::Clear()
{
  const int32_t zero = 0;
  return table_.Fill(zero);
}

// Sets entry j of each channel to b[a[j]], with the index and the values shifted wherever the
// depths of neighbouring tables differ. Channels of a and b repeat by modulo, so a single-channel
// table serves all of them. b must not be this table, since its entries are looked up in arbitrary
// order while this one is being overwritten.
bool VXLut::Compose(const VXLut* a, const VXLut* b)
{
  if (a == nullptr || b == nullptr || b == this || !IsValid() || !a->IsValid() || !b->IsValid()) {
    return false;
  }
  const int32_t sa = static_cast<int32_t>(InputBits()) - static_cast<int32_t>(a->InputBits());
  const int32_t sb = static_cast<int32_t>(a->OutputBits()) - static_cast<int32_t>(b->InputBits());
  const int32_t sc = static_cast<int32_t>(b->OutputBits()) - static_cast<int32_t>(OutputBits());
  const uint32_t width = Entries();
  for (uint32_t c = 0; c < Channels(); ++c) {
    const uint32_t ca = c % a->Channels();
    const uint32_t cb = c % b->Channels();
    for (uint32_t j = 0; j < width; ++j) {
      int32_t v = 0;
      int32_t w = 0;
      // When a is this table, entry j of a is read before it is replaced, and every later
      // read uses an index the shifts derive from the entry itself.
      if (!a->GetEntry(static_cast<uint32_t>(ShiftSample(static_cast<int32_t>(j), sa)), &v, ca)) {
        return false;
      }
      if (!b->GetEntry(static_cast<uint32_t>(ShiftSample(v, sb)), &w, cb)) {
        return false;
      }
      const int32_t value = ShiftSample(w, sc);
      if (!SetEntry(j, &value, c)) {
        return false;
      }
    }
  }
  return true;
}

// Samples the filler at x = k / (count - 1), from 0 at the first entry to 1, within float
// rounding, at the last. Its result f becomes y0 + f x (y1 - y0), so unlike FillLinear the range
// includes both ends.
bool VXLut::FillCurve(uint32_t start, uint32_t count, const int32_t* y0, const int32_t* y1,
                      Filler& filler, uint32_t channel)
{
  if (y0 == nullptr || y1 == nullptr || !IsValid() || !RangeInside(start, count, Entries())) {
    return false;
  }
  // One entry has no step between positions to sample the curve with.
  if (count == 1) {
    return false;
  }
  // The subtraction is signed, so a count of 0 gives a harmless -1 instead of wrapping; the loop
  // then does not run and the call succeeds.
  const float step = 1.0f / static_cast<float>(static_cast<int64_t>(count) - 1);
  const float base = static_cast<float>(*y0);
  const float span = static_cast<float>(*y1) - base;
  for (uint32_t k = 0; k < count; ++k) {
    const float x = static_cast<float>(k) * step;
    const float f = filler.Evaluate(&x);
    const float scaled = static_cast<float>(static_cast<double>(f) * static_cast<double>(span) +
                                            static_cast<double>(base));
    const int32_t value = TruncToInt32(static_cast<double>(scaled) + 0.5);
    if (!SetEntry(start + k, &value, channel)) {
      return false;
    }
  }
  return true;
}

bool VXLut::FillCurveFullRange(uint32_t start, uint32_t count, Filler& filler, uint32_t channel)
{
  const int32_t y0 = 0;
  // The largest output itself and not one above it as in FillRamp, because FillCurve does reach
  // y1.
  const int32_t y1 = (int32_t{1} << OutputBits()) - 1;
  return FillCurve(start, count, &y0, &y1, filler, channel);
}

bool VXLut::FillCurveAll(Filler& filler, uint32_t channel)
{
  return FillCurveFullRange(0, Entries(), filler, channel);
}

bool VXLut::FillBrightnessContrastGamma(int8_t brightness, int8_t contrast, int8_t gamma,
                                        uint32_t channel)
{
  if (!IsValid()) {
    return false;
  }
  const double b = brightness;
  const double c = contrast;
  const double g = gamma;
  const uint32_t n = InputBits();
  const uint32_t m = OutputBits();
  const double ti = static_cast<double>((1u << n) - 1);
  const double to = static_cast<double>((1u << m) - 1);
  const double h = static_cast<double>(1u << (n - 1));

  // The linear part: the middle input goes to To x P / Ti, with slope S x To / Ti.
  const double s = contrast >= 0 ? 128.0 / (128.0 - c) : (c + 128.0) / 128.0;
  const float sf = static_cast<float>(s);
  const float sTo = static_cast<float>(static_cast<double>(sf) * to);
  const float slope = static_cast<float>(static_cast<double>(sTo) / ti);
  // Brightness moves the output at the middle input. With 8 bits on both sides, brightness 64 and
  // contrast 0, p is 192 and the offset 64, so entry 128 gets 192.
  const float p = static_cast<float>(h * (b + 128.0) / 128.0);
  const float toP = static_cast<float>(to * static_cast<double>(p));
  const float q = static_cast<float>(static_cast<double>(toP) / ti);
  const float offset = static_cast<float>(static_cast<double>(q) - static_cast<double>(slope) * h);

  // The gamma part: a hyperbola through (0, 0) and (Tm - 1, Tm - 1) bent by C.
  float d = 0.0f;
  float w = 0.0f;
  float e = 0.0f;
  // Gamma 0 has to stay out of this block: C would be half of Tm, making the divisor 2C - Tm zero.
  if (gamma != 0) {
    const double tm = static_cast<double>(1u << m);
    const double hm = static_cast<double>(1u << (m - 1));
    const float cf = gamma > 0 ? static_cast<float>((128.0 - g) * hm / 128.0)
                               : static_cast<float>((128.0 + g) * hm / 128.0);
    const double cd = cf;
    // For gamma 64 or -64 and 8 output bits, C is 64, which gives d = 4096 / (128 - 256) = -32, w
    // = 9248 and e = 287.
    d = static_cast<float>(cd * cd / (2.0 * cd - tm));
    w = static_cast<float>(static_cast<double>(d) * (static_cast<double>(d) - tm - 1.0));
    e = static_cast<float>(tm - 1.0 - static_cast<double>(d));
  }

  const int32_t maxValue = table_.GetMaxValue(true);
  const uint32_t width = Entries();
  for (uint32_t i = 0; i < width; ++i) {
    // The clamp must come before the gamma part. For gamma other than 0 and -128, d is negative
    // and e lies above the largest output, so for a clamped y neither divisor below can be zero.
    const int32_t y = table_.Clamp(
        TruncToInt32(static_cast<double>(slope) * i + static_cast<double>(offset) + 0.5));
    int32_t value = y;
    // At -128 both d and w are 0, and y = 0 would give 0 / 0, so the limit of the curve is written
    // directly.
    if (gamma == -128) {
      value = maxValue;
    } else if (gamma > 0) {
      // With the numbers for gamma 64, a linear value of 128 becomes 9248 / (287 - 128) - 32,
      // stored as 26. Gamma -64 takes the branch below and turns the same 128 into 229, so
      // positive gamma darkens the middle and negative gamma brightens it.
      value = table_.Clamp(TruncToInt32(static_cast<double>(w) / (static_cast<double>(e) - y) +
                                        static_cast<double>(d) + 0.5));
    } else if (gamma < 0) {
      value = table_.Clamp(TruncToInt32(static_cast<double>(w) / (static_cast<double>(d) - y) +
                                        static_cast<double>(e) + 0.5));
    }
    if (!SetEntry(i, &value, channel)) {
      return false;
    }
  }
  return true;
}

// Squeezes the channel's whole curve into lo..hi, with 0 before it and the top value after it.
// With 256 entries, lo = 64 and hi = 192, entry 128 takes the old entry 64 / 128 x 255 = 127.5,
// cut to 127.
bool VXLut::ApplyWindow(uint32_t lo, uint32_t hi, uint32_t channel)
{
  if (!IsValid()) {
    return false;
  }
  const uint32_t width = Entries();
  if (lo == 0 && hi == width - 1) {
    return true;
  }
  // The result is built in a separate table because each step reads old entries that writing in
  // place would already have replaced.
  VXLut window;
  if (!window.CreateSquare(InputBits(), 1, false)) {
    return false;
  }
  const int32_t top = window.table_.Clamp((int32_t{1} << OutputBits()) - 1);
  for (uint32_t i = 0; i < width; ++i) {
    int32_t value = 0;
    if (i < lo) {
      value = 0;
    } else if (i > hi) {
      value = top;
    } else {
      uint32_t index = 0;
      // Entry lo takes index 0 directly. This also covers lo == hi, where the division would be 0
      // / 0; with lo above hi this branch is never entered and the result is a step at lo.
      if (i != lo) {
        const double position =
            static_cast<double>(i - lo) / static_cast<double>(hi - lo) * (width - 1);
        index = static_cast<uint32_t>(TruncToInt32(position));
      }
      if (!GetEntry(index, &value, channel)) {
        return false;
      }
    }
    if (!window.SetEntry(i, &value, 0)) {
      return false;
    }
  }
  // Nothing is written to this table before here, so a failure in the loop leaves it as it was.
  return CopyTableChannel(&window, 0, this, channel);
}

bool VXLut::CopyTo(VXLut& destination) const
{
  if (&destination == this) {
    return true;
  }
  return table_.DuplicateInto(destination.table_, 0);
}

namespace velor::processing {

bool CopyTableChannel(const VXLut* source, uint32_t sourceChannel, VXLut* destination,
                      uint32_t destinationChannel)
{
  if (source == nullptr || destination == nullptr) {
    return false;
  }
  return CopyTablePlane(source->GetTable(), sourceChannel, destination->GetTable(),
                        destinationChannel);
}

// Samples are moved without conversion, so both depths must match. The destination may be larger
// or have more channels; only the source's width, height and planes are passed to the kernels.
bool MirrorBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                  int32_t axis)
{
  if (tools == nullptr || source == nullptr || destination == nullptr) {
    return false;
  }
  if (source->GetChannels() > destination->GetChannels() ||
      source->GetBits() != destination->GetBits() || source->GetWidth() <= 0 ||
      source->GetHeight() <= 0 || source->GetWidth() > destination->GetWidth() ||
      source->GetHeight() > destination->GetHeight()) {
    return false;
  }
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  const int32_t ss = source->GetStride();
  const int32_t ds = destination->GetStride();
  // The value of sample is not used; its type alone tells the lambda which container it has and so
  // which kernel to call.
  const auto mirrorPlane = [&](uint32_t p, auto sample) {
    using T = decltype(sample);
    const auto* from = source->GetPlaneAs<const T>(p);
    auto* to = destination->GetPlaneAs<T>(p);
    if constexpr (sizeof(T) == 1) {
      return tools->Mirror8u(from, to, w, h, axis, ss, ds);
    } else {
      return tools->Mirror16u(from, to, w, h, axis, ss, ds);
    }
  };
  return ForEachPlane(source->GetChannels(), source->GetContainerBits(), mirrorPlane);
}

bool MirrorBufferLeftRight(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination)
{
  return MirrorBuffer(tools, source, destination, 1);
}

} // namespace velor::processing
