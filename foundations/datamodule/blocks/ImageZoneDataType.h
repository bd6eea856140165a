// One private image zone: its position and width.
#pragma once

#include "foundations/datamodule/values/NumberDataType.h"

#include <string>

namespace VemraDental::DataModule {

// Keeps a zone's position and width as two integer values that are copied, cleared and described
// together.
class ImageZoneDataType
{
public:
  ImageZoneDataType() = default;
  ImageZoneDataType(const ImageZoneDataType& other) { *this = other; }
  ImageZoneDataType& operator=(const ImageZoneDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    Position = other.Position;
    Width = other.Width;
    return *this;
  }
  virtual ~ImageZoneDataType() { Clear(); }

  void Clear()
  {
    Width.Clear();
    Position.Clear();
  }
  // One missing number is enough: a zone with Position 10 and no Width counts as null.
  bool IsNull() const { return Position.IsNull() || Width.IsNull(); }
  std::string ToDescription() const
  {
    // Neither value is tested for null here, so callers that care about unset numbers ask IsNull
    // first.
    return "Position: " + std::to_string(Position.GetValue()) +
           ", Width: " + std::to_string(Width.GetValue());
  }

  NumberDataType<int> Position;
  NumberDataType<int> Width;
};

} // namespace VemraDental::DataModule
