/*
 * Picks a JPEG codec from the number of bits each frame stores, not from the transfer syntax.
 * DecodeFrame is the single place of that choice, and DecodeImage passes this object to a shared
 * helper with the row. The output is emptied before anything can fail, so a refused frame does not
 * leave the caller with old pixels.
 */
#include "foundations/dataadapters/transformers/DataTransformerDecoderJpeg.h"

#include "foundations/dataadapters/transformers/DataTransformerDecoderFlat.h"
#include "foundations/dataadapters/transformers/DataTransformerDecoderTemplate.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"

namespace VemraDental::DataModule::DataTransformerModule {

bool DataTransformerDecoderJpeg::DecodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output, int32_t lineStep)
{
  output.Reset();
  if (frame == nullptr)
    return false;
  const uint32_t bitsStored = frame->GetBitsStored().GetValue();
  if (bitsStored <= 8)
    return velor::dataadapters::DecodeWithCodec<VXDecoderJpeg8>(frame, output, lineStep,
                                                                GetInterleave());
  // The tests run upwards, so each depth takes the first precision that holds it: 10 stored bits
  // fail the test for 8 and go to the 12-bit codec.
  if (bitsStored <= 12)
    return velor::dataadapters::DecodeWithCodec<VXDecoderJpeg12>(frame, output, lineStep,
                                                                 GetInterleave());
  if (bitsStored <= 16)
    return velor::dataadapters::DecodeWithCodec<VXDecoderJpeg16>(frame, output, lineStep,
                                                                 GetInterleave());
  return false;
}

bool DataTransformerDecoderJpeg::DecodeImage(ImageDataRow* row)
{
  return velor::dataadapters::DecodeImageWithIcon(*this, row);
}

} // namespace VemraDental::DataModule::DataTransformerModule
