// The Plane Orientation functional group: the image orientation (patient).
#pragma once

#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

namespace VemraDental::DataModule {

// Holds the direction cosines that tell how the image plane lies in the patient, with a flag for
// the group's presence. Nullness follows the cosine list, while the flag changes through
// SetGroupPresent, so a group can be present and still null.
class PlaneOrientationDataType
{
public:
  PlaneOrientationDataType() = default;
  PlaneOrientationDataType(const PlaneOrientationDataType& other) { *this = other; }
  // The group present flag stays this group's own.
  PlaneOrientationDataType& operator=(const PlaneOrientationDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    ImageOrientationPatient = other.ImageOrientationPatient;
    return *this;
  }
  virtual ~PlaneOrientationDataType() { Clear(); }

  void Clear() { ImageOrientationPatient.Clear(); }
  bool IsNull() const { return ImageOrientationPatient.IsNull(); }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  // Entries 0 to 2 are the row direction and 3 to 5 the column direction; an axial image is
  // commonly 1, 0, 0, 0, 1, 0.
  MultiCodedStringDataType<NumberDataType<double>, DirectionCosines::Enum> ImageOrientationPatient;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
