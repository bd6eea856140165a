/*
 * Copies and empties an image's pixel description, its pixel data and its LUT modules as one unit.
 * Assignment clears the target and then copies member by member, so a new member has to go into
 * both lists, or it is lost on copy or outlives a clear.
 */
#include "foundations/datamodule/blocks/ImagePixelDataType.h"

namespace VemraDental::DataModule {

ImagePixelDataType& ImagePixelDataType::operator=(const ImagePixelDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  SamplesPerPixel = other.SamplesPerPixel;
  PhotometricInterpretation = other.PhotometricInterpretation;
  Rows = other.Rows;
  Columns = other.Columns;
  BitsAllocated = other.BitsAllocated;
  BitsStored = other.BitsStored;
  HighBit = other.HighBit;
  PixelRepresentation = other.PixelRepresentation;
  // Adds a reference to the other image's block, so bytes changed through one image show in the
  // other.
  PixelData = other.PixelData;
  Frames = other.Frames;
  PlanarConfiguration = other.PlanarConfiguration;
  PixelAspectRatio = other.PixelAspectRatio;
  SmallestImagePixelValue = other.SmallestImagePixelValue;
  LargestImagePixelValue = other.LargestImagePixelValue;
  ModalityLUT = other.ModalityLUT;
  VOILUT = other.VOILUT;
  PaletteColorLUTs = other.PaletteColorLUTs;
  return *this;
}

void ImagePixelDataType::Clear()
{
  SamplesPerPixel.Clear();
  PhotometricInterpretation.Clear();
  Rows.Clear();
  Columns.Clear();
  BitsAllocated.Clear();
  BitsStored.Clear();
  HighBit.Clear();
  PixelRepresentation.Clear();
  // Gives up this image's reference and takes an empty block; other holders keep the old bytes.
  PixelData.Reset();
  Frames.Clear();
  PlanarConfiguration.Clear();
  PixelAspectRatio.Clear();
  SmallestImagePixelValue.Clear();
  LargestImagePixelValue.Clear();
  ModalityLUT.Clear();
  VOILUT.Clear();
  PaletteColorLUTs.Clear();
}

} // namespace VemraDental::DataModule
