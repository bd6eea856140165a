// Images of known samples for the transformer tests: frames built in every layout and line step
// a reader hands over, and the samples read back from a decoded container whatever its layout.
#pragma once

#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/ImagePixelDataType.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace velor::dataadapters::testing {
using namespace VemraDental::DataModule;

struct ImageKind
{
  const char* name;
  uint32_t samples;
  uint32_t bitsAllocated;
  uint32_t bitsStored;
  int32_t interlacing; // the source frame's layout
};

inline const ImageKind kImageKinds[] = {
    {"grey8", 1, 8, 8, Interlacing::Interleaved},
    {"grey12in16", 1, 16, 12, Interlacing::Interleaved},
    {"grey16", 1, 16, 16, Interlacing::Interleaved},
    {"rgb8planar", 3, 8, 8, Interlacing::Planar},
    {"rgb8interleaved", 3, 8, 8, Interlacing::Interleaved},
    {"rgb8swapped", 3, 8, 8, Interlacing::InterleavedSwapped},
};

// How the source rows lie in memory: packed, padded top-down, padded bottom-up.
enum class SourceRows
{
  Packed,
  PaddedDown,
  PaddedUp
};

// Samples in natural order (row, column, sample), a smooth ramp so that lossy coding stays close.
struct TruthImage
{
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t samples = 1;
  std::vector<uint32_t> values;

  uint32_t At(uint32_t r, uint32_t c, uint32_t s) const
  {
    return values[(uint64_t{r} * width + c) * samples + s];
  }
};

inline TruthImage MakeTruth(const ImageKind& kind, uint32_t width, uint32_t height,
                            uint32_t seed = 0)
{
  TruthImage truth{width, height, kind.samples, {}};
  const uint32_t scale = kind.bitsStored > 8 ? 1u << (kind.bitsStored - 8) : 1u;
  const uint32_t top = (kind.bitsStored >= 32 ? 0xFFFFFFFFu : (1u << kind.bitsStored) - 1);
  for (uint32_t r = 0; r < height; ++r)
    for (uint32_t c = 0; c < width; ++c)
      for (uint32_t s = 0; s < kind.samples; ++s) {
        const uint32_t v = (20 + r * 16 + c * 9 + s * 40 + seed * 3) * scale + (r + c) % scale;
        truth.values.push_back(v > top ? top : v);
      }
  return truth;
}

inline void PutSample(uint8_t* at, uint32_t bytes, uint32_t value)
{
  if (bytes == 1) {
    *at = static_cast<uint8_t>(value);
  } else {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(at, &v, 2);
  }
}

inline uint32_t GetSample(const uint8_t* at, uint32_t bytes)
{
  if (bytes == 1)
    return *at;
  uint16_t v = 0;
  std::memcpy(&v, at, 2);
  return v;
}

// The container attributes of an image of this kind.
inline void DescribeContainer(ImagePixelDataType& group, const ImageKind& kind, uint32_t width,
                              uint32_t height)
{
  FrameContainerDataType& frames = group.Frames;
  frames.Width = width;
  frames.Height = height;
  frames.BitsAllocated = kind.bitsAllocated;
  frames.BitsStored = kind.bitsStored;
  frames.SamplesPerPixel = kind.samples;
  frames.Signed = false;
  frames.Compressed = false;
  group.SamplesPerPixel = static_cast<int>(kind.samples);
  group.PhotometricInterpretation =
      kind.samples == 3 ? PhotometricInterpretation::RGB : PhotometricInterpretation::MONOCHROME2;
}

// Frame `number` of the container holding the truth in the kind's layout with the given rows.
inline void FillFrame(FrameContainerDataType& frames, uint32_t number, const ImageKind& kind,
                      const TruthImage& truth, SourceRows rows)
{
  const uint32_t bytes = kind.bitsAllocated / 8;
  const bool planar = kind.interlacing == Interlacing::Planar && kind.samples > 1;
  const uint32_t rowBytes = truth.width * bytes * (planar ? 1 : kind.samples);
  const uint32_t pad = rows == SourceRows::Packed ? 0 : 4;
  const int32_t step = static_cast<int32_t>(rowBytes + pad);
  frames.LineStep = rows == SourceRows::PaddedUp ? -step : step;
  frames.Interlacing = static_cast<Interlacing::Enum>(kind.interlacing);
  FrameContainerDataType::Frame* frame = frames.AddFrame(number);
  const uint32_t planes = planar ? kind.samples : 1;
  for (uint32_t p = 0; p < planes; ++p) {
    const uint32_t size = static_cast<uint32_t>(step) * truth.height;
    uint8_t* block = new uint8_t[size]();
    for (uint32_t r = 0; r < truth.height; ++r) {
      const uint32_t line = rows == SourceRows::PaddedUp ? truth.height - 1 - r : r;
      uint8_t* out = block + uint64_t{line} * static_cast<uint32_t>(step);
      for (uint32_t c = 0; c < truth.width; ++c) {
        if (planar) {
          PutSample(out + c * bytes, bytes, truth.At(r, c, p));
          continue;
        }
        for (uint32_t s = 0; s < kind.samples; ++s) {
          // The swapped layout keeps the third sample first.
          const uint32_t from =
              kind.interlacing == Interlacing::InterleavedSwapped ? kind.samples - 1 - s : s;
          PutSample(out + (c * kind.samples + s) * bytes, bytes, truth.At(r, c, from));
        }
      }
    }
    frame->SetPlane(block, size, p, true);
  }
}

// Sample (r, c, s) in natural order from a decoded frame of the container, by its LineStep and
// Interlacing.
inline uint32_t DecodedSample(const FrameContainerDataType& frames, uint32_t number, uint32_t r,
                              uint32_t c, uint32_t s)
{
  const FrameContainerDataType::Frame* frame = frames.GetFrame(number);
  const uint32_t bytes = frames.BitsAllocated.GetValue() / 8;
  const uint32_t samples = frames.SamplesPerPixel.GetValue();
  const int32_t step = frames.LineStep.GetValue();
  const uint32_t height = frames.Height.GetValue();
  const uint32_t line = step < 0 ? height - 1 - r : r;
  const uint64_t rowOffset = uint64_t{line} * static_cast<uint32_t>(std::abs(step));
  const int32_t layout = frames.Interlacing.GetValue();
  if (layout == Interlacing::Planar && samples > 1) {
    const PointerDataType* plane = frame->GetPlane(s);
    return GetSample(plane->GetData() + rowOffset + c * bytes, bytes);
  }
  const uint32_t at = layout == Interlacing::InterleavedSwapped ? samples - 1 - s : s;
  return GetSample(frame->GetPlane(0)->GetData() + rowOffset + (c * samples + at) * bytes, bytes);
}

// The first start-of-frame marker of a JPEG stream (0xC0 to 0xCF but 0xC4, 0xC8, 0xCC); 0 when
// there is none.
inline int FindStartOfFrame(const uint8_t* data, size_t size)
{
  size_t i = 2;
  while (i + 4 <= size) {
    if (data[i] != 0xFF)
      return 0;
    const uint8_t marker = data[i + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return marker;
    const size_t length = (size_t{data[i + 2]} << 8) | data[i + 3];
    i += 2 + length;
  }
  return 0;
}

} // namespace velor::dataadapters::testing
