/*
 * Applies the intra-oral defaults to series and image rows and then passes them to the DX
 * controller, whose own defaults cover some of the same fields and so must come second.
 */
#include "foundations/dicom/writing/IoImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {

bool IoImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
  // IO has to be offered before the DX version runs, because that one turns a null Modality into
  // DX but accepts IO as given.
  const CodedStringDataType<Modality::Enum> io(Modality::IO);
  RequireDefault(row->Modality, io, io.ToString(), AttributeId::Modality);
  return DxImageDicomFileDataController::CompleteSeries(row);
}

bool IoImageDicomFileDataController::CompleteInstance(InstanceDataRow* row)
{
  // Narrower than the DX test, which also admits plain DX images; the cast below relies on it.
  if (row == nullptr || !row->IsKind(DataRowKindImage) || row->GetRowType() != DataRowTypeIoImage)
    return false;
  // Primary Anatomic Structure Sequence is left as it is: it names teeth or is absent, never
  // written empty.
  auto* image = static_cast<IoImageDataRow*>(row);
  // The DX version would only mark a null positioner type or anatomic region as present.
  const CodedStringDataType<PositionerType::Enum> none(PositionerType::NONE);
  RequireDefault(image->PositionerType, none, none.ToString(), AttributeId::PositionerType);
  const CodedStringDataType<Laterality::Enum> both(Laterality::B);
  RequireDefault(image->ImageLaterality, both, both.ToString(), AttributeId::ImageLaterality);
  const AnatomicElementDataType<AnatomicRegion> jaw(AnatomicRegion::JawRegion);
  RequireDefault(image->AnatomicRegionSequence, jaw, jaw.ToString(),
                 AttributeId::AnatomicRegionSequence);
  return DxImageDicomFileDataController::CompleteInstance(row);
}

} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
