// The Frame Anatomy functional group: laterality, anatomic region and teeth.
// The teeth do not count for IsNull.
#pragma once

#include "foundations/datamodule/blocks/CodeSequenceDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiCodedStringDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {

// Groups the laterality, region and teeth of a frame, together with a flag that says whether the
// group itself is present. That flag is independent of the content: neither Clear nor assignment
// touches it, and IsNull does not consult it.
class FrameAnatomyDataType
{
public:
  FrameAnatomyDataType() = default;
  // The flag starts out false here and the assignment does not copy it, so a copy of a present
  // group is not marked present until SetGroupPresent is called.
  FrameAnatomyDataType(const FrameAnatomyDataType& other) { *this = other; }
  // The group present flag stays this group's own.
  FrameAnatomyDataType& operator=(const FrameAnatomyDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    FrameLaterality = other.FrameLaterality;
    AnatomicRegionSequence = other.AnatomicRegionSequence;
    PrimaryAnatomicStructureSequence = other.PrimaryAnatomicStructureSequence;
    return *this;
  }
  virtual ~FrameAnatomyDataType() { Clear(); }

  void Clear()
  {
    FrameLaterality.Clear();
    // Clears the region's modifiers as well, because the call without arguments dispatches to the
    // anatomic item's own Clear(true).
    AnatomicRegionSequence.Clear();
    PrimaryAnatomicStructureSequence.Clear();
  }
  bool IsNull() const
  {
    // Only the region's code value counts: a region with just a meaning, and no laterality, still
    // makes the group null.
    return FrameLaterality.IsNull() && AnatomicRegionSequence.CodeValue.IsNull();
  }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  CodedStringDataType<Laterality::Enum> FrameLaterality;
  AnatomicElementDataType<AnatomicRegion> AnatomicRegionSequence;
  CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber>, unsigned int>
      PrimaryAnatomicStructureSequence;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
