/*
 * Creates series rows with a freshly generated UID and clears and copies their attributes through
 * the shared macro table, as the last step of the copy that every derived series row here starts.
 */
#include "foundations/datamodule/dataset/SeriesDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
SeriesDataRow::SeriesDataRow()
{
  SeriesInstanceUID.Generate(UIDKind::Series, "");
  rowType_ = DataRowTypeSeries;
}

SeriesDataRow::~SeriesDataRow()
{
  ClearOwn();
}

void SeriesDataRow::ClearOwn()
{
  VELOR_SERIES_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void SeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void SeriesDataRow::AssignOwn(const SeriesDataRow& other)
{
  VELOR_SERIES_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

SeriesDataRow& SeriesDataRow::operator=(const SeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  // The PatientDataSetDataRow part is deliberately not assigned: the target keeps its own base
  // state.
  return *this;
}
} // namespace VemraDental::DataModule
