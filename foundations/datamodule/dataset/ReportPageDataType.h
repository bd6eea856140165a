// One page of a report: its image boxes and its text boxes.
#pragma once

#include "foundations/datamodule/dataset/PageBoxDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

#include <string>

namespace VemraDental::DataModule {
class ReportPageDataType
{
public:
  ReportPageDataType() = default;
  // The two box lists are default-constructed first, so the assignment operator finds valid empty
  // lists to clear.
  ReportPageDataType(const ReportPageDataType& other) { *this = other; }
  ReportPageDataType& operator=(const ReportPageDataType& other)
  {
    // Without this check a self-assignment would empty both lists in Clear before they are read.
    if (this == &other)
      return *this;
    Clear();
    ImageBoxes = other.ImageBoxes;
    TextBoxes = other.TextBoxes;
    return *this;
  }
  virtual ~ReportPageDataType() = default;

  // Counts boxes and not their content: a page with 0 image boxes and 1 text box is not null.
  bool IsNull() const { return ImageBoxes.GetCount() == 0 && TextBoxes.GetCount() == 0; }
  std::string ToDescription() const { return "..."; }
  void Clear()
  {
    ImageBoxes.Clear();
    TextBoxes.Clear();
  }

  CoreMultiDataType<ImageBoxDataType, unsigned> ImageBoxes;
  CoreMultiDataType<TextBoxDataType, unsigned> TextBoxes;
};
} // namespace VemraDental::DataModule
