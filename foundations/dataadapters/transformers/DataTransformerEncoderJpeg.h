// Encapsulated JPEG: each frame one JPEG stream, by the codec of its depth, lossless for the
// lossless transfer syntaxes.
#pragma once

#include "foundations/dataadapters/transformers/DataTransformerEncoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoderJpeg : public DataTransformerEncoder
{
public:
  explicit DataTransformerEncoderJpeg(int32_t transferSyntax)
      : DataTransformerEncoder(true), transferSyntax_(transferSyntax)
  {
  }

  // Baseline (5) takes up to 8 stored bits only: a deeper image would need an extended or
  // lossless stream, which that label does not allow.
  bool EncodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output) override;

  int32_t GetTransferSyntax() const { return transferSyntax_; }

private:
  int32_t transferSyntax_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
