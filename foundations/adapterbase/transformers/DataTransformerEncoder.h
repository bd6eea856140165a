// Turns the frames of an image row into the bytes a file stores.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformer.h"
#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"

#include <cstdint>

namespace VemraDental::DataModule {
class ImageDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformerEncoder : public DataTransformer
{
public:
  using DataTransformer::DataTransformer;

  // The frame of that number of the row's ImagePixel frames through EncodeFrame; false without it.
  virtual bool EncodeRowFrame(ImageDataRow* row, PointerDataType& output, uint32_t frameNumber);
  // Resets the output, then fills it with the stored bytes of the frame (owned by the value).
  virtual bool EncodeFrame(const FrameContainerDataType::Frame* frame, PointerDataType& output) = 0;
  // No encoder writes a whole image at once.
  virtual bool EncodeImage(ImageDataRow* row);
  // The method by which a frame this encoder made lost samples, read from the stored bytes;
  // Unknown for a frame stored without loss.
  virtual LossyCompressionMethod::Enum LossyMethod(const PointerDataType& encoded) const
  {
    (void)encoded;
    return LossyCompressionMethod::Unknown;
  }
};
} // namespace VemraDental::DataModule::DataTransformerModule
