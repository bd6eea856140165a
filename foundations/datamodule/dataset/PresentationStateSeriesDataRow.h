// Series row of softcopy presentation states.
#pragma once

#include "foundations/datamodule/dataset/SeriesDataRow.h"

namespace VemraDental::DataModule {
class PresentationStateSeriesDataRow : public SeriesDataRow
{
public:
  PresentationStateSeriesDataRow();
  ~PresentationStateSeriesDataRow() override;

  // With false this leaves the row as it is, because there are no own members; with true the call
  // goes on to SeriesDataRow::Clear(true).
  void Clear(bool includeBases) override;
  PresentationStateSeriesDataRow& operator=(const PresentationStateSeriesDataRow& other);

private:
  void ClearOwn();
  void AssignOwn(const PresentationStateSeriesDataRow& other);
};
} // namespace VemraDental::DataModule
