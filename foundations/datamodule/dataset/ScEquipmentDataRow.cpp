#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
ScEquipmentDataRow::ScEquipmentDataRow()
{
  rowType_ = DataRowTypeScEquipment;
}

ScEquipmentDataRow::~ScEquipmentDataRow()
{
  ClearOwn();
}

void ScEquipmentDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(
      ConversionType, SecondaryCaptureDeviceID, SecondaryCaptureDeviceManufacturer,
      SecondaryCaptureDeviceManufacturersModelName, SecondaryCaptureDeviceSoftwareVersions);
}

void ScEquipmentDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    EquipmentDataRow::Clear(true);
}

void ScEquipmentDataRow::AssignOwn(const ScEquipmentDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(ConversionType, other.ConversionType);
  AssignMember(SecondaryCaptureDeviceID, other.SecondaryCaptureDeviceID);
  AssignMember(SecondaryCaptureDeviceManufacturer, other.SecondaryCaptureDeviceManufacturer);
  AssignMember(SecondaryCaptureDeviceManufacturersModelName,
               other.SecondaryCaptureDeviceManufacturersModelName);
  AssignMember(SecondaryCaptureDeviceSoftwareVersions,
               other.SecondaryCaptureDeviceSoftwareVersions);
}

ScEquipmentDataRow& ScEquipmentDataRow::operator=(const ScEquipmentDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  EquipmentDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
