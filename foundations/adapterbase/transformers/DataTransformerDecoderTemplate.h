// The codec adapter of the compressed decoders: a decoder of the image codecs that writes the
// rows it decodes into a frame's output block with the line step and sample layout asked for.
// The stream's header must describe the frame the container announces: the output block is
// sized from the container, so any disagreement is refused before a row is written.
#pragma once

#include "foundations/adapterbase/transformers/PixelFrameLayout.h"
#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/blocks/PointerDataType.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velor::dataadapters {
// Copies one decoded row (codec samples S) into the output (frame samples D) in the layout of
// `interleave`; planeBytes separates the planes of planar output.
template <class S, class D>
void PlaceDecodedRow(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t channels,
                     int32_t interleave, uint64_t planeBytes)
{
  const S* s = reinterpret_cast<const S*>(source);
  D* d = reinterpret_cast<D*>(destination);
  namespace Interlacing = VemraDental::DataModule::Interlacing;
  if (channels == 1 || interleave == Interlacing::Interleaved) {
    for (uint64_t i = 0; i < uint64_t{width} * channels; ++i)
      d[i] = static_cast<D>(s[i]);
    return;
  }
  if (interleave == Interlacing::InterleavedSwapped) {
    for (uint32_t i = 0; i < width; ++i) {
      d[3 * i] = static_cast<D>(s[3 * i + 2]);
      d[3 * i + 1] = static_cast<D>(s[3 * i + 1]);
      d[3 * i + 2] = static_cast<D>(s[3 * i]);
    }
    return;
  }
  D* p1 = reinterpret_cast<D*>(destination + planeBytes);
  D* p2 = reinterpret_cast<D*>(destination + 2 * planeBytes);
  for (uint32_t i = 0; i < width; ++i) {
    d[i] = static_cast<D>(s[3 * i]);
    p1[i] = static_cast<D>(s[3 * i + 1]);
    p2[i] = static_cast<D>(s[3 * i + 2]);
  }
}
} // namespace velor::dataadapters

namespace VemraDental::DataModule::DataTransformerModule {

template <class D>
class DataTransformerDecoderTemplate : public D
{
public:
  DataTransformerDecoderTemplate(const velor::dataadapters::PixelFrameLayout& frame,
                                 int32_t lineStep, int32_t interleave, PointerDataType& output)
      : D(nullptr), frame_(frame), lineStep_(lineStep), interleave_(interleave), output_(output)
  {
  }

  bool BeginOutput() override
  {
    output_.Reset();
    if (!HeaderMatchesFrame())
      return this->Refuse({velor::core::StatusCode::Malformed,
                           "the compressed image differs from the Image Pixel attributes"});
    const uint64_t planes = interleave_ == Interlacing::Planar ? ChannelCount() : 1;
    const uint64_t size = Step() * frame_.height * planes;
    // Not cleared ahead: each row is written whole (its padding too) as it is decoded, and a
    // decode that stops before the last row drops the block.
    uint8_t* block = velor::dataadapters::NewBlockForOverwrite(size);
    if (block == nullptr)
      return this->Refuse({velor::core::StatusCode::OutOfMemory, "no memory for a decoded frame"});
    output_.SetData(block, static_cast<uint32_t>(size));
    return output_.GetData() != nullptr;
  }

  bool OnRow(int row, const uint8_t* data, int bytes) override
  {
    if (data == nullptr || output_.GetData() == nullptr || row < 0 ||
        static_cast<uint32_t>(row) >= frame_.height || bytes < 0 ||
        static_cast<uint64_t>(bytes) < uint64_t{frame_.width} * ChannelCount() * CodecSampleBytes())
      return false;
    const uint64_t r = static_cast<uint32_t>(row);
    const uint64_t offset = lineStep_ >= 0 ? r * Step() : Step() * (frame_.height - r - 1);
    uint8_t* destination = output_.GetData() + offset;
    const uint64_t planeBytes = Step() * frame_.height;
    const bool wide = frame_.BytesPerSample() == 2;
    if (CodecSampleBytes() == 1) {
      if (wide)
        velor::dataadapters::PlaceDecodedRow<uint8_t, uint16_t>(
            data, destination, frame_.width, ChannelCount(), interleave_, planeBytes);
      else
        velor::dataadapters::PlaceDecodedRow<uint8_t, uint8_t>(
            data, destination, frame_.width, ChannelCount(), interleave_, planeBytes);
    } else {
      velor::dataadapters::PlaceDecodedRow<uint16_t, uint16_t>(
          data, destination, frame_.width, ChannelCount(), interleave_, planeBytes);
    }
    // The bytes of the line step past the samples, in each plane the row has.
    const bool planar = interleave_ == Interlacing::Planar && ChannelCount() > 1;
    const uint64_t written =
        uint64_t{frame_.width} * (planar ? 1 : ChannelCount()) * frame_.BytesPerSample();
    if (Step() > written)
      for (uint32_t plane = 0; plane < (planar ? ChannelCount() : 1); ++plane)
        std::memset(destination + plane * planeBytes + written, 0, Step() - written);
    return true;
  }

