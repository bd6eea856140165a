// The Plane Position functional group: the image position (patient).
#pragma once

#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

namespace VemraDental::DataModule {

// Holds the position of the image plane in the patient, with a flag for the group's presence.
// Clearing or assigning changes the coordinates but not the flag, so code that reuses an object
// has to set the flag again.
class PlanePositionDataType
{
public:
  PlanePositionDataType() = default;
  PlanePositionDataType(const PlanePositionDataType& other) { *this = other; }
  // The group present flag stays this group's own.
  PlanePositionDataType& operator=(const PlanePositionDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    ImagePositionPatient = other.ImagePositionPatient;
    return *this;
  }
  virtual ~PlanePositionDataType() { Clear(); }

  void Clear() { ImagePositionPatient.Clear(); }
  bool IsNull() const { return ImagePositionPatient.IsNull(); }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  // The x, y and z of the centre of the upper left voxel, in millimetres in the patient coordinate
  // system.
  MultiCodedStringDataType<NumberDataType<double>, PositionCoordinates::Enum> ImagePositionPatient;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
