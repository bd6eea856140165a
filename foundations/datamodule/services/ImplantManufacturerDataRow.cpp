/*
 * Gives a new manufacturer row a generated UID and its row type, and empties UID and name on Clear
 * and on destruction; the base members are cleared only when Clear is asked to.
 */
#include "foundations/datamodule/services/ImplantManufacturerDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
ImplantManufacturerDataRow::ImplantManufacturerDataRow()
{
  UID.SetValue(GenerateUID(UIDKind::ImplantManufacturer, ""));
  rowType_ = DataRowTypeImplantManufacturer;
}

ImplantManufacturerDataRow::~ImplantManufacturerDataRow()
{
  velor::datamodule::ClearMembers(UID, Name);
}

void ImplantManufacturerDataRow::Clear(bool includeBases)
{
  velor::datamodule::ClearMembers(UID, Name);
  if (includeBases)
    DataRow::Clear(true);
}
} // namespace VemraDental::DataModule
