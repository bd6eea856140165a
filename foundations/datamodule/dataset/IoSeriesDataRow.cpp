/*
 * Marks a series as intra-oral by modality and row type, and otherwise lets DxSeriesDataRow do the
 * clearing and copying.
 */
#include "foundations/datamodule/dataset/IoSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
IoSeriesDataRow::IoSeriesDataRow()
{
  // Modality is an inherited member, so this runs after the base constructor and has the last
  // word.
  Modality.SetValue(Modality::IO);
  rowType_ = DataRowTypeIoSeries;
}

IoSeriesDataRow::~IoSeriesDataRow()
{
  ClearOwn();
}

void IoSeriesDataRow::ClearOwn()
{
  // No own members.
}

void IoSeriesDataRow::Clear(bool includeBases)
{
  // Does nothing at present, so Clear(false) leaves the row unchanged; Clear(true) does not set
  // the IO modality again.
  ClearOwn();
  if (includeBases)
    DxSeriesDataRow::Clear(true);
}

void IoSeriesDataRow::AssignOwn(const IoSeriesDataRow& other)
{
  (void)other;
}

IoSeriesDataRow& IoSeriesDataRow::operator=(const IoSeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  DxSeriesDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
