#include "foundations/dicom/writing/CrImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
namespace {
// A ratio of 1:1, the only one a spacing with equal axes implies.
bool IsSquare(const MultiCodedStringDataType<NumberDataType<int>, PixelAxes::Enum>& ratio)
{
  const auto& row = ratio.GetValueAt(PixelAxes::Row);
  const auto& column = ratio.GetValueAt(PixelAxes::Column);
  return !row.IsNull() && !column.IsNull() && row.GetValue() == column.GetValue();
}
} // namespace

bool CrImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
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
  if (row->GetRowType() == DataRowTypeCrImage) {
    auto* cr = static_cast<CrImageDataRow*>(row);
    // The ratio follows from the spacing; a file with both is not a valid CR image.
    MultiCodedStringDataType<NumberDataType<int>, PixelAxes::Enum>& ratio =
        cr->ImagePixel.PixelAspectRatio;
    if (!cr->ImagerPixelSpacing.IsNull() && IsSquare(ratio)) {
      ratio.Clear();
      ratio.SetPresent(false);
    }
  }
  return GeneralImageDicomFileDataController::CompleteInstance(row);
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
