#include "acquisition/framework/DataSetRows.h"

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/dataset/DataSet.h"
#include "foundations/datamodule/dataset/DataTable.h"

namespace velor::acquisition {

using namespace VemraDental::DataModule;

bool RemoveRowFromDataSet(DataRow* row)
{
  if (!row) {
    return false;
  }
  DataTable* table = row->GetTable();
  if (!table) {
    return false;
  }
  if (DataSet* dataSet = table->GetDataSet()) {
    for (DataRelation* relation : dataSet->Relations().Items()) {
      // Each removal checks the row's table itself.
      relation->RemoveParentRow(row);
      relation->RemoveChildRow(row);
    }
  }
  if (!table->RemoveRow(row)) {
    return false;
  }
  // The row is detached now; the table frees it with any other row it never took in.
  table->DeleteDetachedRows();
  return true;
}

} // namespace velor::acquisition
