/*
 * Builds, clears and copies a series row that adds only a preset modality and row type to
 * SeriesDataRow, so clearing and copying do their real work in the base class.
 */
#include "foundations/datamodule/dataset/PresentationStateSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
PresentationStateSeriesDataRow::PresentationStateSeriesDataRow()
{
  Modality.SetValue(Modality::PR);
  // The SeriesDataRow constructor has already run and stored DataRowTypeSeries, which is replaced
  // here.
  rowType_ = DataRowTypePresentationStateSeries;
}

PresentationStateSeriesDataRow::~PresentationStateSeriesDataRow()
{
  ClearOwn();
}

void PresentationStateSeriesDataRow::ClearOwn()
{
  // No own members.
}

void PresentationStateSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void PresentationStateSeriesDataRow::AssignOwn(const PresentationStateSeriesDataRow& other)
{
  (void)other;
}

PresentationStateSeriesDataRow&
PresentationStateSeriesDataRow::operator=(const PresentationStateSeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  SeriesDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
