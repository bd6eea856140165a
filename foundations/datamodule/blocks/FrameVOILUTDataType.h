// The Frame VOI LUT functional group: the windows and the VOI LUT function.
// The function does not count for IsNull.
#pragma once

#include "foundations/datamodule/blocks/WindowDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {

class FrameVOILUTDataType
{
public:
  FrameVOILUTDataType() = default;
  FrameVOILUTDataType(const FrameVOILUTDataType& other) { *this = other; }
  // The group present flag stays this group's own.
  FrameVOILUTDataType& operator=(const FrameVOILUTDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    Windows = other.Windows;
    VOILUTFunction = other.VOILUTFunction;
    return *this;
  }
  virtual ~FrameVOILUTDataType() { Clear(); }

  void Clear()
  {
    Windows.Clear();
    VOILUTFunction.Clear();
  }
  bool IsNull() const { return Windows.IsNull(); }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  CoreMultiDataType<WindowDataType, unsigned int> Windows;
  CodedStringDataType<::VemraDental::DataModule::VOILUTFunction::Enum> VOILUTFunction;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
