// A row of the Equipments table: the General Equipment attributes.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"

namespace VemraDental::DataModule {
// Holds the attributes shared by all equipment rows and serves as the plain row for SOP classes
// without a class of their own. Derived rows add fields and extend Clear and operator=.
class EquipmentDataRow : public PatientDataSetDataRow
{
public:
  EquipmentDataRow();
  ~EquipmentDataRow() override;

  void Clear(bool includeBases) override;
  EquipmentDataRow& operator=(const EquipmentDataRow& other);

  WStringDataType Manufacturer;
  WStringDataType InstitutionName;
  WStringDataType InstitutionAddress;
  WStringDataType StationName;
  WStringDataType InstitutionalDepartmentName;
  WStringDataType ManufacturersModelName;
  WStringDataType DeviceSerialNumber;
  MultiCodedWStringDataType<unsigned> SoftwareVersions;
  NumberDataType<int> PixelPaddingValue;
  // NewRow sets this, and CloneRow reads it to choose the class of the copy. Changing it later
  // does not change the class of the existing row.
  CodedStringDataType<SOPClass::Enum> SOPClass;

private:
  void ClearOwn();
  void AssignOwn(const EquipmentDataRow& other);
};
} // namespace VemraDental::DataModule
