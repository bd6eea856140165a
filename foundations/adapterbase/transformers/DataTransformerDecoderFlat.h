// Native pixel data back into frames with the caller's row alignment and sample layout.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerDecoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerDecoderFlat : public DataTransformerDecoder
{
public:
  // Samples arrive in machine order, whatever the transfer syntax: a DICOM back end that reads big
  // endian swaps them itself.
  DataTransformerDecoderFlat(int32_t rowAlignment, int32_t interleave)
      : DataTransformerDecoder(false, rowAlignment, interleave)
  {
  }

  // One sample, or three RGB samples; interleaved output only for three samples. Any other
  // group is refused with its Photometric Interpretation named.
  bool DecodeFrames(ImagePixelDataType& group) override;
  bool DecodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output,
                   int32_t lineStep) override;
  // ImagePixel, then IconImage.
  bool DecodeImage(ImageDataRow* row) override;
};
} // namespace VemraDental::DataModule::DataTransformerModule
