// Series row of intra-oral X-ray images.
#pragma once

#include "foundations/datamodule/dataset/DxSeriesDataRow.h"

namespace VemraDental::DataModule {
// Has no data of its own; the type differs from DxSeriesDataRow in its modality and rowType_ as
// set on construction.
class IoSeriesDataRow : public DxSeriesDataRow
{
public:
  IoSeriesDataRow();
  ~IoSeriesDataRow() override;

  void Clear(bool includeBases) override;
  IoSeriesDataRow& operator=(const IoSeriesDataRow& other);

private:
  void ClearOwn();
  void AssignOwn(const IoSeriesDataRow& other);
};
} // namespace VemraDental::DataModule
