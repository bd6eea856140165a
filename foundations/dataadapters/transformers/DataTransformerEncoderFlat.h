// Native pixel data: a frame becomes its samples row after row, top row first, interleaved or in
// planes as the image's Planar Configuration says.
#pragma once

#include "foundations/dataadapters/transformers/DataTransformerEncoder.h"

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoderFlat : public DataTransformerEncoder
{
public:
  // bigEndian: the samples are stored big-endian (explicit VR big endian), so 16-bit samples are
  // swapped on the way out.
  explicit DataTransformerEncoderFlat(bool targetInterleaved, bool bigEndian = false)
      : DataTransformerEncoder(false), targetInterleaved_(targetInterleaved), bigEndian_(bigEndian)
  {
  }

  bool EncodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output) override;

  bool IsTargetInterleaved() const { return targetInterleaved_; }

private:
  bool targetInterleaved_;
  bool bigEndian_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
