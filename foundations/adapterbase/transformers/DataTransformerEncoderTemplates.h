// The codec adapters of the compressed encoders: a codec of the image codecs that pulls its rows
// from one frame. BeginInput lays the frame out as interleaved rows (through the flat encoder);
// GetRow hands those rows to the codec, sign-flipped for signed samples.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerEncoderFlat.h"
#include "foundations/adapterbase/transformers/PixelFrameLayout.h"
#include "foundations/adapterbase/transformers/XorTemplate.h"
#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/PointerDataType.h"

#include <cstdint>
#include <cstring>

namespace velor::dataadapters {
// Signed samples stored with an offset of half their range, as the codecs take unsigned samples:
// every sample XOR 1 << (bitsStored - 1). 8-bit samples for up to 8 bits allocated, 16-bit ones
// for up to 16; false for deeper samples, no stored bits, or a partial 16-bit sample.
bool FlipSampleSigns(uint8_t* data, uint32_t bytes, uint32_t bitsAllocated, uint32_t bitsStored);
} // namespace velor::dataadapters

namespace VemraDental::DataModule::DataTransformerModule {

template <class E>
class DataTransformerEncoderCodecTemplate : public E
{
public:
  explicit DataTransformerEncoderCodecTemplate(const FrameContainerDataType::Frame* frame)
      : E(nullptr), frame_(frame)
  {
    layoutRead_ = frame != nullptr && velor::dataadapters::ReadPixelFrameLayout(*frame, layout_);
    this->width_ = static_cast<int>(layout_.width);
    this->height_ = static_cast<int>(layout_.height);
    this->channels_ = static_cast<int>(layout_.samples);
    this->bits_ = static_cast<int>(layout_.bitsStored);
    this->containerBits_ = static_cast<int>(layout_.bitsAllocated);
  }

  bool BeginInput() override
  {
    if (!layoutRead_)
      return false;
    DataTransformerEncoderFlat flat(layout_.samples != 1);
    return flat.EncodeFrame(frame_, source_) && source_.GetSize() >= layout_.FrameBytes();
  }

  bool GetRow(int row, uint8_t* buffer, int bytes) override
  {
    const uint64_t rowBytes = layout_.PixelRowBytes();
    if (buffer == nullptr || bytes < 0 || static_cast<uint64_t>(bytes) != rowBytes || row < 0 ||
        static_cast<uint32_t>(row) >= layout_.height || source_.GetData() == nullptr)
      return false;
    std::memcpy(buffer, source_.GetData() + rowBytes * static_cast<uint32_t>(row), rowBytes);
    if (!layout_.isSigned)
      return true;
    return velor::dataadapters::FlipSampleSigns(buffer, static_cast<uint32_t>(rowBytes),
                                                layout_.bitsAllocated, layout_.bitsStored);
  }

protected:
  const FrameContainerDataType::Frame* frame_;
  velor::dataadapters::PixelFrameLayout layout_;
  bool layoutRead_ = false;
  // The frame as interleaved rows, top row first.
  PointerDataType source_;
};

template <class E>
using DataTransformerEncoderJpegTemplate = DataTransformerEncoderCodecTemplate<E>;
template <class E>
using DataTransformerEncoderJpeg2000Template = DataTransformerEncoderCodecTemplate<E>;
template <class E>
using DataTransformerEncoderTiffTemplate = DataTransformerEncoderCodecTemplate<E>;

} // namespace VemraDental::DataModule::DataTransformerModule

namespace velor::dataadapters {
// Runs a codec adapter over the frame; on success the output owns the encoded block.
template <class Adapter>
bool EncodeWithCodec(const VemraDental::DataModule::FrameContainerDataType::Frame* frame,
                     VemraDental::DataModule::PointerDataType& output)
{
  Adapter adapter(frame);
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!adapter.EncodeMemory(data, size) || data == nullptr || size > UINT32_MAX) {
    delete[] data;
    return false;
  }
  output.SetData(data, static_cast<uint32_t>(size));
  return true;
}
} // namespace velor::dataadapters
