/*
 * Turns a type code and a source text into a ready adapter through a process-wide table of
 * constructor functions. The table starts with the built-in constructors; registration adds or
 * replaces entries, but only for a fixed list of codes. Creation looks the constructor up under
 * the table's mutex, runs it after the lock is released, and hands the adapter over only once it
 * reports itself initialized. Other modules must therefore register their constructors before the
 * first creation of their codes.
 */
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include "foundations/dicom/access/EtiamFileDataAdapter.h"
#include "foundations/dicom/dicomdir/EtiamDirDataAdapter.h"
#include "foundations/dicom/reading/SolvexFileDataAdapter.h"

#include <map>
#include <mutex>

namespace VemraDental::DataModule::DataAdapterModule {
inline namespace VELOR_DICOM_FORM {
namespace {

// Gives std::make_unique the exact signature the table stores; the derived pointer converts to the
// base on return.
std::unique_ptr<DataAdapter> MakeSolvexFileDataAdapter(const std::string& source)
{
  return std::make_unique<DicomCodecModule::SolvexFileDataAdapter>(source);
}

struct BuiltInAdapter
{
  int32_t typeCode;
  DataAdapterConstructor constructor;
};

// The adapters of this layer, by type code.
constexpr BuiltInAdapter kBuiltInAdapters[] = {
    {DataAdapterType::EtiamFile, &DicomCodecModule::NewEtiamFileDataAdapter},
    {DataAdapterType::SolvexFile, &MakeSolvexFileDataAdapter},
    {DataAdapterType::EtiamDir, &DicomCodecModule::NewEtiamDirDataAdapter},
};

// Every code that makes an adapter; any other code makes none, whatever is registered.
constexpr int32_t kTableCodes[] = {
    DataAdapterType::EtiamFile,
    DataAdapterType::SolvexFile,
    DataAdapterType::EtiamDir,
    DataAdapterType::ImplantXml,
    DataAdapterType::TransferSimpleXml,
    DataAdapterType::DicomServerXml,
    DataAdapterType::FileRepositoryXml,
    DataAdapterType::SolvexCodebase,
    DataAdapterType::Jpeg,
    DataAdapterType::Tiff,
    DataAdapterType::Zip,
    DataAdapterType::SQLite,
};

bool InTable(int32_t typeCode)
{
  for (const int32_t code : kTableCodes)
    if (code == typeCode)
      return true;
  return false;
}

// The mutex guards the map alone; the two constant arrays are read without it.
class AdapterTable
{
public:
  AdapterTable()
  {
    for (const BuiltInAdapter& entry : kBuiltInAdapters)
      if (entry.constructor != nullptr)
        constructors_[entry.typeCode] = entry.constructor;
  }

  bool Register(int32_t typeCode, DataAdapterConstructor constructor)
  {
    if (constructor == nullptr || !InTable(typeCode))
      return false;
    std::lock_guard<std::mutex> lock(mutex_);
    constructors_[typeCode] = constructor;
    return true;
  }

  // Erasing and restoring happen under one lock, so no other thread finds a built-in code without
  // its constructor. SolvexFile gets its own constructor back, while Zip is left with none.
  void Unregister(int32_t typeCode)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    constructors_.erase(typeCode);
    for (const BuiltInAdapter& entry : kBuiltInAdapters)
      if (entry.typeCode == typeCode && entry.constructor != nullptr)
        constructors_[typeCode] = entry.constructor;
  }

  DataAdapterConstructor Find(int32_t typeCode)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Uses find because operator[] would insert a null entry for an unknown code.
    const auto found = constructors_.find(typeCode);
    return found == constructors_.end() ? nullptr : found->second;
  }

private:
  std::mutex mutex_;
  std::map<int32_t, DataAdapterConstructor> constructors_;
};

// Built on first use, so a registration made during static initialization already finds a complete
// table.
AdapterTable& Table()
{
  static AdapterTable table;
  return table;
}

} // namespace

bool RegisterDataAdapterType(int32_t typeCode, DataAdapterConstructor constructor)
{
  return Table().Register(typeCode, constructor);
}

void UnregisterDataAdapterType(int32_t typeCode)
{
  Table().Unregister(typeCode);
}

DataAdapter* CreateDataAdapter(int32_t typeCode, const std::string& source)
{
  const DataAdapterConstructor constructor = Table().Find(typeCode);
  if (constructor == nullptr)
    return nullptr;
  // A constructor that throws (no memory for a large index, a library call that fails) is a
  // construction that failed: the caller only ever sees null.
  std::unique_ptr<DataAdapter> adapter;
  try {
    adapter = constructor(source);
    // Checked inside the try block because IsInitialized may throw too; on each failing way out
    // the unique_ptr deletes the adapter.
    if (!adapter || !adapter->IsInitialized())
      return nullptr;
  } catch (...) {
    return nullptr;
  }
  adapter->SetType(typeCode);
  return adapter.release();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule
