#pragma once

#include "foundations/adapterbase/framework/AdapterRegistrar.h"

namespace velor::dataadapters {

// Registers the xBase patient table adapter (type code 12) with the adapter factory, through the
// registration function the module entry point passes in; false when it is refused.
bool RegisterCodebaseAdapter(AdapterRegistrar registrar);

} // namespace velor::dataadapters
