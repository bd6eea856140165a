/*
 * Starts each digital X-ray series row with its modality and row type set, and clears or copies
 * the attributes this class adds. SeriesDataRow does the same for the inherited ones.
 */
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
DxSeriesDataRow::DxSeriesDataRow()
{
  // The first Modality is the inherited field, the second the scope of the enumeration, since
  // names before :: skip data members.
  Modality.SetValue(Modality::DX);
  rowType_ = DataRowTypeDxSeries;
}

DxSeriesDataRow::~DxSeriesDataRow()
{
  ClearOwn();
}

void DxSeriesDataRow::ClearOwn()
{
  VELOR_DX_SERIES_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void DxSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void DxSeriesDataRow::AssignOwn(const DxSeriesDataRow& other)
{
  VELOR_DX_SERIES_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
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
