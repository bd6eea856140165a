// A row of the Studies table: the General Study attributes the system keeps.
#pragma once

#include "foundations/datamodule/blocks/CodeSequenceDataType.h"
#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/dataset/PersonNameList.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

namespace VemraDental::DataModule {
class StudyDataRow : public PatientDataSetDataRow
{
public:
  StudyDataRow();
  ~StudyDataRow() override;

  // Resets the attributes but generates no new UID; only the constructor does that. With true the
  // base row is cleared too.
  void Clear(bool includeBases) override;
  // Copies only the attributes in the study table and leaves the PatientDataSetDataRow part of the
  // target as it was. The result is the target itself, so calls can be chained.
  StudyDataRow& CopyFrom(const StudyDataRow& other);

  UIDDataType StudyInstanceUID;
  DateTimeDataType StudyDate;
  PersonNameDataType ReferringPhysiciansName;
  WStringDataType StudyID;
  WStringDataType AccessionNumber;
  WStringDataType StudyDescription;
  // The three lists from here on can hold several entries, whereas the referring physician above
  // is a single name.
  CoreMultiDataType<PersonNameDataType, unsigned> PhysiciansOfRecord;
  CoreMultiDataType<PersonNameDataType, unsigned> NameOfPhysiciansReadingStudy;
  CoreMultiDataType<CodeSequenceDataType, unsigned> ProcedureCodeSequence;

private:
  void ClearOwn();
  void AssignOwn(const StudyDataRow& other);
};
} // namespace VemraDental::DataModule
