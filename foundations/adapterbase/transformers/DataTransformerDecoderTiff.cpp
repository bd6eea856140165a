/*
 * Hands each TIFF frame to VXDecoderTiff through DecodeWithCodec and turns the returned status
 * into a bool, passing a failed status through Refuse.
 */
#include "foundations/adapterbase/transformers/DataTransformerDecoderTiff.h"

#include "foundations/adapterbase/transformers/DataTransformerDecoderTemplate.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"

namespace VemraDental::DataModule::DataTransformerModule {

bool DataTransformerDecoderTiff::DecodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output, int32_t lineStep)
{
  const velor::core::Status decoded =
      velor::dataadapters::DecodeWithCodec<VXDecoderTiff>(frame, output, lineStep, GetInterleave());
  return decoded.IsOk() || Refuse(decoded);
}

// The icon of a TIFF image is not part of the file.
bool DataTransformerDecoderTiff::DecodeImage(ImageDataRow* row)
{
  // The null check comes first because ImagePixel is read through the row; DecodeFrames then gets
  // the row's pixel data as a whole.
  return row != nullptr && DecodeFrames(row->ImagePixel);
}

} // namespace VemraDental::DataModule::DataTransformerModule
