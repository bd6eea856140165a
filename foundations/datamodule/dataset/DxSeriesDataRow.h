// Series row of digital X-ray images.
#pragma once

#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {
// Adds presentation intent and the frame of reference to the series row. Clear and operator= treat
// these fields first and then call on SeriesDataRow for the rest.
class DxSeriesDataRow : public SeriesDataRow
{
public:
  DxSeriesDataRow();
  ~DxSeriesDataRow() override;

  void Clear(bool includeBases) override;
  DxSeriesDataRow& operator=(const DxSeriesDataRow& other);

  CodedStringDataType<PresentationIntentType::Enum> PresentationIntentType;
  // Series with the same UID share one coordinate system, so their positions can be compared
  // directly.
  UIDDataType FrameOfReferenceUID;
  WStringDataType PositionReferenceIndicator;

private:
  void ClearOwn();
  void AssignOwn(const DxSeriesDataRow& other);
};
} // namespace VemraDental::DataModule
