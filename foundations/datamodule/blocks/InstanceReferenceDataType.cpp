/*
 * Copies, clears and searches a reference made of a class UID, an instance UID and a list of frame
 * numbers.
 */
#include "foundations/datamodule/blocks/InstanceReferenceDataType.h"

namespace VemraDental::DataModule {

InstanceReferenceDataType&
InstanceReferenceDataType::operator=(const InstanceReferenceDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  ReferencedSOPClassUID = other.ReferencedSOPClassUID;
  // Clear has already run, so the merge starts from an emptied UID.
  ReferencedSOPInstanceUID.MergeFrom(other.ReferencedSOPInstanceUID);
  ReferencedFrameNumber = other.ReferencedFrameNumber;
  return *this;
}

void InstanceReferenceDataType::Clear()
{
  ReferencedSOPClassUID.Clear();
  ReferencedSOPInstanceUID.Clear();
  ReferencedFrameNumber.Clear();
}

// Null entries are skipped and an empty list answers false, so a caller for whom no frame numbers
// means the whole instance has to test for that first.
bool InstanceReferenceDataType::ReferencesFrame(uint32_t frameNumber) const
{
  const uint32_t count = static_cast<uint32_t>(ReferencedFrameNumber.GetCount());
  for (uint32_t i = 0; i < count; ++i) {
    const auto& element = ReferencedFrameNumber.GetValueAt(i);
    if (!element.IsNull() && element.GetValue() == frameNumber)
      return true;
  }
  return false;
}

} // namespace VemraDental::DataModule
