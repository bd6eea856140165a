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

private:
  int32_t transferSyntax_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
