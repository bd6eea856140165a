#include "foundations/adapterbase/transformers/DataTransformerDecoderFlat.h"

#include "foundations/adapterbase/transformers/PixelFrameLayout.h"
#include "foundations/adapterbase/transformers/SimpleReinterlacerTemplate.h"
#include "foundations/adapterbase/transformers/YbrFullToRgb.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/imaging/CopierTemplate.h"
#include "foundations/imaging/InterlacerTemplate.h"

#include <cstdlib>
#include <memory>

namespace VemraDental::DataModule::DataTransformerModule {
namespace {
using velor::dataadapters::FirstRow;
using velor::dataadapters::PixelFrameLayout;
using Frame = FrameContainerDataType::Frame;

const uint8_t* SourceRows(const Frame& frame, uint32_t key, int64_t stride,
                          const PixelFrameLayout& layout, uint64_t rowBytes)
{
  const PointerDataType* plane = frame.GetPlane(key);
  if (plane == nullptr)
    return nullptr;
  return FirstRow(plane->GetData(), plane->GetSize(), stride, layout.height, rowBytes);
}

// Where the decoded rows go: a block of planes (planar output) or one plane of pixel rows; each
// plane's first row at its end for a negative line step.
struct OutputPlanes
{
  uint8_t* first[3] = {nullptr, nullptr, nullptr};
};

OutputPlanes PlaceOutput(uint8_t* block, uint64_t planeBytes, int32_t lineStep, uint32_t height,
                         uint32_t planes)
{
  OutputPlanes out;
  const uint64_t step = static_cast<uint64_t>(std::llabs(lineStep));
  for (uint32_t k = 0; k < planes && k < 3; ++k) {
    uint8_t* base = block + k * planeBytes;
    out.first[k] = lineStep < 0 ? base + step * (height - 1) : base;
  }
  return out;
}

template <class T>
bool DecodeSamples(const Frame& frame, const PixelFrameLayout& layout, int32_t interleave,
                   int32_t lineStep, uint8_t* block)
{
  const uint32_t width = layout.width;
  const uint32_t height = layout.height;
  const uint64_t planeRow = layout.PlaneRowBytes();
  const uint64_t pixelRow = layout.PixelRowBytes();
  const bool planarOutput = interleave == Interlacing::Planar && layout.samples > 1;
  const uint64_t outputRow = planarOutput ? planeRow : pixelRow;
  if (static_cast<uint64_t>(std::llabs(lineStep)) < outputRow)
    return false;
  const uint64_t planeBytes = static_cast<uint64_t>(std::llabs(lineStep)) * height;
  const OutputPlanes out = PlaceOutput(block, planeBytes, lineStep, height, planarOutput ? 3 : 1);

  if (layout.samples == 1 || layout.interlacing == interleave) {
    SimpleCopierTemplate<T> copier;
    if (planarOutput) {
      const int64_t stride = layout.SourceStride(planeRow);
      for (uint32_t k = 0; k < layout.samples; ++k) {
        const uint8_t* source = SourceRows(frame, k, stride, layout, planeRow);
        if (source == nullptr || k >= 3)
          return false;
        copier.CopyRows(reinterpret_cast<const T*>(source), reinterpret_cast<T*>(out.first[k]),
                        width, height, static_cast<int32_t>(stride), lineStep);
      }
      return true;
    }
    const int64_t stride = layout.SourceStride(pixelRow);
    const uint8_t* source = SourceRows(frame, 0, stride, layout, pixelRow);
    if (source == nullptr)
      return false;
    return copier.CopyRows(reinterpret_cast<const T*>(source), reinterpret_cast<T*>(out.first[0]),
                           width * layout.samples, height, static_cast<int32_t>(stride), lineStep);
  }
  if (layout.samples != 3)
    return false;

  if (!planarOutput) {
    if (layout.interlacing == Interlacing::Planar) {
      const int64_t stride = layout.SourceStride(planeRow);
      const uint8_t* planes[3];
      for (uint32_t k = 0; k < 3; ++k) {
        planes[k] = SourceRows(frame, k, stride, layout, planeRow);
        if (planes[k] == nullptr)
          return false;
      }
      // The swapped layout takes the planes as 2, 1, 0.
      if (interleave == Interlacing::InterleavedSwapped)
        std::swap(planes[0], planes[2]);
      SimpleInterlacerTemplate<T> interlacer;
      return interlacer.ReinterlaceRows(
          reinterpret_cast<const T*>(planes[0]), reinterpret_cast<const T*>(planes[1]),
          reinterpret_cast<const T*>(planes[2]), reinterpret_cast<T*>(out.first[0]), width, height,
          static_cast<int32_t>(stride), lineStep);
    }
    // One interleaved layout into the other.
    const int64_t stride = layout.SourceStride(pixelRow);
    const uint8_t* source = SourceRows(frame, 0, stride, layout, pixelRow);
    if (source == nullptr)
      return false;
    SimpleReinterlacerTemplate<T> swapper;
    return swapper.ReinterlaceRows(reinterpret_cast<const T*>(source),
                                   reinterpret_cast<T*>(out.first[0]), width, height,
                                   static_cast<int32_t>(stride), lineStep);
  }
  const int64_t stride = layout.SourceStride(pixelRow);
  const uint8_t* source = SourceRows(frame, 0, stride, layout, pixelRow);
  if (source == nullptr)
    return false;
  T* plane0 = reinterpret_cast<T*>(out.first[0]);
  T* plane2 = reinterpret_cast<T*>(out.first[2]);
  // Plane 0 receives the first sample in natural order.
  if (layout.interlacing == Interlacing::InterleavedSwapped)
    std::swap(plane0, plane2);
  SimpleDeinterlacerTemplate<T> splitter;
  return splitter.DeinterlaceRows(reinterpret_cast<const T*>(source), plane0,
                                  reinterpret_cast<T*>(out.first[1]), plane2, width, height,
                                  static_cast<int32_t>(stride), lineStep);
}
} // namespace

bool DataTransformerDecoderFlat::DecodeFrames(ImagePixelDataType& group)
{
  FrameContainerDataType& frames = group.Frames;
  if (frames.IsNull())
    return true;
  using velor::core::StatusCode;
  const auto& samples = frames.SamplesPerPixel;
  if (GetInterleave() != Interlacing::Planar && (samples.IsNull() || samples.GetValue() != 3))
    return Refuse({StatusCode::Unsupported, "only three-sample frames are interleaved"});
  if (samples.IsNull())
    return Refuse({StatusCode::Malformed, "frames without a Samples per Pixel"});
  const auto& label = group.PhotometricInterpretation;
  const bool three = samples.GetValue() == 3 && !label.IsNull();
  const bool rgb = three && label.GetValue() == PhotometricInterpretation::RGB;
  const bool ybr = three && label.GetValue() == PhotometricInterpretation::YBR_FULL;
  if (samples.GetValue() != 1 && !rgb && !ybr)
    return Refuse(
        {StatusCode::Unsupported, "plain samples that are neither one, RGB nor YBR_FULL"});
  if (ybr && !frames.Signed.IsNull() && frames.Signed.GetValue())
    return Refuse({StatusCode::Unsupported, "signed YBR_FULL samples"});
  if (!DataTransformerDecoder::DecodeFrames(group))
    return false;
  if (ybr)
    return ConvertYbrFull(group);
  return true;
}

bool DataTransformerDecoderFlat::ConvertYbrFull(ImagePixelDataType& group)
{
  // The samples are delivered as RGB, converted as the JPEG decoders convert a YBR_FULL stream.
  FrameContainerDataType& frames = group.Frames;
  for (const auto& [number, frame] : frames.GetFrames()) {
    if (frame == nullptr || frame->IsNull())
      continue;
    if (!velor::dataadapters::YbrFullFrameToRgb(
            *frame, frames.Width.GetValue(), frames.Height.GetValue(), frames.LineStep.GetValue(),
            GetInterleave(), frames.BitsAllocated.GetValue(), frames.BitsStored.GetValue()))
      return Refuse({velor::core::StatusCode::Malformed,
                     "a decoded YBR_FULL frame is smaller than its rows"});
  }
  LabelDecodedAsRgb(group, PhotometricInterpretation::YBR_FULL,
                    PhotometricInterpretation::YBR_FULL);
  return true;
}

bool DataTransformerDecoderFlat::DecodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output, int32_t lineStep)
{
  output.Reset();
  if (frame == nullptr || frame->IsNull() || lineStep == 0)
    return false;
  PixelFrameLayout layout;
  if (!velor::dataadapters::ReadPixelFrameLayout(*frame, layout))
    return false;
  const int32_t interleave = GetInterleave();
  if (interleave < Interlacing::Planar || interleave > Interlacing::InterleavedSwapped)
    return false;
  const uint64_t planes = interleave == Interlacing::Planar ? layout.samples : 1;
  const uint64_t size = static_cast<uint64_t>(std::llabs(lineStep)) * layout.height * planes;
  std::unique_ptr<uint8_t[]> block(velor::dataadapters::NewBlock(size));
  if (block == nullptr)
    return Refuse({velor::core::StatusCode::OutOfMemory, "no memory for a decoded frame"});
  const bool decoded =
      layout.BytesPerSample() == 2
          ? DecodeSamples<uint16_t>(*frame, layout, interleave, lineStep, block.get())
          : DecodeSamples<uint8_t>(*frame, layout, interleave, lineStep, block.get());
  if (!decoded)
    return false;
  output.SetData(block.release(), static_cast<uint32_t>(size));
  return true;
}

bool DataTransformerDecoderFlat::DecodeImage(ImageDataRow* row)
{
  if (row == nullptr)
    return false;
  return DecodeFrames(row->ImagePixel) && DecodeFrames(row->IconImage);
}

} // namespace VemraDental::DataModule::DataTransformerModule
