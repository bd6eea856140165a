#include "foundations/dicom/writing/CrImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
bool CrImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
  // Body Part Examined and View Position are written empty when unknown (a plate of a kind the
  // scanner does not name).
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
