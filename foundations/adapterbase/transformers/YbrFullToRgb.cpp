/*
 * Converts pixels by integer arithmetic and writes the results over their inputs. The frame
 * function checks the sizes, then reduces the planar, natural and reversed layouts to three
 * component pointers with one common pixel step, so a single row loop serves them all. Its checks
 * come before the first write, so a false result leaves the pixels as they were.
 */
#include "foundations/adapterbase/transformers/YbrFullToRgb.h"

#include "foundations/datamodule/blocks/IndexEnumerations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velor::dataadapters {
namespace {
namespace Interlacing = VemraDental::DataModule::Interlacing;

// The coefficients scaled by 2^16 and rounded, as the library's FIX() makes them.
constexpr int64_t kScaleBits = 16;
// Half of one unit at this scale: added before the shift, it turns flooring into rounding to
// nearest.
constexpr int64_t kHalf = int64_t{1} << (kScaleBits - 1);
constexpr int64_t kCrToR = 91881;  // 1.40200
constexpr int64_t kCbToB = 116130; // 1.77200
constexpr int64_t kCrToG = 46802;  // 0.71414
constexpr int64_t kCbToG = 22554;  // 0.34414

int64_t Clamp(int64_t value, int64_t largest)
{
  return std::clamp<int64_t>(value, 0, largest);
}

template <class Sample>
uint32_t Load(const uint8_t* at)
{
  Sample sample;
  std::memcpy(&sample, at, sizeof(Sample));
  return sample;
}

template <class Sample>
void Store(uint8_t* at, uint32_t value)
{
  const auto sample = static_cast<Sample>(value);
  std::memcpy(at, &sample, sizeof(Sample));
}

// The rows of the three components; each pointer is the component's sample of the first pixel,
// pixelBytes apart along a row.
template <class Sample>
void ConvertRows(uint8_t* const component[3], uint32_t width, uint32_t height, uint64_t rowBytes,
                 uint64_t pixelBytes, uint32_t bits)
{
  for (uint64_t r = 0; r < height; ++r) {
    for (uint64_t i = 0; i < width; ++i) {
      const uint64_t offset = r * rowBytes + i * pixelBytes;
      // All three are loaded before any is stored, since each result depends on more than one
      // input and overwrites one of them.
      uint32_t y = Load<Sample>(component[0] + offset);
      uint32_t cb = Load<Sample>(component[1] + offset);
      uint32_t cr = Load<Sample>(component[2] + offset);
      YbrFullToRgb(y, cb, cr, bits);
      Store<Sample>(component[0] + offset, y);
      Store<Sample>(component[1] + offset, cb);
      Store<Sample>(component[2] + offset, cr);
    }
  }
}

} // namespace

// With 8 bits, the pixel 76, 85, 255 has centred chroma -43 and 127: red is 76 + 178 = 254, green
// 76 - 76 = 0 and blue 76 - 76 = 0.
void YbrFullToRgb(uint32_t& first, uint32_t& second, uint32_t& third, uint32_t bits)
{
  const int64_t largest = (int64_t{1} << bits) - 1;
  const int64_t centre = int64_t{1} << (bits - 1);
  const int64_t y = first;
  const int64_t cb = static_cast<int64_t>(second) - centre;
  const int64_t cr = static_cast<int64_t>(third) - centre;
  // Right shifts of negative values floor, as the library's RIGHT_SHIFT does.
  const int64_t red = y + ((kCrToR * cr + kHalf) >> kScaleBits);
  const int64_t green = y + ((-kCbToG * cb + kHalf - kCrToG * cr) >> kScaleBits);
  const int64_t blue = y + ((kCbToB * cb + kHalf) >> kScaleBits);
  // Clamped while still signed: a negative result cast first would wrap to a huge value and end up
  // at the maximum instead of 0.
  first = static_cast<uint32_t>(Clamp(red, largest));
  second = static_cast<uint32_t>(Clamp(green, largest));
  third = static_cast<uint32_t>(Clamp(blue, largest));
}

bool YbrFullFrameToRgb(VemraDental::DataModule::FrameContainerDataType::Frame& frame,
                       uint32_t width, uint32_t height, int32_t lineStep, int32_t interleave,
                       uint32_t bitsAllocated, uint32_t bitsStored)
{
  if ((bitsAllocated != 8 && bitsAllocated != 16) || bitsStored == 0 ||
      bitsStored > bitsAllocated || width == 0 || height == 0)
    return false;
  const uint64_t bytes = bitsAllocated / 8;
  // The sign only tells which way the rows run; each pixel is converted by itself, so walking them
  // in memory order gives the same result.
  const uint64_t rowBytes = static_cast<uint64_t>(std::llabs(lineStep));
  const bool planar = interleave == Interlacing::Planar;
  const uint64_t pixelBytes = planar ? bytes : 3 * bytes;
  const uint64_t usedRow = uint64_t{width} * pixelBytes;
  if (rowBytes < usedRow)
    return false;
  // The last row needs no padding: 5 interleaved 8-bit pixels in each of 2 rows, 16 bytes apart,
  // need 16 + 15 = 31 bytes.
  const uint64_t needed = rowBytes * (height - 1) + usedRow;
  uint8_t* component[3] = {nullptr, nullptr, nullptr};
  for (uint32_t k = 0; k < (planar ? 3u : 1u); ++k) {
    const VemraDental::DataModule::PointerDataType* plane = frame.GetPlane(k);
    if (plane == nullptr || plane->GetData() == nullptr || plane->GetSize() < needed)
      return false;
    component[k] = plane->GetData();
  }
  if (!planar) {
    // The reversed order holds Cr, Cb, Y; each result goes back where its input lay.
    const bool reversed = interleave == Interlacing::InterleavedSwapped;
    uint8_t* base = component[0];
    // For 16-bit samples in reversed order the offsets are 4, 2 and 0, so red lands last and blue
    // first in each pixel.
    for (uint32_t k = 0; k < 3; ++k)
      component[k] = base + (reversed ? 2 - k : k) * bytes;
  }
  if (bytes == 1)
    ConvertRows<uint8_t>(component, width, height, rowBytes, pixelBytes, bitsStored);
  else
    ConvertRows<uint16_t>(component, width, height, rowBytes, pixelBytes, bitsStored);
  return true;
}

} // namespace velor::dataadapters
