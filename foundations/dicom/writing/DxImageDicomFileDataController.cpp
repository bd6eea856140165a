/*
 * Brings the series, equipment and image rows of a digital X-ray instance into the form their SOP
 * class needs, then hands each row to the general image controller. A row that is null or of the
 * wrong type returns false before anything in it is touched. Missing or disallowed values are
 * filled, replaced or reported in place, so the caller's row itself changes. The X-ray rules run
 * before the base version, which therefore sees the values they leave behind.
 */
#include "foundations/dicom/writing/DxImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
namespace {
using ImageTypeValue =
    MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>;

constexpr auto kValue1 = ImageTypeCharacteristics::PixelDataCharacteristics;
constexpr auto kValue2 = ImageTypeCharacteristics::PatientExaminationCharacteristics;
constexpr auto kValue3 = ImageTypeCharacteristics::ModalitySpecificCharacteristics;
} // namespace

bool DxImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  // Intra-oral series pass as well, since the intra-oral controller ends its own completion here.
  // The type test must precede the cast below, which is unchecked.
  if (row == nullptr ||
      (row->GetRowType() != DataRowTypeDxSeries && row->GetRowType() != DataRowTypeIoSeries))
    return false;
  auto* series = static_cast<DxSeriesDataRow*>(row);
  RequireEmpty(series->PresentationIntentType, AttributeId::PresentationIntentType);

  const CodedStringDataType<Modality::Enum> dx(Modality::DX);
  // A null Modality goes through the default of DX. One that is given but is none of DX, PX, IO
  // and MG is reported with its old text and then replaced by DX.
  if (series->Modality.IsNull()) {
    RequireDefault(series->Modality, dx, dx.ToString(), AttributeId::Modality);
  } else {
    const Modality::Enum modality = series->Modality.GetValue();
    if (modality != Modality::DX && modality != Modality::PX && modality != Modality::IO &&
        modality != Modality::MG) {
      AddError(DataError::Error, DataError::WrongValue, AttributeId::Modality,
               series->Modality.ToString());
      // The assignment replaces the whole value, so the present flag is saved before it and put
      // back after it.
      const bool present = series->Modality.IsPresent();
      series->Modality = dx;
      series->Modality.SetPresent(present);
    }
  }
  return GeneralImageDicomFileDataController::CompleteSeries(row);
}

bool DxImageDicomFileDataController::CompleteEquipment(EquipmentDataRow* row)
{
  if (row == nullptr || row->GetRowType() != DataRowTypeDxEquipment)
    return false;
  auto* equipment = static_cast<DxEquipmentDataRow*>(row);
  RequireEmpty(equipment->ImagerPixelSpacing, AttributeId::ImagerPixelSpacing);
  PresentIfNull(equipment->InstitutionName);
  PresentIfNull(equipment->ManufacturersModelName);
  PresentIfNull(equipment->DetectorType);
  PresentIfNull(equipment->DetectorID);
  PresentIfNull(equipment->DetectorManufacturerName);
  PresentIfNull(equipment->DetectorManufacturersModelName);
  return GeneralImageDicomFileDataController::CompleteEquipment(row);
}

void DxImageDicomFileDataController::CompleteImageType(ImageDataRow& image)
{
  ImageTypeValue& imageType = image.ImageType;
  // Fewer than two values counts as missing: a single given value is dropped too, and the whole
  // attribute becomes ORIGINAL, PRIMARY. That fallback has no third value, hence the early return.
  if (imageType.IsNull() || imageType.GetCount() < 2) {
    ImageTypeValue fallback;
    fallback[kValue1] = CodedStringDataType<ImageType::Enum>(ImageType::ORIGINAL);
    fallback[kValue2] = CodedStringDataType<ImageType::Enum>(ImageType::PRIMARY);
    AddError(DataError::Error, DataError::AttributeMissingDefaultUsed, AttributeId::ImageType,
             fallback.ToString(DicomValueSeparator));
    imageType = fallback;
    imageType.SetPresent(true);
    return;
  }
  if (!imageType.Contains(kValue3) || imageType.GetValueAt(kValue3).IsNull())
    return;
  // The third value of these classes stays empty.
  AddError(DataError::Error, DataError::WrongValue, AttributeId::ImageType,
           imageType.ToString(DicomValueSeparator));
  imageType[kValue3] = CodedStringDataType<ImageType::Enum>(ImageType::Empty);
}

bool DxImageDicomFileDataController::CompleteInstance(InstanceDataRow* row)
{
  if (row == nullptr || !row->IsKind(DataRowKindImage) ||
      (row->GetRowType() != DataRowTypeDxImage && row->GetRowType() != DataRowTypeIoImage))
    return false;
  auto* image = static_cast<DxImageDataRow*>(row);
  RequireEmpty(image->PixelIntensityRelationship, AttributeId::PixelIntensityRelationship);
  RequireEmpty(image->PixelIntensityRelationshipSign, AttributeId::PixelIntensityRelationshipSign);
  RequireEmpty(image->PatientOrientation, AttributeId::PatientOrientation);
  RequireEmpty(image->PresentationLUTShape, AttributeId::PresentationLUTShape);

  const CodedStringDataType<Laterality::Enum> unpaired(Laterality::U);
  RequireDefault(image->ImageLaterality, unpaired, unpaired.ToString(),
                 AttributeId::ImageLaterality);
  CompleteImageType(*image);

  // This asks whether the compression flag was given at all, so it must run before the default of
  // "no" is applied below. A ratio without the flag is not kept.
  if (image->LossyImageCompression.IsNull())
    image->LossyImageCompressionRatio.Clear();
  // The default takes the style of the field it is meant for, and is built anew for Burned In
  // Annotation, whose style may differ.
  BooleanDataType no(false, image->LossyImageCompression.GetStyle());
  RequireDefault(image->LossyImageCompression, no, no.ToString(),
                 AttributeId::LossyImageCompression_0028);
  no = BooleanDataType(false, image->BurnedInAnnotation.GetStyle());
  RequireDefault(image->BurnedInAnnotation, no, no.ToString(), AttributeId::BurnedInAnnotation);

  PresentIfNull(image->AnatomicRegionSequence);
  PresentIfNull(image->PositionerType);
  CheckMatrix(image->ImageToEquipmentMappingMatrix, AttributeId::ImageToEquipmentMappingMatrix);

  // 8 or 16 bits allocated, at least 6 stored, unsigned samples, and intercept 0 with type US when
  // the rescale is incomplete. The last false lets a complete rescale keep another type.
  static constexpr MonochromeRules kRules = {{8, 16}, 6, true, 0.0, ModalityLUTType::US, false};
  CompleteMonochromeDescription(image->ImagePixel, kRules);
  return GeneralImageDicomFileDataController::CompleteInstance(row);
}

} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
