// Turns stored frames back into samples, in place, laid out with a row alignment and an
// interleave setting chosen by the caller.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformer.h"
#include "foundations/core/Status.h"
#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/ImagePixelDataType.h"
#include "foundations/datamodule/blocks/PointerDataType.h"

#include <cstdint>

namespace VemraDental::DataModule {
class ImageDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerDecoder : public DataTransformer
{
public:
  // rowAlignment: a power of two, 1 for none, negative for bottom-up rows; interleave: the
  // Interlacing value wanted (0 planar, 1 interleaved, 2 interleaved with samples 1 and 3 swapped).
  DataTransformerDecoder(bool encapsulated, int32_t rowAlignment, int32_t interleave)
      : DataTransformer(encapsulated), rowAlignment_(rowAlignment), interleave_(interleave)
  {
  }

  // Decodes every frame of the group in place; the common frame loop.
  virtual bool DecodeFrames(ImagePixelDataType& group);
  // Fills the output with the decoded samples of one frame laid out with lineStep.
  virtual bool DecodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output,
                           int32_t lineStep) = 0;
  // Decodes the Image Pixel groups of the row in place.
  virtual bool DecodeImage(ImageDataRow* row) = 0;

  int32_t GetRowAlignment() const { return rowAlignment_; }
  int32_t GetInterleave() const { return interleave_; }
  // Why the first refused frame or group was refused; Ok while none was.
  velor::core::Status GetRefusal() const { return refusal_; }
  // Records the reason (the first one is kept) and answers false.
  bool Refuse(velor::core::Status reason)
  {
    if (refusal_.IsOk())
      refusal_ = reason;
    return false;
  }

protected:
  // The line step of the decoded rows of a frame of this container.
  int32_t OutputLineStep(const FrameContainerDataType& frames) const;
  // After decoding: a codec that hands three components out as RGB whatever the stream held
  // relabels a group that said `first` or `second`, so that no consumer converts them again.
  static void LabelDecodedAsRgb(ImagePixelDataType& group, PhotometricInterpretation::Enum first,
                                PhotometricInterpretation::Enum second);

private:
  int32_t rowAlignment_;
  int32_t interleave_;
  velor::core::Status refusal_;
};
} // namespace VemraDental::DataModule::DataTransformerModule

namespace velor::dataadapters {
// ImagePixel with the decoder, then IconImage: with the same decoder when the icon's frames are
// compressed, else with a flat decoder of the same alignment and layout. Both must succeed.
bool DecodeImageWithIcon(
    VemraDental::DataModule::DataTransformerModule::DataTransformerDecoder& decoder,
    VemraDental::DataModule::ImageDataRow* row);
} // namespace velor::dataadapters
