#include "foundations/dataadapters/transformers/DataTransformerEncoderJpeg.h"

#include "foundations/dataadapters/transformers/DataTransformerEncoderJpeg8.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg16.h"

using namespace velor::vxcodec;

namespace VemraDental::DataModule::DataTransformerModule {
namespace {
// The process-wide JPEG mode for one frame, restored on every path.
class JpegModeScope
{
public:
  explicit JpegModeScope(int mode) : saved_(GetJpegEncodingMode()) { SetJpegEncodingMode(&mode); }
  ~JpegModeScope() { SetJpegEncodingMode(&saved_); }
  JpegModeScope(const JpegModeScope&) = delete;
  JpegModeScope& operator=(const JpegModeScope&) = delete;

private:
  int saved_;
};

// The 12- and 16-bit codecs write streams of their own precision only. Samples of fewer stored
// bits (10, 14) are values of that precision too, so the codec is told its own precision rather
// than refusing them.
template <class E>
class DeepJpegAdapter : public DataTransformerEncoderJpegTemplate<E>
{
public:
  explicit DeepJpegAdapter(const FrameContainerDataType::Frame* frame)
      : DataTransformerEncoderJpegTemplate<E>(frame)
  {
    if (this->bits_ < E::kPrecision)
      this->bits_ = E::kPrecision;
  }
};

bool IsLosslessSyntax(int32_t transferSyntax)
{
  return transferSyntax == TransferSyntax::JPEGLosslessNonHierarchical_Process14 ||
         transferSyntax ==
             TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
}

} // namespace

bool DataTransformerEncoderJpeg::EncodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output)
{
  output.Reset();
  if (frame == nullptr || frame->IsNull())
    return false;
  JpegModeScope mode(IsLosslessSyntax(transferSyntax_) ? 1 : 0);
  // The codec follows the depth, whatever the code: 12 bits take the extended process, 16 bits
  // the lossless one.
  const uint32_t bitsStored = frame->GetBitsStored().GetValue();
  if (bitsStored <= 8)
    return velor::dataadapters::EncodeWithCodec<DataTransformerEncoderJpeg8>(frame, output);
  if (bitsStored <= 12)
    return velor::dataadapters::EncodeWithCodec<DeepJpegAdapter<VXEncoderJpeg12>>(frame, output);
  if (bitsStored <= 16)
    return velor::dataadapters::EncodeWithCodec<DeepJpegAdapter<VXEncoderJpeg16>>(frame, output);
  return false;
}
} // namespace VemraDental::DataModule::DataTransformerModule
