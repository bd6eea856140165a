/*
 * Turns a frame into one JPEG stream and checks that the stream fits the transfer syntax promised
 * for it. EncodeFrame sets the process-wide JPEG mode, lets the stored bits choose the codec, then
 * reads the process back from the encoded bytes and compares it with the answer of
 * StreamTransferSyntax. LossyMethod reads the stream in the same way, so loss is judged by what
 * was written and not by the code asked for.
 */
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg.h"

#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg8.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg16.h"

using namespace velor::vxcodec;

namespace VemraDental::DataModule::DataTransformerModule {
namespace {
// The process-wide JPEG mode for one frame, restored on every path.
class JpegModeScope
{
public:
  // The old mode is read in the initialiser, before the body replaces it. Copying is deleted
  // because a copy would restore the saved mode a second time, at its own end.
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
    // The base constructor has already set bits_ from the frame's layout. It is only raised, never
    // lowered: 10 becomes 12 in the 12-bit codec and 14 becomes 16 in the 16-bit one.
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

bool EncodeByDepth(const FrameContainerDataType::Frame* frame, uint32_t bitsStored,
                   PointerDataType& output)
{
  // The limits are inclusive and tested in rising order, so each depth gets the narrowest codec
  // that holds it: 8 bits the first, 10 the second, 14 the third. More than 16 bits fails.
  if (bitsStored <= 8)
    return velor::dataadapters::EncodeWithCodec<DataTransformerEncoderJpeg8>(frame, output);
  if (bitsStored <= 12)
    return velor::dataadapters::EncodeWithCodec<DeepJpegAdapter<VXEncoderJpeg12>>(frame, output);
  if (bitsStored <= 16)
    return velor::dataadapters::EncodeWithCodec<DeepJpegAdapter<VXEncoderJpeg16>>(frame, output);
  return false;
}

} // namespace

int32_t DataTransformerEncoderJpeg::StreamTransferSyntax(uint32_t bitsStored) const
{
  // A lossless code stands at every depth. Depths above 16 keep their code too, but EncodeByDepth
  // refuses such frames.
  if (IsLosslessSyntax(transferSyntax_) || bitsStored <= 8 || bitsStored > 16)
    return transferSyntax_;
  // The 12-bit codec writes the extended process, the 16-bit one lossless with selection value 1.
  if (bitsStored <= 12)
    return TransferSyntax::JPEGExtended_Process2_4;
  return TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
}

bool DataTransformerEncoderJpeg::EncodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output)
{
  output.Reset();
  if (frame == nullptr || frame->IsNull())
    return false;
  // Must be set before EncodeByDepth runs the codec, and stays in force until the method returns.
  JpegModeScope mode(IsLosslessSyntax(transferSyntax_) ? 1 : 0);
  const uint32_t bitsStored = frame->GetBitsStored().GetValue();
  if (!EncodeByDepth(frame, bitsStored, output))
    return false;
  // A file names the process of its streams: one that the promised syntax does not name would
  // fail in a decoder that trusts the file.
  if (!TransferSyntaxHoldsJpegStream(
          StreamTransferSyntax(bitsStored),
          JpegStreamTransferSyntax(output.GetData(), output.GetSize()))) {
    // The output already holds the encoded block here, so it is dropped to keep a failed call from
    // leaving a stream behind.
    output.Reset();
    return false;
  }
  return true;
}

LossyCompressionMethod::Enum
DataTransformerEncoderJpeg::LossyMethod(const PointerDataType& encoded) const
{
  if (encoded.IsNull())
    return LossyCompressionMethod::Unknown;
  const int32_t stream = JpegStreamTransferSyntax(encoded.GetData(), encoded.GetSize());
  // Unknown covers two cases: a lossless stream and one whose process was not recognised.
  return stream == TransferSyntax::JPEGBaseline_Process1 ||
                 stream == TransferSyntax::JPEGExtended_Process2_4
             ? LossyCompressionMethod::ISO_10918_1
             : LossyCompressionMethod::Unknown;
}

int32_t JpegStreamTransferSyntax(const uint8_t* data, size_t size)
{
  const JpegFrame frame = FindJpegFrameAndScan(data, size);
  // The start-of-frame marker names the process: SOF0 (0xC0) is baseline, SOF1 (0xC1) extended
  // sequential and SOF3 (0xC3) lossless.
  switch (frame.marker) {
  case 0xC0:
    return TransferSyntax::JPEGBaseline_Process1;
  case 0xC1:
    return TransferSyntax::JPEGExtended_Process2_4;
  case 0xC3:
    // Without a selection value the two lossless codes cannot be told apart, so neither is
    // claimed.
    if (frame.selection < 0)
      return TransferSyntax::Unknown;
    return frame.selection == 1
               ? TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14
               : TransferSyntax::JPEGLosslessNonHierarchical_Process14;
  default:
    return TransferSyntax::Unknown;
  }
}

bool TransferSyntaxHoldsJpegStream(int32_t label, int32_t stream)
{
  // Tested first, because an Unknown label would otherwise equal an Unknown stream and pass.
  if (stream == TransferSyntax::Unknown)
    return false;
  // The wider label accepts the narrower stream but not the reverse: a baseline stream passes
  // under extended, an extended stream under baseline does not.
  return label == stream ||
         (label == TransferSyntax::JPEGExtended_Process2_4 &&
          stream == TransferSyntax::JPEGBaseline_Process1) ||
         (label == TransferSyntax::JPEGLosslessNonHierarchical_Process14 &&
          stream == TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14);
}
} // namespace VemraDental::DataModule::DataTransformerModule
