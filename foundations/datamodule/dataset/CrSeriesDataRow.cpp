#include "foundations/datamodule/dataset/CrSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
CrSeriesDataRow::CrSeriesDataRow()
{
  Modality.SetValue(Modality::CR);
  rowType_ = DataRowTypeCrSeries;
}

CrSeriesDataRow::~CrSeriesDataRow()
{
  ClearOwn();
}

void CrSeriesDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(ViewPosition, FilterType, PlateType);
}

void CrSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void CrSeriesDataRow::AssignOwn(const CrSeriesDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(ViewPosition, other.ViewPosition);
  AssignMember(FilterType, other.FilterType);
  AssignMember(PlateType, other.PlateType);
}

CrSeriesDataRow& CrSeriesDataRow::operator=(const CrSeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  SeriesDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
