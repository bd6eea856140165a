// The Frame Content functional group: the frame comments.
#pragma once

#include "foundations/datamodule/text/WStringDataType.h"

namespace VemraDental::DataModule {

class FrameContentDataType
{
public:
  FrameContentDataType() = default;
  FrameContentDataType(const FrameContentDataType& other) { *this = other; }
  // The group present flag stays this group's own.
  FrameContentDataType& operator=(const FrameContentDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    FrameComments = other.FrameComments;
    return *this;
  }
  virtual ~FrameContentDataType() { Clear(); }

  void Clear() { FrameComments.Clear(); }
  bool IsNull() const { return FrameComments.IsNull(); }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  WStringDataType FrameComments;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