  bool AbortOutput() override
  {
    output_.Reset();
    return true;
  }

private:
  uint32_t ChannelCount() const { return static_cast<uint32_t>(this->channels_); }
  uint32_t CodecSampleBytes() const { return this->containerBits_ <= 8 ? 1 : 2; }
  uint64_t Step() const { return static_cast<uint64_t>(std::llabs(lineStep_)); }

  // Width, height and channels as the container says, samples no wider than the container's,
  // and rows that fit the line step.
  bool HeaderMatchesFrame() const
  {
    if (this->width_ <= 0 || this->height_ <= 0 ||
        static_cast<uint32_t>(this->width_) != frame_.width ||
        static_cast<uint32_t>(this->height_) != frame_.height ||
        static_cast<uint32_t>(this->channels_) != frame_.samples)
      return false;
    if (ChannelCount() != 1 && ChannelCount() != 3)
      return false;
    if (this->containerBits_ <= 0 || this->containerBits_ > 16 ||
        CodecSampleBytes() > frame_.BytesPerSample())
      return false;
    if (interleave_ < Interlacing::Planar || interleave_ > Interlacing::InterleavedSwapped)
      return false;
    const uint64_t samplesPerRow = interleave_ == Interlacing::Planar ? 1 : ChannelCount();
    return Step() >= uint64_t{frame_.width} * samplesPerRow * frame_.BytesPerSample();
  }

  velor::dataadapters::PixelFrameLayout frame_;
  int32_t lineStep_;
  int32_t interleave_;
  PointerDataType& output_;
};

} // namespace VemraDental::DataModule::DataTransformerModule

namespace velor::dataadapters {
// Decodes plane 0 of a frame (one compressed stream) through the codec adapter over Codec;
// `configure` sets the codec's own options before it runs.
template <class Codec, class Configure = void (*)(Codec&)>
velor::core::Status DecodeWithCodec(
    const VemraDental::DataModule::FrameContainerDataType::Frame* frame,
    VemraDental::DataModule::PointerDataType& output, int32_t lineStep, int32_t interleave,
    Configure configure = [](Codec&) {})
{
  using velor::core::Status;
  using velor::core::StatusCode;
  output.Reset();
  if (frame == nullptr || frame->IsNull() || lineStep == 0)
    return {StatusCode::Internal, "no frame or no line step to decode into"};
  PixelFrameLayout layout;
  if (!ReadPixelFrameLayout(*frame, layout))
    return {StatusCode::Malformed, "the frame's layout attributes are not usable"};
  // The stream is the first buffer; its own size bounds what the codec may read.
  const VemraDental::DataModule::PointerDataType* stream = frame->GetPlane(0);
  if (stream == nullptr || stream->GetData() == nullptr)
    return {StatusCode::Truncated, "the frame holds no compressed stream"};
  VemraDental::DataModule::DataTransformerModule::DataTransformerDecoderTemplate<Codec> adapter(
      layout, lineStep, interleave, output);
  if constexpr (requires { adapter.SetMaxSize(layout.width, layout.height); })
    adapter.SetMaxSize(layout.width, layout.height);
  configure(adapter);
  if (!adapter.DecodeMemory(stream->GetData(), stream->GetSize(), false)) {
    output.Reset();
    const Status why = adapter.GetRefusal();
    return why.IsOk() ? Status{StatusCode::Malformed, "the compressed stream cannot be decoded"}
                      : why;
  }
  return Status::Ok();
}
} // namespace velor::dataadapters
