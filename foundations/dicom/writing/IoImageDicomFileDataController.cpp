#include "foundations/dicom/writing/IoImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/dicom/dictionary/DicomAttributeId.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
bool IoImageDicomFileDataController::Validate(DataRow* /*row*/)
{
  return false;
}

bool IoImageDicomFileDataController::AddError(int32_t severity, int32_t kind, int32_t attributeId,
                                              const std::string& text)
{
  return DxImageDicomFileDataController::AddError(severity, kind, attributeId, text);
}

bool IoImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
  const CodedStringDataType<Modality::Enum> io(Modality::IO);
  RequireDefault(row->Modality, io, io.ToString(), AttributeId::Modality);
  return DxImageDicomFileDataController::CompleteSeries(row);
}

bool IoImageDicomFileDataController::CompleteInstance(InstanceDataRow* row)
{
  if (row == nullptr || !row->IsKind(DataRowKindImage) || row->GetRowType() != DataRowTypeIoImage)
    return false;
  auto* image = static_cast<IoImageDataRow*>(row);
  RequireEmpty(image->PrimaryAnatomicStructureSequence,
               AttributeId::PrimaryAnatomicStructureSequence);
  const CodedStringDataType<PositionerType::Enum> none(PositionerType::NONE);
  RequireDefault(image->PositionerType, none, none.ToString(), AttributeId::PositionerType);
  const CodedStringDataType<Laterality::Enum> both(Laterality::B);
  RequireDefault(image->ImageLaterality, both, both.ToString(), AttributeId::ImageLaterality);
  const AnatomicElementDataType<AnatomicRegion> jaw(AnatomicRegion::JawRegion);
  RequireDefault(image->AnatomicRegionSequence, jaw, jaw.ToString(),
                 AttributeId::AnatomicRegionSequence);
  return DxImageDicomFileDataController::CompleteInstance(row);
}

bool IoImageDicomFileDataController::CompleteEquipment(EquipmentDataRow* row)
{
  return DxImageDicomFileDataController::CompleteEquipment(row);
}

bool IoImageDicomFileDataController::CompleteStudy(StudyDataRow* row)
{
  return DxImageDicomFileDataController::CompleteStudy(row);
}

bool IoImageDicomFileDataController::CompletePatient(PatientDataRow* row)
{
  return DxImageDicomFileDataController::CompletePatient(row);
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
