// The Image Pixel module with its pixel data, as one block and as frames, and the LUT modules
// that belong to it. One group holds the image, another its icon.
#pragma once

#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/blocks/LUTDataType.h"
#include "foundations/datamodule/blocks/ModalityLUTDataType.h"
#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/blocks/VOILUTDataType.h"
#include "foundations/datamodule/values/CodedNumberDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/NumericEnumerations.h"

#include <cstdint>

namespace VemraDental::DataModule {

class ImagePixelDataType
{
public:
  ImagePixelDataType() = default;
  ImagePixelDataType(const ImagePixelDataType& other) { *this = other; }
  // The icon flag stays this group's own; pixel blocks are shared, not copied.
  ImagePixelDataType& operator=(const ImagePixelDataType& other);
  virtual ~ImagePixelDataType() { Clear(); }

  void Clear();
  bool IsNull() const { return Frames.IsNull() && PixelData.IsNull(); }
  bool IsIconImage() const { return iconImage_ != 0; }
  void SetIconImage(bool b) { iconImage_ = b ? 1 : 0; }

  NumberDataType<int> SamplesPerPixel;
  CodedStringDataType<::VemraDental::DataModule::PhotometricInterpretation::Enum>
      PhotometricInterpretation;
  NumberDataType<int> Rows;
  NumberDataType<int> Columns;
  NumberDataType<int> BitsAllocated;
  NumberDataType<int> BitsStored;
  NumberDataType<int> HighBit;
  CodedNumberDataType<::VemraDental::DataModule::PixelRepresentation::Enum> PixelRepresentation;
  PointerDataType PixelData;
  FrameContainerDataType Frames;
  CodedNumberDataType<::VemraDental::DataModule::PlanarConfiguration::Enum> PlanarConfiguration;
  MultiCodedStringDataType<NumberDataType<int>, PixelAxes::Enum> PixelAspectRatio;
  NumberDataType<int> SmallestImagePixelValue;
  NumberDataType<int> LargestImagePixelValue;
  ModalityLUTDataType ModalityLUT;
  VOILUTDataType VOILUT;
  CoreMultiDataType<LUTDataType, PaletteColor::Enum> PaletteColorLUTs;

private:
  uint8_t iconImage_ = 0;
};

} // namespace VemraDental::DataModule
