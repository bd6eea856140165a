#include "foundations/datamodule/dataset/DxSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
DxSeriesDataRow::DxSeriesDataRow()
{
  Modality.SetValue(Modality::DX);
  rowType_ = DataRowTypeDxSeries;
}

DxSeriesDataRow::~DxSeriesDataRow()
{
  ClearOwn();
}

void DxSeriesDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(PresentationIntentType, FrameOfReferenceUID,
                                  PositionReferenceIndicator);
}

void DxSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void DxSeriesDataRow::AssignOwn(const DxSeriesDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(PresentationIntentType, other.PresentationIntentType);
  AssignMember(FrameOfReferenceUID, other.FrameOfReferenceUID);
  AssignMember(PositionReferenceIndicator, other.PositionReferenceIndicator);
}

DxSeriesDataRow& DxSeriesDataRow::operator=(const DxSeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  SeriesDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
