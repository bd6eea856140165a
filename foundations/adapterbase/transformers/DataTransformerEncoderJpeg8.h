// The 8-bit JPEG codec adapter: whatever the frame's depth, the codec gets 8-bit samples, the
// stored bits above the lowest 8 kept.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerEncoderTemplates.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg8.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoderJpeg8 : public DataTransformerEncoderJpegTemplate<VXEncoderJpeg8>
{
public:
  explicit DataTransformerEncoderJpeg8(const FrameContainerDataType::Frame* frame);
  // The request may be shorter than a frame row (the codec's rows are 8-bit), never longer.
  bool GetRow(int row, uint8_t* buffer, int bytes) override;
};
} // namespace VemraDental::DataModule::DataTransformerModule
