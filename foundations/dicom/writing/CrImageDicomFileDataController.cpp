#include "foundations/dicom/writing/CrImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
bool CrImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
  // Body Part Examined and View Position are written empty when unknown (a plate of a kind the
  // scanner does not name). A body part not named may be a paired one: Laterality goes with it,
  // empty when unknown.
  if (row->BodyPartExamined.IsNull())
    PresentIfNull(row->Laterality);
  PresentIfNull(row->BodyPartExamined);
  if (row->GetRowType() == DataRowTypeCrSeries)
    PresentIfNull(static_cast<CrSeriesDataRow*>(row)->ViewPosition);
  return GeneralImageDicomFileDataController::CompleteSeries(row);
}

bool CrImageDicomFileDataController::CompleteInstance(InstanceDataRow* row)
{
  if (row == nullptr || !row->IsKind(DataRowKindImage))
    return false;
  auto* image = static_cast<ImageDataRow*>(row);
  PresentIfNull(image->PatientOrientation);
  return GeneralImageDicomFileDataController::CompleteInstance(row);
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
