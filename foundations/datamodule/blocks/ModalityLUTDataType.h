// The Modality LUT module: a look-up table item and the rescale values.
#pragma once

#include "foundations/datamodule/blocks/LUTDataType.h"
#include "foundations/datamodule/blocks/RescaleDataType.h"

namespace VemraDental::DataModule {

// Pairs a look-up table with the rescale values and copies and clears them together.
class ModalityLUTDataType
{
public:
  ModalityLUTDataType() = default;
  ModalityLUTDataType(const ModalityLUTDataType& other) { *this = other; }
  ModalityLUTDataType& operator=(const ModalityLUTDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    // Brings the other table's group present flag along, which Clear did not touch.
    LUT = other.LUT;
    Rescale = other.Rescale;
    return *this;
  }
  virtual ~ModalityLUTDataType() { Clear(); }

  void Clear()
  {
    LUT.Clear();
    Rescale.Clear();
  }
  // A rescale lacking its slope or intercept is itself null, so without table data the module is
  // null too.
  bool IsNull() const { return LUT.IsNull() && Rescale.IsNull(); }

  LUTDataType LUT;
  RescaleDataType Rescale;
};

} // namespace VemraDental::DataModule
