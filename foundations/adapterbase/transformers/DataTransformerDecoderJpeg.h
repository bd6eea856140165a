// Encapsulated JPEG frames back into samples.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerDecoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerDecoderJpeg : public DataTransformerDecoder
{
public:
  DataTransformerDecoderJpeg(int32_t rowAlignment, int32_t interleave)
      : DataTransformerDecoder(true, rowAlignment, interleave)
  {
  }
  bool DecodeFrames(ImagePixelDataType& group) override;
  bool DecodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output,
                   int32_t lineStep) override;
  bool DecodeImage(ImageDataRow* row) override;

private:
  template <class Codec>
  bool DecodeWith(const FrameContainerDataType::Frame* frame, PointerDataType& output,
                  int32_t lineStep);

  // The group being decoded holds R, G and B (Photometric Interpretation RGB).
  bool componentsAreRgb_ = false;
};
} // namespace VemraDental::DataModule::DataTransformerModule
