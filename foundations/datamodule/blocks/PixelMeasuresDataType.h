// The Pixel Measures functional group: pixel spacing and slice thickness.
#pragma once

#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

namespace VemraDental::DataModule {

// Holds the pixel spacing and slice thickness of a frame group, with a flag telling whether the
// group itself is present. The flag is separate from the values: Clear and assignment leave it
// alone, so callers set it themselves.
class PixelMeasuresDataType
{
public:
  PixelMeasuresDataType() = default;
  PixelMeasuresDataType(const PixelMeasuresDataType& other) { *this = other; }
  // The group present flag stays this group's own.
  PixelMeasuresDataType& operator=(const PixelMeasuresDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    PixelSpacing = other.PixelSpacing;
    SliceThickness = other.SliceThickness;
    return *this;
  }
  virtual ~PixelMeasuresDataType() { Clear(); }

  void Clear()
  {
    PixelSpacing.Clear();
    SliceThickness.Clear();
  }
  // Both must be missing; a slice thickness without spacing still makes the group count as filled.
  bool IsNull() const { return PixelSpacing.IsNull() && SliceThickness.IsNull(); }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  // Entry 0 is the distance between rows and entry 1 the distance between columns, in millimetres,
  // as DICOM orders them.
  MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum> PixelSpacing;
  NumberDataType<double> SliceThickness;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
