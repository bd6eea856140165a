/*
 * Sorts row types into wider kinds and settles a row's state when its changes are accepted. A row
 * finds its data set through its table, and the base Clear, which the destructor also runs, drops
 * the attached object.
 */
#include "foundations/datamodule/dataset/DataRow.h"

#include "foundations/datamodule/dataset/DataTable.h"

namespace VemraDental::DataModule {
int32_t DataRowKindGroup(int32_t rowType)
{
  // Indexed by the DataRowType value, so the entries must follow the order of that enum.
  // DataRowTypeDxImage is 15, and entry 15 is DataRowKindImage. A type inserted in the enum
  // without an entry here would give the types after it the wrong kinds.
  static const int32_t kKinds[] = {DataRowKindNone,
                                   DataRowKindPatient,
                                   DataRowKindStudy,
                                   DataRowKindSeries,
                                   DataRowKindSeries,
                                   DataRowKindSeries,
                                   DataRowKindSeries,
                                   DataRowKindSeries,
                                   DataRowKindSeries,
                                   DataRowKindSeries,
                                   DataRowKindEquipment,
                                   DataRowKindEquipment,
                                   DataRowKindEquipment,
                                   DataRowKindInstance,
                                   DataRowKindImage,
                                   DataRowKindImage,
                                   DataRowKindImage,
                                   DataRowKindImage,
                                   DataRowKindImage,
                                   DataRowKindImage,
                                   DataRowKindImage,
                                   DataRowKindImage,
                                   DataRowKindPresentationState,
                                   DataRowKindPresentationState,
                                   DataRowKindDestination,
                                   DataRowKindDestination,
                                   DataRowKindTransfer,
                                   DataRowKindReport,
                                   DataRowKindReport,
                                   DataRowKindImplantBrand,
                                   DataRowKindImplantManufacturer,
                                   DataRowKindImplantModel};
  // The argument is a plain integer, so both ends are checked: -1 and 32 give DataRowKindNone. The
  // upper bound names the last type and has to move when another is added after it.
  if (rowType < 0 || rowType > DataRowTypeImplantModel)
    return DataRowKindNone;
  return kKinds[rowType];
}

DataRow::~DataRow()
{
  // The derived parts are already destroyed at this point, so only the base version of Clear can
  // run.
  DataRow::Clear(true);
}

void DataRow::Clear(bool /*includeBases*/)
{
  attached_.reset();
}

DataSet* DataRow::GetDataSet() const
{
  // Null until the row is in a table that itself belongs to a data set.
  return table_ ? table_->GetDataSet() : nullptr;
}

// Added and modified rows become unchanged, and deleted rows become detached. A detached row is
// accepted as it is, while fresh and new rows keep their state and give false.
bool DataRow::AcceptChanges()
{
  switch (rowState_) {
  case DataRowStateAdded:
  case DataRowStateModified:
    rowState_ = DataRowStateUnchanged;
    return true;
  case DataRowStateDetached:
    return true;
  case DataRowStateDeleted:
    rowState_ = DataRowStateDetached;
    return true;
  default:
    return false;
  }
}
} // namespace VemraDental::DataModule
