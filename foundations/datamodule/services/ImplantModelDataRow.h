// One implant model of a brand: size, colour, model file and scale.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CoreDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

namespace VemraDental::DataModule {
struct ImplantDimensions
{
  NumberDataType<double> UpperDiameter;
  NumberDataType<double> LowerDiameter;
  NumberDataType<double> Length;
  NumberDataType<unsigned char> Red;
  NumberDataType<unsigned char> Green;
  NumberDataType<unsigned char> Blue;
};

class ImplantModelDataRow : public DataRow
{
public:
  ImplantModelDataRow();
  ~ImplantModelDataRow() override;
  void Clear(bool includeBases) override;

  WStringDataType Name;
  ImplantDimensions Dimensions;
  WStringDataType Model;
  NumberDataType<double> ScaleX;
  NumberDataType<double> ScaleY;
  NumberDataType<double> ScaleZ;
  WStringDataType Version;
  // Set for the models of a system library, which the library file never gets back.
  CoreDataType<bool> System;
  UIDDataType UID;
};
} // namespace VemraDental::DataModule
