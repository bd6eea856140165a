// Encapsulated JPEG 2000 frames back into samples.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerDecoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
// Adds no state of its own: alignment, interleave and the first refusal live in the base class. An
// icon whose frames are not compressed bypasses this class and goes to a flat decoder.
class DataTransformerDecoderJpeg2000 : public DataTransformerDecoder
{
public:
  DataTransformerDecoderJpeg2000(int32_t rowAlignment, int32_t interleave)
      : DataTransformerDecoder(true, rowAlignment, interleave)
  {
  }
  bool DecodeFrames(ImagePixelDataType& group) override;
  bool DecodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output,
                   int32_t lineStep) override;
  bool DecodeImage(ImageDataRow* row) override;
};
} // namespace VemraDental::DataModule::DataTransformerModule
