// Series row of CT images.
#pragma once

#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"

namespace VemraDental::DataModule {
// Adds the spatial reference of a CT series to the SeriesDataRow attributes.
class CtSeriesDataRow : public SeriesDataRow
{
public:
  CtSeriesDataRow();
  ~CtSeriesDataRow() override;

  void Clear(bool includeBases) override;
  CtSeriesDataRow& operator=(const CtSeriesDataRow& other);

  // In DICOM, images that share this UID share one coordinate system, so their positions can be
  // compared directly.
  UIDDataType FrameOfReferenceUID;
  WStringDataType PositionReferenceIndicator;

private:
  void ClearOwn();
  void AssignOwn(const CtSeriesDataRow& other);
};
} // namespace VemraDental::DataModule
