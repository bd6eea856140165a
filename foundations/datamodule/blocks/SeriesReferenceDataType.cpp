#include "foundations/datamodule/blocks/SeriesReferenceDataType.h"

namespace VemraDental::DataModule {

SeriesReferenceDataType& SeriesReferenceDataType::operator=(const SeriesReferenceDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  SeriesInstanceUID.MergeFrom(other.SeriesInstanceUID);
  ReferencedImageSequence = other.ReferencedImageSequence;
  return *this;
}

// Every element is looked at, not indexes 0 to count-1: a list with a gap ({0, 2}) would hide
// its last element, and AddInstanceReference, which appends after it, would list a UID twice.
bool SeriesReferenceDataType::ReferencesInstance(const UIDDataType& uid) const
{
  for (const auto& [index, reference] : ReferencedImageSequence.GetElements())
    if (reference.ReferencedSOPInstanceUID == uid)
      return true;
  return false;
}

bool SeriesReferenceDataType::ReferencesInstanceFrame(const UIDDataType& uid,
                                                      uint32_t frameNumber) const
{
  for (const auto& [index, reference] : ReferencedImageSequence.GetElements())
    if (reference.ReferencedSOPInstanceUID == uid && reference.ReferencesFrame(frameNumber))
      return true;
  return false;
}

bool SeriesReferenceDataType::AddInstanceReference(const InstanceReferenceDataType& reference)
{
  if (reference.ReferencedSOPClassUID.IsNull() || reference.ReferencedSOPInstanceUID.IsNull() ||
      ReferencesInstance(reference.ReferencedSOPInstanceUID))
    return false;
  // After the last element, so a list with gaps never loses one.
  const auto& elements = ReferencedImageSequence.GetElements();
  const unsigned index = elements.empty() ? 0u : elements.rbegin()->first + 1;
  ReferencedImageSequence[index] = reference;
  return true;
}

} // namespace VemraDental::DataModule
