#pragma once

#include "foundations/adapterbase/framework/AdapterRegistrar.h"

namespace velor::dataadapters {

// Registers the JPEG file adapter (type code 13) and the TIFF file adapter (14) with the
// adapter factory through the registrar the module entry point passes in; false when a
// registration fails.
bool RegisterTiffAndJpegAdapters(AdapterRegistrar registrar);

} // namespace velor::dataadapters
