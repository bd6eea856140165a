// A TIFF file as pixel data back into samples.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerDecoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
// Holds no state of its own: row alignment and interleave go straight to the base constructor, and
// DecodeFrame asks for the interleave again through GetInterleave when it calls the codec.
class DataTransformerDecoderTiff : public DataTransformerDecoder
{
public:
  DataTransformerDecoderTiff(int32_t rowAlignment, int32_t interleave)
      : DataTransformerDecoder(false, rowAlignment, interleave)
  {
  }
  bool DecodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output,
                   int32_t lineStep) override;
  bool DecodeImage(ImageDataRow* row) override;
};
} // namespace VemraDental::DataModule::DataTransformerModule
