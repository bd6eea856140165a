/*
 * Holds the instance level that the image and presentation state rows build on: it gives each new
 * row a SOP Instance UID and clears or copies the instance attributes. Assignment in derived
 * classes ends up here and goes no further down.
 */
#include "foundations/datamodule/dataset/InstanceDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
InstanceDataRow::InstanceDataRow()
{
  // Runs for derived rows too, as this constructor is part of theirs. Clear does not generate a
  // UID again.
  SOPInstanceUID.Generate(UIDKind::Instance, "");
  rowType_ = DataRowTypeInstance;
}

InstanceDataRow::~InstanceDataRow()
{
  ClearOwn();
}

void InstanceDataRow::ClearOwn()
{
  VELOR_INSTANCE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void InstanceDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void InstanceDataRow::AssignOwn(const InstanceDataRow& other)
{
  VELOR_INSTANCE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

InstanceDataRow& InstanceDataRow::operator=(const InstanceDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  // PatientDataSetDataRow is not assigned, so the target keeps what that base holds, such as its
  // rowType_.
  return *this;
}
} // namespace VemraDental::DataModule
