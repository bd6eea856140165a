/*
 * Runs the frame loop shared by the pixel decoders and works out the row layout they write. One
 * line step is derived for the whole container, the derived class's DecodeFrame fills a new block
 * for each frame that is not null, and that block then replaces the frame's old planes. An icon
 * goes through the same loop, with the caller's decoder or a temporary flat one.
 */
#include "foundations/adapterbase/transformers/DataTransformerDecoder.h"

#include "foundations/adapterbase/transformers/DataTransformerDecoderFlat.h"
#include "foundations/adapterbase/transformers/StoredBits.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"

#include <cstdlib>

namespace VemraDental::DataModule::DataTransformerModule {

// Rounds the bytes of one output row up to the alignment. Five interleaved 8-bit RGB pixels take
// 15 bytes, so an alignment of 4 gives (15 + 3) / 4 * 4 = 16, and -4 gives -16. Planar rows count
// one sample a pixel: 5 bytes, rounded to 8.
int32_t DataTransformerDecoder::OutputLineStep(const FrameContainerDataType& frames) const
{
  const int64_t bytesPerSample = frames.BitsAllocated.GetValue() / 8;
  const int64_t samples = frames.SamplesPerPixel.GetValue();
  const int64_t samplesPerRow = (samples > 1 && interleave_ != 0) ? samples : 1;
  const int64_t length =
      static_cast<int64_t>(frames.Width.GetValue()) * bytesPerSample * samplesPerRow;
  const int64_t alignment = std::llabs(static_cast<long long>(rowAlignment_));
  // Keeps the division below from dividing by zero; the flat and codec decoders refuse a line step
  // of 0.
  if (alignment == 0)
    return 0;
  const int64_t aligned = (length + alignment - 1) / alignment * alignment;
  return static_cast<int32_t>(rowAlignment_ < 0 ? -aligned : aligned);
}

void DataTransformerDecoder::LabelDecodedAsRgb(ImagePixelDataType& group,
                                               PhotometricInterpretation::Enum first,
                                               PhotometricInterpretation::Enum second)
{
  const auto& label = group.PhotometricInterpretation;
  const bool relabel = !label.IsNull() && (label.GetValue() == first || label.GetValue() == second);
  // With no frames nothing was decoded, so the label stays as it was.
  if (relabel && group.Frames.SamplesPerPixel.GetValue() == 3 && group.Frames.GetFrameCount() > 0)
    group.PhotometricInterpretation.SetValue(PhotometricInterpretation::RGB);
}

bool DataTransformerDecoder::DecodeFrames(ImagePixelDataType& group)
{
  FrameContainerDataType& frames = group.Frames;
  const int32_t lineStep = OutputLineStep(frames);
  const uint32_t height = frames.Height.GetValue();
  const uint32_t samples = frames.SamplesPerPixel.GetValue();
  const bool planar = interleave_ == 0 && samples > 1;
  const bool isSigned = !frames.Signed.IsNull() && frames.Signed.GetValue();
  const uint64_t planeSize = static_cast<uint64_t>(std::llabs(lineStep)) * height;
  for (uint32_t number = 0; number < frames.GetFrameCount(); ++number) {
    FrameContainerDataType::Frame* frame = frames.GetFrame(number);
    if (frame == nullptr || frame->IsNull())
      continue;
    PointerDataType decoded;
    // Refuse keeps the first reason, so this general one is recorded only when DecodeFrame gave
    // none of its own.
    if (!DecodeFrame(frame, decoded, lineStep))
      return Refuse({velor::core::StatusCode::Malformed, "a frame cannot be decoded"});
    // One answer whatever the syntax: the samples keep their stored bits only.
    velor::dataadapters::KeepStoredBits(decoded.GetData(), decoded.GetSize(),
                                        frames.BitsAllocated.GetValue(),
                                        frames.BitsStored.GetValue(), isSigned);
    // Three planes of 16-byte rows and height 2 need 3 * 32 = 96 bytes; a smaller block would
    // leave the last plane pointing past its end.
    if (planar && planeSize * samples > decoded.GetSize())
      return Refuse(
          {velor::core::StatusCode::Malformed, "a decoded frame is smaller than its planes"});
    // The new planes all lie in the one decoded block; plane 0 owns it.
    uint8_t* block = decoded.GetData();
    const uint32_t blockSize = decoded.GetSize();
    // Ownership moves to plane 0 below, so the local must not release the block when it goes out
    // of scope.
    decoded.SetOwnsData(false);
    frame->Clear();
    if (planar) {
      frame->SetPlane(block, static_cast<uint32_t>(planeSize), 0, true);
      for (uint32_t k = 1; k < samples; ++k)
        frame->SetPlane(block + k * planeSize, static_cast<uint32_t>(planeSize), k, false);
    } else {
      frame->SetPlane(block, blockSize, 0, true);
    }
  }
  frames.LineStep = lineStep;
  frames.Interlacing = static_cast<Interlacing::Enum>(interleave_);
  return true;
}

} // namespace VemraDental::DataModule::DataTransformerModule

namespace velor::dataadapters {
using namespace VemraDental::DataModule;
using DataTransformerModule::DataTransformerDecoder;

bool DecodeImageWithIcon(DataTransformerDecoder& decoder, ImageDataRow* row)
{
  if (row == nullptr || !decoder.DecodeFrames(row->ImagePixel))
    return false;
  const CoreDataType<bool>& compressed = row->IconImage.Frames.Compressed;
  // A null Compressed flag counts as uncompressed.
  if (!compressed.IsNull() && compressed.GetValue())
    return decoder.DecodeFrames(row->IconImage);
  DataTransformerModule::DataTransformerDecoderFlat flat(decoder.GetRowAlignment(),
                                                         decoder.GetInterleave());
  // The flat decoder is local, so its reason is copied to the caller's decoder, where GetRefusal
  // finds it.
  return flat.DecodeFrames(row->IconImage) || decoder.Refuse(flat.GetRefusal());
}
} // namespace velor::dataadapters
