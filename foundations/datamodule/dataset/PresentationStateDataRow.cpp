#include "foundations/datamodule/dataset/PresentationStateDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
PresentationStateDataRow::PresentationStateDataRow()
{
  rowType_ = DataRowTypePresentationState;
}

PresentationStateDataRow::~PresentationStateDataRow()
{
  ClearOwn();
}

void PresentationStateDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(PresentationCreationDateTime, ContentLabel, ContentDescription,
                                  ContentCreatorsName);
}

void PresentationStateDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    InstanceDataRow::Clear(true);
}

void PresentationStateDataRow::AssignOwn(const PresentationStateDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(PresentationCreationDateTime, other.PresentationCreationDateTime);
  AssignMember(ContentLabel, other.ContentLabel);
  AssignMember(ContentDescription, other.ContentDescription);
  AssignMember(ContentCreatorsName, other.ContentCreatorsName);
}

PresentationStateDataRow& PresentationStateDataRow::operator=(const PresentationStateDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  InstanceDataRow::operator=(other);
  return *this;
}

bool PresentationStateDataRow::AddReferencedImage(const UIDDataType&, const UIDDataType&,
                                                  SOPClass::Enum, const FrameList&)
{
  return false;
}
bool PresentationStateDataRow::AddReferencedImage(const UIDDataType&, const UIDDataType&,
                                                  SOPClass::Enum, unsigned)
{
  return false;
}
bool PresentationStateDataRow::AddReferencedImage(const UIDDataType&, const UIDDataType&,
                                                  SOPClass::Enum)
{
  return false;
}
bool PresentationStateDataRow::AddReferencedImageRow(InstanceDataRow*, const FrameList&)
{
  return false;
}
bool PresentationStateDataRow::AddReferencedImageRow(InstanceDataRow*, unsigned)
{
  return false;
}
bool PresentationStateDataRow::AddReferencedImageRow(InstanceDataRow*)
{
  return false;
}
bool PresentationStateDataRow::ReferencesImageFrame(const UIDDataType&, unsigned) const
{
  return false;
}
bool PresentationStateDataRow::ReferencesImage(const UIDDataType&) const
{
  return false;
}
bool PresentationStateDataRow::ReferencesImageRowFrame(InstanceDataRow*, unsigned) const
{
  return false;
}
bool PresentationStateDataRow::ReferencesImageRow(InstanceDataRow*) const
{
  return false;
}
} // namespace VemraDental::DataModule
