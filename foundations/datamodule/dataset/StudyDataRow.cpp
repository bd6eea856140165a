#include "foundations/datamodule/dataset/StudyDataRow.h"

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
  velor::datamodule::ClearMembers(StudyInstanceUID, StudyDate, ReferringPhysiciansName, StudyID,
                                  AccessionNumber, StudyDescription, PhysiciansOfRecord,
                                  NameOfPhysiciansReadingStudy, ProcedureCodeSequence);
}

void StudyDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void StudyDataRow::AssignOwn(const StudyDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(StudyInstanceUID, other.StudyInstanceUID);
  AssignMember(StudyDate, other.StudyDate);
  AssignMember(ReferringPhysiciansName, other.ReferringPhysiciansName);
  AssignMember(StudyID, other.StudyID);
  AssignMember(AccessionNumber, other.AccessionNumber);
  AssignMember(StudyDescription, other.StudyDescription);
  AssignMember(PhysiciansOfRecord, other.PhysiciansOfRecord);
  AssignMember(NameOfPhysiciansReadingStudy, other.NameOfPhysiciansReadingStudy);
  AssignMember(ProcedureCodeSequence, other.ProcedureCodeSequence);
}

StudyDataRow& StudyDataRow::CopyFrom(const StudyDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
