/*
 * Gives a new model row a generated UID, its row type and a false System flag, and empties its
 * value members on Clear and on destruction.
 */
#include "foundations/datamodule/services/ImplantModelDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
ImplantModelDataRow::ImplantModelDataRow()
{
  System.SetValue(false);
  UID.SetValue(GenerateUID(UIDKind::ImplantModel, ""));
  rowType_ = DataRowTypeImplantModel;
}

ImplantModelDataRow::~ImplantModelDataRow()
{
  // Named with its class because virtual dispatch stops here during destruction; false leaves the
  // base part to the base destructor.
  ImplantModelDataRow::Clear(false);
}

void ImplantModelDataRow::Clear(bool includeBases)
{
  velor::datamodule::ClearMembers(UID, Name, Dimensions.UpperDiameter, Dimensions.LowerDiameter,
                                  Dimensions.Length, Dimensions.Red, Dimensions.Green,
                                  Dimensions.Blue, Model, ScaleX, ScaleY, ScaleZ, Version, System);
  if (includeBases)
    DataRow::Clear(true);
}
} // namespace VemraDental::DataModule
