#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg2000.h"

#include "foundations/adapterbase/transformers/DataTransformerEncoderTemplates.h"
#include "foundations/vxcodec/openjpeg/VXEncoderJpeg2000.h"

namespace VemraDental::DataModule::DataTransformerModule {
LossyCompressionMethod::Enum
DataTransformerEncoderJpeg2000::LossyMethod(const PointerDataType& encoded) const
{
  return !encoded.IsNull() && Jpeg2000StreamIsIrreversible(encoded.GetData(), encoded.GetSize())
             ? LossyCompressionMethod::ISO_15444_1
             : LossyCompressionMethod::Unknown;
}

bool Jpeg2000StreamIsIrreversible(const uint8_t* data, size_t size)
{
  if (data == nullptr)
    return false;
  // The code stream starts with SOC and SIZ; a JP2 file holds it in a box further on.
  size_t at = 0;
  while (at + 4 <= size && !(data[at] == 0xFF && data[at + 1] == 0x4F && data[at + 2] == 0xFF &&
                             data[at + 3] == 0x51))
    ++at;
  at += 2;
  // The marker segments of the main header, up to the first tile part (SOT).
  while (at + 4 <= size && data[at] == 0xFF && data[at + 1] != 0x90) {
    const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
    if (length < 2)
      return false;
    // COD: Scod, progression order, layers (2), colour transform, then levels, code-block
    // width and height, code-block style and the wavelet (0: irreversible 9-7).
    if (data[at + 1] == 0x52)
      return length >= 12 && at + 14 <= size && data[at + 13] == 0;
    at += 2 + length;
  }
  return false;
}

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
