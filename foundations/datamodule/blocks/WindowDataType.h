// One VOI window: center, width and explanation.
#pragma once

#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

namespace VemraDental::DataModule {

// Keeps the two numbers of a window as doubles together with a wide-string explanation, and
// copies, clears and describes them as one value. Copy construction goes through the assignment
// operator, which empties the target before taking over each member.
class WindowDataType
{
public:
  WindowDataType() = default;
  WindowDataType(const WindowDataType& other) { *this = other; }
  WindowDataType& operator=(const WindowDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    Center = other.Center;
    Width = other.Width;
    Explanation = other.Explanation;
    return *this;
  }
  virtual ~WindowDataType() { Clear(); }

  void Clear()
  {
    Center.Clear();
    Width.Clear();
    Explanation.Clear();
  }
  // A window needs both numbers.
  bool IsNull() const { return Center.IsNull() || Width.IsNull(); }
  // Center, a slash and width, both in scientific notation; the explanation is left out.
  std::string ToDescription() const
  {
    return Center.ToString(std::ios_base::scientific) + "/" +
           Width.ToString(std::ios_base::scientific);
  }

  NumberDataType<double> Center;
  NumberDataType<double> Width;
  WStringDataType Explanation;
};

} // namespace VemraDental::DataModule
