// A reference to a series and to instances of it.
#pragma once

#include "foundations/datamodule/blocks/InstanceReferenceDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

#include <string>

namespace VemraDental::DataModule {

class SeriesReferenceDataType
{
public:
  SeriesReferenceDataType() = default;
  SeriesReferenceDataType(const SeriesReferenceDataType& other) { *this = other; }
  SeriesReferenceDataType& operator=(const SeriesReferenceDataType& other);
  virtual ~SeriesReferenceDataType() { Clear(); }

  void Clear()
  {
    SeriesInstanceUID.Clear();
    ReferencedImageSequence.Clear();
  }
  bool IsNull() const { return SeriesInstanceUID.IsNull() && ReferencedImageSequence.IsNull(); }
  bool IsPresent() const
  {
    return SeriesInstanceUID.IsPresent() && ReferencedImageSequence.IsPresent();
  }
  void SetPresent(bool b)
  {
    SeriesInstanceUID.SetPresent(b);
    ReferencedImageSequence.SetPresent(b);
  }
  // A shared null reference when there is none at the index.
  const InstanceReferenceDataType& GetInstanceReference(uint32_t index) const
  {
    return ReferencedImageSequence.GetValueAt(index);
  }
  bool ReferencesInstance(const UIDDataType& uid) const;
  bool ReferencesInstanceFrame(const UIDDataType& uid, uint32_t frameNumber) const;
  // Appends a reference with a class and a UID not referenced yet.
  bool AddInstanceReference(const InstanceReferenceDataType& reference);
  std::string ToDescription() const { return "WIP...."; }

  UIDDataType SeriesInstanceUID;
  CoreMultiDataType<InstanceReferenceDataType, unsigned> ReferencedImageSequence;
};

} // namespace VemraDental::DataModule
