// The one place where a data adapter is made from its type code. The table of codes is fixed
// (0, 2, 3, 8 to 14, 16, 17); the DICOM file adapters are built in, and the adapters of the layers
// above (XML, zip, SQLite, xBase, TIFF, JPEG) are installed into their codes by the entry point of
// each module that links them, since this layer cannot include them.
#pragma once

#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule {
inline namespace VELOR_DICOM_FORM {

// Makes the adapter of one type code from its source text (file path, folder or connection text);
// null when it cannot be made.
using DataAdapterConstructor = std::unique_ptr<DataAdapter> (*)(const std::string& source);

// Registers (or replaces) the constructor of a type code of the table; false for a null
// constructor or a code outside the table, which never makes an adapter. Built-in codes may be
// replaced too, which tests use to stand in for a back end.
bool RegisterDataAdapterType(int32_t typeCode, DataAdapterConstructor constructor);
// Removes a registration; built-in codes return to their built-in constructor.
void UnregisterDataAdapterType(int32_t typeCode);

// A new adapter of the type code, or null: for an unknown code, when construction fails or when
// the adapter is not initialized (it is deleted then). The code is stored in the adapter. The
// caller owns the result and deletes it through the adapter's virtual destructor.
DataAdapter* CreateDataAdapter(int32_t typeCode, const std::string& source);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule
