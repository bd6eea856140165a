// A row of the Patients table: the Patient module attributes the system keeps.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/dataset/PersonNameList.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedNumberDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/NumericEnumerations.h"

namespace VemraDental::DataModule {
// Derives directly from PatientDataSetDataRow, beside InstanceDataRow and not below it, so it
// carries no instance attributes.
class PatientDataRow : public PatientDataSetDataRow
{
public:
  PatientDataRow();
  ~PatientDataRow() override;

  // With true the base is cleared as well; with false only the patient attributes are.
  void Clear(bool includeBases) override;
  // Returns the target for chaining. The base part, rowType_ included, is not copied.
  PatientDataRow& CopyFrom(const PatientDataRow& other);

  PersonNameDataType PatientsName;
  WStringDataType PatientID;
  DateTimeDataType PatientsBirthDate;
  CodedStringDataType<Sex::Enum> PatientsSex;
  // Several values under unsigned indexes, in addition to the one main ID in PatientID.
  MultiCodedWStringDataType<unsigned> OtherPatientIDs;
  // Each entry is a full person name; PersonNameList.h supplies the text form of such list
  // elements.
  CoreMultiDataType<PersonNameDataType, unsigned> OtherPatientNames;
  WStringDataType EthnicGroup;
  WStringDataType PatientComments;
  PersonNameDataType PatientsBirthName;
  WStringDataType Occupation;
  // DICOM gives the size in metres and the weight in kilograms, so a height of 175 cm is 1.75.
  NumberDataType<double> PatientsSize;
  NumberDataType<double> PatientsWeight;
  MultiCodedWStringDataType<unsigned> PatientsAddress;
  MultiCodedWStringDataType<unsigned> PatientsTelephoneNumbers;
  MultiCodedWStringDataType<unsigned> MedicalAlerts;
  WStringDataType AdditionalPatientHistory;
  // A coded number, whereas PatientsSex is a coded string.
  CodedNumberDataType<PregnancyStatus::Enum> PregnancyStatus;
  CoreDataType<bool> HasPhoto;

private:
  void ClearOwn();
  void AssignOwn(const PatientDataRow& other);
};
} // namespace VemraDental::DataModule
