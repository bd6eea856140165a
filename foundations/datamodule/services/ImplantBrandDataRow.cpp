/*
 * Gives a new brand row a generated UID and its row type, and empties its value members on Clear
 * and on destruction.
 */
#include "foundations/datamodule/services/ImplantBrandDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
ImplantBrandDataRow::ImplantBrandDataRow()
{
  UID.SetValue(GenerateUID(UIDKind::ImplantBrand, ""));
  rowType_ = DataRowTypeImplantBrand;
}

ImplantBrandDataRow::~ImplantBrandDataRow()
{
  velor::datamodule::ClearMembers(UID, Name, Model, Red, Green, Blue);
}

void ImplantBrandDataRow::Clear(bool includeBases)
{
  // The generated UID is cleared too, and no new one is made here.
  velor::datamodule::ClearMembers(UID, Name, Model, Red, Green, Blue);
  if (includeBases)
    DataRow::Clear(true);
}
} // namespace VemraDental::DataModule
