/*
 * Passes the registrar a single entry, the SQLite type code with the function that constructs the
 * adapter, and returns the answer of RegisterAdapters.
 */
#include "foundations/dataadapters/sqlite/RegisterSQLiteAdapter.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/dataadapters/sqlite/SQLiteDataAdapter.h"

namespace velor::dataadapters {

bool RegisterSQLiteAdapter(AdapterRegistrar registrar)
{
  using namespace VemraDental::DataModule::DataAdapterModule;
  return RegisterAdapters(
      registrar, {{DataAdapterType::SQLite, &MakeAdapter<SQLiteModule::SQLiteDataAdapter>}});
}

} // namespace velor::dataadapters
