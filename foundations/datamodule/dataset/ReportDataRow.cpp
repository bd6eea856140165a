/*
 * Gives report rows their own row type on top of InstanceDataRow; the row has no members of its
 * own, so clearing and copying pass straight through to that base.
 */
#include "foundations/datamodule/dataset/ReportDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
ReportDataRow::ReportDataRow()
{
  rowType_ = DataRowTypeReport;
}

ReportDataRow::~ReportDataRow()
{
  ClearOwn();
}

void ReportDataRow::ClearOwn()
{
  // No own members.
}

void ReportDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    InstanceDataRow::Clear(true);
}

void ReportDataRow::AssignOwn(const ReportDataRow& other)
{
  (void)other;
}

ReportDataRow& ReportDataRow::operator=(const ReportDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  // Everything a report copy carries over comes from this call, since AssignOwn has nothing to
  // take.
  InstanceDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
