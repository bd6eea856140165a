/*
 * Repairs the series and image rows of a CT instance before they are written. Both public methods
 * first refuse a row that is null or of another type, then settle the CT attributes and last pass
 * the same row up to the general image controller, whose answer they return. Repairs change the
 * row in place, and those that replace a wrong value or fill a required one also add an error to
 * the inherited list.
 */
#include "foundations/dicom/writing/CtImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
namespace {
using ImageTypeValue =
    MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>;
using ImageTypeCode = CodedStringDataType<ImageType::Enum>;

// ORIGINAL, PRIMARY, AXIAL: used whole for a null Image Type and entry by entry to replace single
// wrong values.
ImageTypeValue DefaultImageType()
{
  ImageTypeValue value;
  value[ImageTypeCharacteristics::PixelDataCharacteristics] = ImageTypeCode(ImageType::ORIGINAL);
  value[ImageTypeCharacteristics::PatientExaminationCharacteristics] =
      ImageTypeCode(ImageType::PRIMARY);
  value[ImageTypeCharacteristics::ModalitySpecificCharacteristics] =
      ImageTypeCode(ImageType::AXIAL);
  return value;
}

// The two defined terms each of the first three values allows.
struct ImageTypeRule
{
  ImageTypeCharacteristics::Enum index;
  ImageType::Enum first;
  ImageType::Enum second;
};
// The table drives both the check and the later cut to three values, so an index missing here
// would be neither checked nor kept.
constexpr ImageTypeRule kImageTypeRules[] = {
    {ImageTypeCharacteristics::PixelDataCharacteristics, ImageType::ORIGINAL, ImageType::DERIVED},
    {ImageTypeCharacteristics::PatientExaminationCharacteristics, ImageType::PRIMARY,
     ImageType::SECONDARY},
    {ImageTypeCharacteristics::ModalitySpecificCharacteristics, ImageType::AXIAL,
     ImageType::LOCALIZER},
};
} // namespace

bool CtImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  // The type test must come before the cast below, which checks nothing itself.
  if (row == nullptr || row->GetRowType() != DataRowTypeCtSeries)
    return false;
  auto* series = static_cast<CtSeriesDataRow*>(row);
  // No UID is generated here: a null one is reported and written as an empty element.
  RequireEmpty(series->FrameOfReferenceUID, AttributeId::FrameOfReferenceUID);
  const CodedStringDataType<Modality::Enum> ct(Modality::CT);
  if (series->Modality.IsNull()) {
    RequireDefault(series->Modality, ct, ct.ToString(), AttributeId::Modality);
  } else if (series->Modality.GetValue() != Modality::CT) {
    // The error is added before the assignment so that it carries the old modality.
    AddError(DataError::Error, DataError::WrongValue, AttributeId::Modality,
             series->Modality.ToString());
    // The presence flag is saved and put back, so replacing the value leaves it as it was.
    const bool present = series->Modality.IsPresent();
    series->Modality = ct;
    series->Modality.SetPresent(present);
  }
  PresentIfNull(series->PositionReferenceIndicator);
  return GeneralImageDicomFileDataController::CompleteSeries(row);
}

void CtImageDicomFileDataController::CompleteImageType(ImageDataRow& image)
{
  ImageTypeValue& imageType = image.ImageType;
  const ImageTypeValue fallback = DefaultImageType();
  if (imageType.IsNull()) {
    // The default is valid as a whole, so the checks on single entries are skipped.
    RequireDefault(imageType, fallback, fallback.ToString(DicomValueSeparator),
                   AttributeId::ImageType);
    return;
  }
  for (const ImageTypeRule& rule : kImageTypeRules) {
    const ImageTypeCode& entry = imageType.GetValueAt(rule.index);
    if (!entry.IsNull() && (entry.GetValue() == rule.first || entry.GetValue() == rule.second))
      continue;
    // Each wrong entry raises its own error with the text of the whole value at that moment. With
    // AXIAL, SECONDARY, AXIAL only the first entry fails: it becomes ORIGINAL, while SECONDARY
    // stays.
    AddError(DataError::Error, DataError::WrongValue, AttributeId::ImageType,
             imageType.ToString(DicomValueSeparator));
    imageType[rule.index] = fallback.GetValueAt(rule.index);
  }
  // The loop looks at the first three entries only. DERIVED, PRIMARY, AXIAL and a fourth value
  // pass it without an error, then fail here with a count of 4.
  if (imageType.GetCount() == 3)
    return;
  // Only the three values are kept: a fourth and any after it go.
  AddError(DataError::Error, DataError::WrongValue, AttributeId::ImageType,
           imageType.ToString(DicomValueSeparator));
  ImageTypeValue firstThree;
  for (const ImageTypeRule& rule : kImageTypeRules)
    firstThree[rule.index] = imageType.GetValueAt(rule.index);
  const bool present = imageType.IsPresent();
  imageType = firstThree;
  imageType.SetPresent(present);
}

bool CtImageDicomFileDataController::CompleteInstance(InstanceDataRow* row)
{
  if (row == nullptr || !row->IsKind(DataRowKindImage) || row->GetRowType() != DataRowTypeCtImage)
    return false;
  auto* image = static_cast<CtImageDataRow*>(row);
  // These three are reported when null; the three made present further down are written empty
  // without an error.
  RequireEmpty(image->PixelSpacing, AttributeId::PixelSpacing);
  RequireEmpty(image->ImageOrientationPatient, AttributeId::ImageOrientationPatient);
  RequireEmpty(image->ImagePositionPatient, AttributeId::ImagePositionPatient);
  CompleteImageType(*image);
  PresentIfNull(image->SliceThickness);
  PresentIfNull(image->KVP);
  PresentIfNull(image->AcquisitionNumber);
  CheckMatrix(image->ImageToEquipmentMappingMatrix, AttributeId::ImageToEquipmentMappingMatrix);

  static constexpr MonochromeRules kRules = {{16, 16}, 12, false, -1024.0, ModalityLUTType::HU,
                                             true};
  // The CT pixel rules are applied before the general image checks see the row.
  CompleteMonochromeDescription(image->ImagePixel, kRules);
  return GeneralImageDicomFileDataController::CompleteInstance(row);
}

} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
