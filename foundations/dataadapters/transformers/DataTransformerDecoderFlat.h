// Native pixel data back into frames with the caller's row alignment and sample layout.
#pragma once

#include "foundations/dataadapters/transformers/DataTransformerDecoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerDecoderFlat : public DataTransformerDecoder
{
public:
  // bigEndian: the stored 16-bit samples are big-endian (explicit VR big endian).
  DataTransformerDecoderFlat(int32_t rowAlignment, int32_t interleave, bool bigEndian = false)
      : DataTransformerDecoder(false, rowAlignment, interleave), bigEndian_(bigEndian)
  {
  }

  // One sample, or three RGB samples; interleaved output only for three samples.
  bool DecodeFrames(ImagePixelDataType& group) override;
  bool DecodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output,
                   int32_t lineStep) override;
  // ImagePixel, then IconImage.
  bool DecodeImage(ImageDataRow* row) override;

private:
  bool bigEndian_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
