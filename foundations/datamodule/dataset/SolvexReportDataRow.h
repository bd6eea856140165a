// Instance row of the private report: its pages of image and text boxes.
#pragma once

#include "foundations/datamodule/dataset/ReportDataRow.h"
#include "foundations/datamodule/dataset/ReportPageDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

namespace VemraDental::DataModule {
class SolvexReportDataRow : public ReportDataRow
{
public:
  SolvexReportDataRow();
  ~SolvexReportDataRow() override;

  void Clear(bool includeBases) override;
  SolvexReportDataRow& operator=(const SolvexReportDataRow& other);

  CoreMultiDataType<ReportPageDataType, unsigned> ReportPages;

private:
  void ClearOwn();
  void AssignOwn(const SolvexReportDataRow& other);
};
} // namespace VemraDental::DataModule
