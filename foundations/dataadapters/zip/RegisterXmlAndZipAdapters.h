#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundations/dataadapters/framework/DataAdapter.h"

namespace velor::dataadapters {

// The registration function of the adapter factory, passed in by the module entry point that
// links the factory (this layer cannot include it).
using AdapterConstructor =
    std::unique_ptr<VemraDental::DataModule::DataAdapterModule::DataAdapter> (*)(
        const std::string& source);
using AdapterRegistrar = bool (*)(int32_t typeCode, AdapterConstructor constructor);

// Registers the XML adapters, implant library (type code 8), transfer requests (9), DICOM server
// list (10) and file repository list (11), and the zip package adapter (16); false when a
// registration fails.
bool RegisterXmlAndZipAdapters(AdapterRegistrar registrar);

} // namespace velor::dataadapters
