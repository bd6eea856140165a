#include "foundations/datamodule/dataset/PatientDataRow.h"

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
  velor::datamodule::ClearMembers(PatientsName, PatientID, PatientsBirthDate, PatientsSex,
                                  OtherPatientIDs, OtherPatientNames, EthnicGroup, PatientComments,
                                  PatientsBirthName, Occupation, PatientsSize, PatientsWeight,
                                  PatientsAddress, PatientsTelephoneNumbers, MedicalAlerts,
                                  AdditionalPatientHistory, PregnancyStatus, HasPhoto);
}

void PatientDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void PatientDataRow::AssignOwn(const PatientDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(PatientsName, other.PatientsName);
  AssignMember(PatientID, other.PatientID);
  AssignMember(PatientsBirthDate, other.PatientsBirthDate);
  AssignMember(PatientsSex, other.PatientsSex);
  AssignMember(OtherPatientIDs, other.OtherPatientIDs);
  AssignMember(OtherPatientNames, other.OtherPatientNames);
  AssignMember(EthnicGroup, other.EthnicGroup);
  AssignMember(PatientComments, other.PatientComments);
  AssignMember(PatientsBirthName, other.PatientsBirthName);
  AssignMember(Occupation, other.Occupation);
  AssignMember(PatientsSize, other.PatientsSize);
  AssignMember(PatientsWeight, other.PatientsWeight);
  AssignMember(PatientsAddress, other.PatientsAddress);
  AssignMember(PatientsTelephoneNumbers, other.PatientsTelephoneNumbers);
  AssignMember(MedicalAlerts, other.MedicalAlerts);
  AssignMember(AdditionalPatientHistory, other.AdditionalPatientHistory);
  AssignMember(PregnancyStatus, other.PregnancyStatus);
  AssignMember(HasPhoto, other.HasPhoto);
}

PatientDataRow& PatientDataRow::CopyFrom(const PatientDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
