/*
 * Decodes JPEG 2000 frames by passing each one to the codec adapter with the wanted line step and
 * interleave. DecodeImage starts the work, DecodeFrames runs the base loop for a group, and the
 * loop calls DecodeFrame.
 */
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg2000.h"

#include "foundations/adapterbase/transformers/DataTransformerDecoderTemplate.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/vxcodec/openjpeg/VXDecoderJpeg2000.h"

namespace VemraDental::DataModule::DataTransformerModule {

bool DataTransformerDecoderJpeg2000::DecodeFrames(ImagePixelDataType& group)
{
  // Relabeling waits until the whole group has decoded, so a refused group keeps its Photometric
  // Interpretation.
  if (!DataTransformerDecoder::DecodeFrames(group))
    return false;
  // The library undoes the stream's component transform: three components come out as RGB.
  LabelDecodedAsRgb(group, PhotometricInterpretation::YBR_RCT, PhotometricInterpretation::YBR_ICT);
  return true;
}

bool DataTransformerDecoderJpeg2000::DecodeFrame(const FrameContainerDataType::Frame* frame,
                                                 PointerDataType& output, int32_t lineStep)
{
  const velor::core::Status decoded = velor::dataadapters::DecodeWithCodec<VXDecoderJpeg2000>(
      frame, output, lineStep, GetInterleave());
  // Stores the codec's own reason before the base loop can record its general one.
  return decoded.IsOk() || Refuse(decoded);
}

bool DataTransformerDecoderJpeg2000::DecodeImage(ImageDataRow* row)
{
  return velor::dataadapters::DecodeImageWithIcon(*this, row);
}

} // namespace VemraDental::DataModule::DataTransformerModule
