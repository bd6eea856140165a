#include "foundations/datamodule/dataset/EquipmentDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
EquipmentDataRow::EquipmentDataRow()
{
  rowType_ = DataRowTypeEquipment;
}

EquipmentDataRow::~EquipmentDataRow()
{
  ClearOwn();
}

void EquipmentDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(Manufacturer, InstitutionName, InstitutionAddress, StationName,
                                  InstitutionalDepartmentName, ManufacturersModelName,
                                  DeviceSerialNumber, SoftwareVersions, PixelPaddingValue);
}

void EquipmentDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void EquipmentDataRow::AssignOwn(const EquipmentDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(Manufacturer, other.Manufacturer);
  AssignMember(InstitutionName, other.InstitutionName);
  AssignMember(InstitutionAddress, other.InstitutionAddress);
  AssignMember(StationName, other.StationName);
  AssignMember(InstitutionalDepartmentName, other.InstitutionalDepartmentName);
  AssignMember(ManufacturersModelName, other.ManufacturersModelName);
  AssignMember(DeviceSerialNumber, other.DeviceSerialNumber);
  AssignMember(SoftwareVersions, other.SoftwareVersions);
  AssignMember(PixelPaddingValue, other.PixelPaddingValue);
}

EquipmentDataRow& EquipmentDataRow::operator=(const EquipmentDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
