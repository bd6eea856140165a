// The VOI LUT module: table items, windows (window i holds the i-th center, width and
// explanation) and the VOI LUT function, which does not count for IsNull.
#pragma once

#include "foundations/datamodule/blocks/LUTDataType.h"
#include "foundations/datamodule/blocks/WindowDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {

class VOILUTDataType
{
public:
  VOILUTDataType() = default;
  VOILUTDataType(const VOILUTDataType& other) { *this = other; }
  VOILUTDataType& operator=(const VOILUTDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    LUTs = other.LUTs;
    Windows = other.Windows;
    VOILUTFunction = other.VOILUTFunction;
    return *this;
  }
  virtual ~VOILUTDataType() { Clear(); }

  void Clear()
  {
    LUTs.Clear();
    Windows.Clear();
    VOILUTFunction.Clear();
  }
  bool IsNull() const { return LUTs.IsNull() && Windows.IsNull(); }

  CoreMultiDataType<LUTDataType, unsigned> LUTs;
  CoreMultiDataType<WindowDataType, unsigned> Windows;
  CodedStringDataType<::VemraDental::DataModule::VOILUTFunction::Enum> VOILUTFunction;
};

} // namespace VemraDental::DataModule
