/*
 * Hands one frame to the shared codec template with a TIFF encoder; the output is reset before the
 * frame is checked, so a null frame returns false without leaving an earlier result behind.
 */
#include "foundations/adapterbase/transformers/DataTransformerEncoderTiff.h"

#include "foundations/adapterbase/transformers/DataTransformerEncoderTemplates.h"
#include "foundations/vxcodec/tiff/VXEncoderTiff.h"

namespace VemraDental::DataModule::DataTransformerModule {
bool DataTransformerEncoderTiff::EncodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output)
{
  output.Reset();
  if (frame == nullptr || frame->IsNull())
    return false;
  return velor::dataadapters::EncodeWithCodec<DataTransformerEncoderTiffTemplate<VXEncoderTiff>>(
      frame, output);
}
} // namespace VemraDental::DataModule::DataTransformerModule
