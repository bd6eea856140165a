/*
 * Creates study rows with a freshly generated UID and clears and copies their attributes through a
 * macro table, with copying offered as the named method CopyFrom.
 */
#include "foundations/datamodule/dataset/StudyDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
StudyDataRow::StudyDataRow()
{
  StudyInstanceUID.Generate(UIDKind::Study, "");
  rowType_ = DataRowTypeStudy;
}

StudyDataRow::~StudyDataRow()
{
  ClearOwn();
}

void StudyDataRow::ClearOwn()
{
  VELOR_STUDY_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void StudyDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void StudyDataRow::AssignOwn(const StudyDataRow& other)
{
  VELOR_STUDY_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

StudyDataRow& StudyDataRow::CopyFrom(const StudyDataRow& other)
{
  // Copying a row onto itself must stop here, or ClearOwn would wipe the attributes that AssignOwn
  // is about to read.
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
