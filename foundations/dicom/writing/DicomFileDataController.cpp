/*
 * Holds the repairs common to all SOP classes, one method for each row of an instance's chain.
 * Each method answers false only for a null row; a missing or wrong value is repaired in the row
 * and the method goes on. The write path calls them on copies, instance first, then series,
 * equipment, study and patient, and all of them add to the one error list made in the constructor.
 */
#include "foundations/dicom/writing/DicomFileDataController.h"

#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/text/UIDGenerator.h"
#include "foundations/dicom/writing/DicomDataControllerErrors.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
namespace {
// A value holding a newly generated UID of the kind.
UIDDataType NewUID(int kind)
{
  // The kind matters only for generating the UID; the returned value receives just the resulting
  // text.
  UIDDataType fresh(kind, std::string());
  UIDDataType value;
  value.SetValue(fresh.GetDefaultValue());
  return value;
}
} // namespace

DicomFileDataController::DicomFileDataController()
{
  // Derived controllers inherit this list, so AddError and GetErrors work in them without further
  // setup.
  errors_ = std::make_unique<DicomDataControllerErrors>();
}

bool DicomFileDataController::AddError(int32_t severity, int32_t kind, int32_t attributeId,
                                       const std::string& text)
{
  if (!errors_)
    return false;
  return errors_->Add(
      std::make_unique<DicomDataControllerError>(severity, kind, attributeId, text));
}

bool DicomFileDataController::CompleteInstance(InstanceDataRow* row)
{
  if (row == nullptr)
    return false;
  // The data set's class is settled first because the meta value is compared with it next.
  RequireEmpty(row->SOPClass, AttributeId::SOPClassUID);

  DicomFileMetaInformationDataType& meta = row->FileMetaInformation;
  RequireEqual(meta.MediaStorageSOPClassUID, row->SOPClass, false,
               AttributeId::MediaStorageSOPClassUID, meta.MediaStorageSOPClassUID.ToString(),
               row->SOPClass.ToString(),
               meta.MediaStorageSOPClassUID.ToString() == row->SOPClass.ToString());

  // A UID is generated on every call but used only when the row has none. This must come before
  // the meta check: with both UIDs null, the row takes the new one and the meta value then takes
  // the same one, which gives two errors under the same attribute.
  const UIDDataType instanceUID = NewUID(UIDKind::Instance);
  RequireDefault(row->SOPInstanceUID, instanceUID, instanceUID.GetValue(),
                 AttributeId::SOPInstanceUID);
  // Its errors name the data set's attribute, which the meta value copies.
  RequireEqual(meta.MediaStorageSOPInstanceUID, row->SOPInstanceUID, true,
               AttributeId::SOPInstanceUID, meta.MediaStorageSOPInstanceUID.GetValue(),
               row->SOPInstanceUID.GetValue(),
               meta.MediaStorageSOPInstanceUID.GetValue() == row->SOPInstanceUID.GetValue());

  const CodedStringDataType<TransferSyntax::Enum> explicitLittle(
      TransferSyntax::ExplicitVRLittleEndian);
  // Only a null syntax is replaced; one set when the instance was copied stays.
  RequireDefault(meta.TransferSyntaxUID, explicitLittle, explicitLittle.ToString(),
                 AttributeId::TransferSyntaxUID);
  return true;
}

bool DicomFileDataController::CompleteEquipment(EquipmentDataRow* row)
{
  if (row == nullptr)
    return false;
  // A missing manufacturer is written empty and raises no error.
  PresentIfNull(row->Manufacturer);
  return true;
}

bool DicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
  // Modality has no default here, so a null one is written empty and reported.
  RequireEmpty(row->Modality, AttributeId::Modality);
  const UIDDataType seriesUID = NewUID(UIDKind::Series);
  RequireDefault(row->SeriesInstanceUID, seriesUID, seriesUID.GetValue(),
                 AttributeId::SeriesInstanceUID);
  PresentIfNull(row->SeriesNumber);
  return true;
}

bool DicomFileDataController::CompleteStudy(StudyDataRow* row)
{
  if (row == nullptr)
    return false;
  // Only the missing study UID is reported; the four values below are made present silently.
  const UIDDataType studyUID = NewUID(UIDKind::Study);
  RequireDefault(row->StudyInstanceUID, studyUID, studyUID.GetValue(),
                 AttributeId::StudyInstanceUID);
  PresentIfNull(row->StudyDate);
  PresentIfNull(row->ReferringPhysiciansName);
  PresentIfNull(row->StudyID);
  PresentIfNull(row->AccessionNumber);
  return true;
}

bool DicomFileDataController::CompletePatient(PatientDataRow* row)
{
  if (row == nullptr)
    return false;
  // Unlike the sex below, these three are written empty without an error.
  PresentIfNull(row->PatientsName);
  PresentIfNull(row->PatientID);
  PresentIfNull(row->PatientsBirthDate);
  // Unknown is written empty: "O" would say other, which nobody said.
  RequireEmpty(row->PatientsSex, AttributeId::PatientsSex);
  return true;
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
