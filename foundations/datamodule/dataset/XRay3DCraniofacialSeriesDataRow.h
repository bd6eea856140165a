// Series row of X-ray 3-D craniofacial images; laid out like the CT series.
#pragma once

#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"

namespace VemraDental::DataModule {
class XRay3DCraniofacialSeriesDataRow : public SeriesDataRow
{
public:
  XRay3DCraniofacialSeriesDataRow();
  ~XRay3DCraniofacialSeriesDataRow() override;

  void Clear(bool includeBases) override;
  XRay3DCraniofacialSeriesDataRow& operator=(const XRay3DCraniofacialSeriesDataRow& other);

  UIDDataType FrameOfReferenceUID;
  WStringDataType PositionReferenceIndicator;

private:
  void ClearOwn();
  void AssignOwn(const XRay3DCraniofacialSeriesDataRow& other);
};
} // namespace VemraDental::DataModule
