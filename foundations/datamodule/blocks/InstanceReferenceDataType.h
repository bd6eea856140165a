// A reference to an instance (and some of its frames).
#pragma once

#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"

#include <string>

namespace VemraDental::DataModule {

// Names an instance by class UID and instance UID, with an optional list of frame numbers. The two
// UIDs alone decide whether the reference is null or present; the frame list is copied and cleared
// with them but has no say in either state.
class InstanceReferenceDataType
{
public:
  InstanceReferenceDataType() = default;
  InstanceReferenceDataType(const InstanceReferenceDataType& other) { *this = other; }
  InstanceReferenceDataType& operator=(const InstanceReferenceDataType& other);
  virtual ~InstanceReferenceDataType() { Clear(); }

  void Clear();
  // The frame numbers do not count.
  bool IsNull() const
  {
    return ReferencedSOPClassUID.IsNull() && ReferencedSOPInstanceUID.IsNull();
  }
  // Both UIDs must be present, whereas IsNull needs both to be null: with one UID set the
  // reference is not null, yet it may still be incomplete.
  bool IsPresent() const
  {
    return ReferencedSOPClassUID.IsPresent() && ReferencedSOPInstanceUID.IsPresent();
  }
  void SetPresent(bool b)
  {
    // The frame list's own present state is left as it is.
    ReferencedSOPClassUID.SetPresent(b);
    ReferencedSOPInstanceUID.SetPresent(b);
  }
  bool ReferencesFrame(uint32_t frameNumber) const;
  std::string ToDescription() const { return "WIP...."; }

  CodedStringDataType<SOPClass::Enum> ReferencedSOPClassUID;
  UIDDataType ReferencedSOPInstanceUID;
  MultiCodedStringDataType<NumberDataType<unsigned>, unsigned> ReferencedFrameNumber;
};

} // namespace VemraDental::DataModule
