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

bool SeriesReferenceDataType::ReferencesInstance(const UIDDataType& uid) const
{
  const uint32_t count = static_cast<uint32_t>(ReferencedImageSequence.GetCount());
  for (uint32_t i = 0; i < count; ++i)
    if (GetInstanceReference(i).ReferencedSOPInstanceUID == uid)
      return true;
  return false;
}

bool SeriesReferenceDataType::ReferencesInstanceFrame(const UIDDataType& uid,
                                                      uint32_t frameNumber) const
{
  const uint32_t count = static_cast<uint32_t>(ReferencedImageSequence.GetCount());
  for (uint32_t i = 0; i < count; ++i) {
    const InstanceReferenceDataType& reference = GetInstanceReference(i);
    if (reference.ReferencedSOPInstanceUID == uid && reference.ReferencesFrame(frameNumber))
      return true;
  }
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
