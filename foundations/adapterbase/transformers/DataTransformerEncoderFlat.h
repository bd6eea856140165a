// Native pixel data: a frame becomes its samples row after row, top row first, interleaved or in
// planes as the image's Planar Configuration says.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerEncoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoderFlat : public DataTransformerEncoder
{
public:
  // Samples keep their byte order in memory, whatever the transfer syntax: a DICOM back end that
  // stores big endian swaps them itself.
  explicit DataTransformerEncoderFlat(bool targetInterleaved)
      : DataTransformerEncoder(false), targetInterleaved_(targetInterleaved)
  {
  }

  bool EncodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output) override;

  bool IsTargetInterleaved() const { return targetInterleaved_; }

private:
  bool targetInterleaved_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
