// A whole TIFF file as the pixel data of an image.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerEncoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoderTiff : public DataTransformerEncoder
{
public:
  explicit DataTransformerEncoderTiff(int32_t transferSyntax)
      : DataTransformerEncoder(false), transferSyntax_(transferSyntax)
  {
  }
  bool EncodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output) override;

  // Kept for the callers; the codec takes no setting from it.
  int32_t GetTransferSyntax() const { return transferSyntax_; }

private:
  int32_t transferSyntax_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
