#pragma once

#include "foundations/adapterbase/framework/AdapterRegistrar.h"

namespace velor::dataadapters {

// Registers the XML adapters, implant library (type code 8), transfer requests (9), DICOM server
// list (10) and file repository list (11), and the zip package adapter (16); false when a
// registration fails.
bool RegisterXmlAndZipAdapters(AdapterRegistrar registrar);

} // namespace velor::dataadapters
