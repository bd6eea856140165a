/*
 * Sets up, clears and copies the patient level of the data set. Unlike the instance rows it copies
 * through a named method, CopyFrom, which replaces the patient attributes and leaves the base
 * alone.
 */
#include "foundations/datamodule/dataset/PatientDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
PatientDataRow::PatientDataRow()
{
  rowType_ = DataRowTypePatient;
}

PatientDataRow::~PatientDataRow()
{
  ClearOwn();
}

void PatientDataRow::ClearOwn()
{
  VELOR_PATIENT_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void PatientDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void PatientDataRow::AssignOwn(const PatientDataRow& other)
{
  VELOR_PATIENT_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

PatientDataRow& PatientDataRow::CopyFrom(const PatientDataRow& other)
{
  if (this == &other)
    return *this;
  // Empties the old values before the new ones are assigned, which is why a self-copy has to
  // return earlier.
  ClearOwn();
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
