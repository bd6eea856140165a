// Instance row of a report.
#pragma once

#include "foundations/datamodule/dataset/InstanceDataRow.h"

namespace VemraDental::DataModule {
// Serves as the common base of report kinds: SolvexReportDataRow derives from it and ends its own
// Clear and assignment here.
class ReportDataRow : public InstanceDataRow
{
public:
  ReportDataRow();
  ~ReportDataRow() override;

  void Clear(bool includeBases) override;
  ReportDataRow& operator=(const ReportDataRow& other);

private:
  void ClearOwn();
  void AssignOwn(const ReportDataRow& other);
};
} // namespace VemraDental::DataModule
