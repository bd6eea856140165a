/*
 * Sets up a CT series row with its modality and row type, then clears and copies its CT members
 * through one attribute list, leaving the rest to SeriesDataRow.
 */
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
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
  VELOR_CT_SERIES_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void CtSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void CtSeriesDataRow::AssignOwn(const CtSeriesDataRow& other)
{
  VELOR_CT_SERIES_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

CtSeriesDataRow& CtSeriesDataRow::operator=(const CtSeriesDataRow& other)
{
  // ClearOwn runs before AssignOwn, so assigning a row to itself would otherwise lose its CT
  // values.
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  SeriesDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
