#pragma once

#include "foundations/adapterbase/framework/AdapterRegistrar.h"

namespace velor::dataadapters {

// Registers the SQLite store of the patient hierarchy (type code 17) with the adapter factory,
// through the registration function the module entry point passes in; false when it is refused.
bool RegisterSQLiteAdapter(AdapterRegistrar registrar);

} // namespace velor::dataadapters
