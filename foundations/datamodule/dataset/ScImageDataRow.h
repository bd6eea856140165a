// Instance row of a secondary capture image.
#pragma once

#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"

namespace VemraDental::DataModule {
class ScImageDataRow : public ImageDataRow
{
public:
  ScImageDataRow();
  ~ScImageDataRow() override;

  void Clear(bool includeBases) override;
  ScImageDataRow& operator=(const ScImageDataRow& other);

  // Its clearing and copying depend on an entry in VELOR_SC_IMAGE_ROW_ATTRIBUTES; renaming the
  // member means renaming that entry as well.
  DateTimeDataType DateTimeOfSecondaryCapture;

private:
  void ClearOwn();
  void AssignOwn(const ScImageDataRow& other);
};
} // namespace VemraDental::DataModule
