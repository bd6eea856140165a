// A brand of an implant manufacturer: its colour and its model file text.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

namespace VemraDental::DataModule {
class ImplantBrandDataRow : public DataRow
{
public:
  ImplantBrandDataRow();
  ~ImplantBrandDataRow() override;
  void Clear(bool includeBases) override;

  WStringDataType Name;
  NumberDataType<unsigned char> Red;
  NumberDataType<unsigned char> Green;
  NumberDataType<unsigned char> Blue;
  WStringDataType Model;
  UIDDataType UID;
};
} // namespace VemraDental::DataModule
