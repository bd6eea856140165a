/*
 * Gives a CR series row its modality and row type, and drives clearing and copying from one CR
 * attribute list, with the SeriesDataRow part handled separately.
 */
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
CrSeriesDataRow::CrSeriesDataRow()
{
  // Before the dot, Modality is the inherited member; before the double colon, lookup ignores data
  // members and finds the enumeration's scope.
  Modality.SetValue(Modality::CR);
  rowType_ = DataRowTypeCrSeries;
}

CrSeriesDataRow::~CrSeriesDataRow()
{
  ClearOwn();
}

void CrSeriesDataRow::ClearOwn()
{
  VELOR_CR_SERIES_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void CrSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void CrSeriesDataRow::AssignOwn(const CrSeriesDataRow& other)
{
  VELOR_CR_SERIES_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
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
