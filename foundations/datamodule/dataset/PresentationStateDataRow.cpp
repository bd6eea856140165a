/*
 * Handles the descriptive attributes that presentation states share and supplies neutral versions
 * of the reference methods. Clearing and copying work on the own attributes and then call
 * InstanceDataRow. The reference methods store nothing and return false, so a caller can use them
 * on any presentation state and learn from the result whether the image was taken;
 * GrayscalePresentationStateDataRow overrides them all.
 */
#include "foundations/datamodule/dataset/PresentationStateDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
PresentationStateDataRow::PresentationStateDataRow()
{
  // Replaces the type set by InstanceDataRow and is itself replaced when a derived constructor
  // follows.
  rowType_ = DataRowTypePresentationState;
}

PresentationStateDataRow::~PresentationStateDataRow()
{
  ClearOwn();
}

void PresentationStateDataRow::ClearOwn()
{
  VELOR_PRESENTATION_STATE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void PresentationStateDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    InstanceDataRow::Clear(true);
}

void PresentationStateDataRow::AssignOwn(const PresentationStateDataRow& other)
{
  VELOR_PRESENTATION_STATE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

PresentationStateDataRow& PresentationStateDataRow::operator=(const PresentationStateDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  // Copies the instance attributes after the own ones, so a complete copy needs both steps.
  InstanceDataRow::operator=(other);
  return *this;
}

// False means that the reference was not recorded; no argument is looked at.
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
// The row is never read, so null is accepted here and gives the same false.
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
// False for any UID and frame, as this class keeps no list to search.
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
// Gives the same answer as the UID variant, without reading the row.
bool PresentationStateDataRow::ReferencesImageRow(InstanceDataRow*) const
{
  return false;
}
} // namespace VemraDental::DataModule
