#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg.h"

#include "foundations/adapterbase/transformers/DataTransformerDecoderFlat.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderTemplate.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"

namespace VemraDental::DataModule::DataTransformerModule {

namespace {

// The sample precision that picks the build: the stream's own frame header when it has one.
// Encoders write 12-bit images losslessly at 16-bit precision by default, and a build refuses
// every precision but its own; Bits Stored decides only for a stream without a frame header.
uint32_t PrecisionOf(const FrameContainerDataType::Frame& frame)
{
  const PointerDataType* stream = frame.GetPlane(0);
  if (stream != nullptr && stream->GetData() != nullptr) {
    const JpegFrame header = FindJpegFrame(stream->GetData(), stream->GetSize());
    if (header.marker != 0)
      return static_cast<uint32_t>(header.precision);
  }
  return frame.GetBitsStored().GetValue();
}

} // namespace

bool DataTransformerDecoderJpeg::DecodeFrames(ImagePixelDataType& group)
{
  // Photometric Interpretation says what the three components hold where the stream has no JFIF
  // or Adobe marker to say it; the library would otherwise guess YCbCr and convert.
  componentsAreRgb_ = !group.PhotometricInterpretation.IsNull() &&
                      group.PhotometricInterpretation.GetValue() == PhotometricInterpretation::RGB;
  if (!DataTransformerDecoder::DecodeFrames(group))
    return false;
  // The library gives three components as RGB.
  LabelDecodedAsRgb(group, PhotometricInterpretation::YBR_FULL,
                    PhotometricInterpretation::YBR_FULL_422);
  return true;
}

template <class Codec>
bool DataTransformerDecoderJpeg::DecodeWith(const FrameContainerDataType::Frame* frame,
                                            PointerDataType& output, int32_t lineStep)
{
  const velor::core::Status decoded = velor::dataadapters::DecodeWithCodec<Codec>(
      frame, output, lineStep, GetInterleave(),
      [this](Codec& codec) { codec.SetComponentsAreRgb(componentsAreRgb_); });
  return decoded.IsOk() || Refuse(decoded);
}

bool DataTransformerDecoderJpeg::DecodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output, int32_t lineStep)
{
  output.Reset();
  if (frame == nullptr)
    return false;
  const uint32_t precision = PrecisionOf(*frame);
  bool decoded = false;
  if (precision <= 8)
    decoded = DecodeWith<VXDecoderJpeg8>(frame, output, lineStep);
  else if (precision <= 12)
    decoded = DecodeWith<VXDecoderJpeg12>(frame, output, lineStep);
  else if (precision <= 16)
    decoded = DecodeWith<VXDecoderJpeg16>(frame, output, lineStep);
  else
    return Refuse({velor::core::StatusCode::Unsupported, "a JPEG precision above 16 bits"});
  return decoded;
}

bool DataTransformerDecoderJpeg::DecodeImage(ImageDataRow* row)
{
  return velor::dataadapters::DecodeImageWithIcon(*this, row);
}

} // namespace VemraDental::DataModule::DataTransformerModule
