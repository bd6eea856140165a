#include "foundations/datamodule/dataset/CtSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
CtSeriesDataRow::CtSeriesDataRow()
{
  Modality.SetValue(Modality::CT);
  rowType_ = DataRowTypeCtSeries;
}

CtSeriesDataRow::~CtSeriesDataRow()
{
  ClearOwn();
}

void CtSeriesDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(FrameOfReferenceUID, PositionReferenceIndicator);
}

void CtSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void CtSeriesDataRow::AssignOwn(const CtSeriesDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(FrameOfReferenceUID, other.FrameOfReferenceUID);
  AssignMember(PositionReferenceIndicator, other.PositionReferenceIndicator);
}

CtSeriesDataRow& CtSeriesDataRow::operator=(const CtSeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  SeriesDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
