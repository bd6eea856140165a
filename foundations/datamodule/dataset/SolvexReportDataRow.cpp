/*
 * Keeps the pages of a report row in step with its life: they are cleared and copied here
 * directly, without an attribute table, before ReportDataRow handles the inherited part.
 */
#include "foundations/datamodule/dataset/SolvexReportDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
SolvexReportDataRow::SolvexReportDataRow()
{
  rowType_ = DataRowTypeSolvexReport;
}

SolvexReportDataRow::~SolvexReportDataRow()
{
  ClearOwn();
}

void SolvexReportDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(ReportPages);
}

void SolvexReportDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ReportDataRow::Clear(true);
}

void SolvexReportDataRow::AssignOwn(const SolvexReportDataRow& other)
{
  using velor::datamodule::AssignMember;
  // ReportPages is not a UID, so overload resolution picks the generic template and this becomes a
  // plain assignment.
  AssignMember(ReportPages, other.ReportPages);
}

SolvexReportDataRow& SolvexReportDataRow::operator=(const SolvexReportDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ReportDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
