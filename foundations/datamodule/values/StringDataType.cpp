/*
 * Merges one text value into another; a non-null source overwrites even when its text is empty.
 */
#include "foundations/datamodule/values/StringDataType.h"

namespace VemraDental::DataModule {

void StringDataType::MergeFrom(const StringDataType& other)
{
  if (other.null_)
    return;
  value_ = other.value_;
  null_ = other.null_;
  present_ = other.present_;
}

} // namespace VemraDental::DataModule
