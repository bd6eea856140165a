// An implant manufacturer of the implant library.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"

namespace VemraDental::DataModule {
// Row with a name and a UID; the library searches by UID when the given row has one, and by name
// otherwise.
class ImplantManufacturerDataRow : public DataRow
{
public:
  ImplantManufacturerDataRow();
  ~ImplantManufacturerDataRow() override;
  void Clear(bool includeBases) override;

  WStringDataType Name;
  UIDDataType UID;
};
} // namespace VemraDental::DataModule
