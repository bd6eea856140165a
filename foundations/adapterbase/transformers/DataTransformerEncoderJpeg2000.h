// Encapsulated JPEG 2000: each frame one code stream.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerEncoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoderJpeg2000 : public DataTransformerEncoder
{
public:
  explicit DataTransformerEncoderJpeg2000(int32_t transferSyntax)
      : DataTransformerEncoder(true), transferSyntax_(transferSyntax)
  {
  }
  bool EncodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output) override;

  // Kept for the callers; the codec takes no setting from it.
  int32_t GetTransferSyntax() const { return transferSyntax_; }

  // A code stream whose wavelet is the irreversible 9-7 one has lost samples. (A reversible
  // stream cut short by a rate would not be seen; the codec here never makes one.)
  LossyCompressionMethod::Enum LossyMethod(const PointerDataType& encoded) const override;

private:
  int32_t transferSyntax_;
};

// Whether a JPEG 2000 code stream (or a JP2 file holding one) codes its samples with the
// irreversible wavelet, read from the main header's COD segment; false when there is none.
bool Jpeg2000StreamIsIrreversible(const uint8_t* data, size_t size);
} // namespace VemraDental::DataModule::DataTransformerModule
