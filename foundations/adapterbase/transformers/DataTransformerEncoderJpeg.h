// Encapsulated JPEG: each frame one JPEG stream, by the codec of its depth, lossless for the
// lossless transfer syntaxes.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerEncoder.h"

#include <cstddef>
#include <cstdint>

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoderJpeg : public DataTransformerEncoder
{
public:
  explicit DataTransformerEncoderJpeg(int32_t transferSyntax)
      : DataTransformerEncoder(true), transferSyntax_(transferSyntax)
  {
  }

  // The codec follows the frame's stored bits whatever the code: up to 8 bits baseline (or
  // lossless for the lossless codes), up to 12 bits the extended process, above that lossless.
  // A stream that the transfer syntax of StreamTransferSyntax does not name fails the frame.
  bool EncodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output) override;

  int32_t GetTransferSyntax() const { return transferSyntax_; }

  // A baseline or extended stream is quantised: its samples are not the source's.
  LossyCompressionMethod::Enum LossyMethod(const PointerDataType& encoded) const override;

  // The transfer syntax whose process the streams of frames of that many stored bits follow,
  // which is what a file holding them must name: the code asked for, except that baseline (5)
  // becomes extended (6) for 9 to 12 bits, and baseline or extended becomes lossless with
  // first-order prediction (22) for 13 to 16 bits.
  int32_t StreamTransferSyntax(uint32_t bitsStored) const;

private:
  int32_t transferSyntax_;
};

// The transfer syntax that names a JPEG stream's process exactly: baseline (5) for a baseline
// frame, extended (6) for an extended one, lossless with first-order prediction (22) for a
// lossless frame whose scan uses selection value 1, lossless (12) for other selection values;
// 0 (unknown) for any other stream.
int32_t JpegStreamTransferSyntax(const uint8_t* data, size_t size);

// True when a file of transfer syntax `label` may hold a stream whose own syntax is `stream`:
// the same code, a baseline stream under extended (a subset of it), or a first-order prediction
// stream under lossless (any selection value).
bool TransferSyntaxHoldsJpegStream(int32_t label, int32_t stream);
} // namespace VemraDental::DataModule::DataTransformerModule
