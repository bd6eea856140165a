// Equipment row of secondary capture images.
#pragma once

#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"

namespace VemraDental::DataModule {
// A member added here is cleared and copied only if the VELOR_SC_EQUIPMENT_ROW_ATTRIBUTES table
// names it too, since ClearOwn and AssignOwn touch nothing else.
class ScEquipmentDataRow : public EquipmentDataRow
{
public:
  ScEquipmentDataRow();
  ~ScEquipmentDataRow() override;

  void Clear(bool includeBases) override;
  ScEquipmentDataRow& operator=(const ScEquipmentDataRow& other);

  CodedStringDataType<ConversionType::Enum> ConversionType;
  WStringDataType SecondaryCaptureDeviceID;
  WStringDataType SecondaryCaptureDeviceManufacturer;
  WStringDataType SecondaryCaptureDeviceManufacturersModelName;
  // Holds several version strings, unlike the single-valued texts above, so one device can report
  // a version for more than one component.
  MultiCodedWStringDataType<unsigned> SecondaryCaptureDeviceSoftwareVersions;

private:
  void ClearOwn();
  void AssignOwn(const ScEquipmentDataRow& other);
};
} // namespace VemraDental::DataModule
