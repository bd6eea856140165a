#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg2000.h"

#include "foundations/adapterbase/transformers/DataTransformerEncoderTemplates.h"
#include "foundations/vxcodec/openjpeg/VXEncoderJpeg2000.h"

namespace VemraDental::DataModule::DataTransformerModule {
bool DataTransformerEncoderJpeg2000::EncodeFrame(const FrameContainerDataType::Frame* frame,
                                                 PointerDataType& output)
{
  output.Reset();
  if (frame == nullptr || frame->IsNull())
    return false;
  return velor::dataadapters::EncodeWithCodec<
      DataTransformerEncoderJpeg2000Template<VXEncoderJpeg2000>>(frame, output);
}
} // namespace VemraDental::DataModule::DataTransformerModule
