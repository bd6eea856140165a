/*
 * Picks one frame of an image row by number and hands it to the concrete encoder's EncodeFrame.
 */
#include "foundations/adapterbase/transformers/DataTransformerEncoder.h"

#include "foundations/datamodule/dataset/ImageDataRow.h"

namespace VemraDental::DataModule::DataTransformerModule {
bool DataTransformerEncoder::EncodeRowFrame(ImageDataRow* row, PointerDataType& output,
                                            uint32_t frameNumber)
{
  // Cleared before the checks, so a null row or an absent frame leaves no bytes of an earlier
  // call.
  output.Reset();
  if (row == nullptr)
    return false;
  const FrameContainerDataType::Frame* frame = row->ImagePixel.Frames.GetFrame(frameNumber);
  if (frame == nullptr)
    return false;
  return EncodeFrame(frame, output);
}

bool DataTransformerEncoder::EncodeImage(ImageDataRow* /*row*/)
{
  return false;
}
} // namespace VemraDental::DataModule::DataTransformerModule
