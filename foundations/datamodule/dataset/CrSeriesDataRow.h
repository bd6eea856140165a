// Series row of computed radiography images.
#pragma once

#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {
// Adds three CR attributes to the SeriesDataRow ones. The modality is set by the constructor and
// lives in the base part, so ClearOwn, which expands just the CR list, is not what resets it.
class CrSeriesDataRow : public SeriesDataRow
{
public:
  CrSeriesDataRow();
  ~CrSeriesDataRow() override;

  void Clear(bool includeBases) override;
  CrSeriesDataRow& operator=(const CrSeriesDataRow& other);

  CodedStringDataType<ViewPosition::Enum> ViewPosition;
  WStringDataType FilterType;
  WStringDataType PlateType;

private:
  void ClearOwn();
  void AssignOwn(const CrSeriesDataRow& other);
};
} // namespace VemraDental::DataModule
