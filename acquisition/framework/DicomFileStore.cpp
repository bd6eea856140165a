/*
 * Writes instances as DICOM files through the access library's file adapter, or through a test
 * store when one is set. Each public function looks at gTestStore first, so with a store set none
 * of them touches the library. An adapter is made anew for each check and each write, and nothing
 * is kept between calls.
 */
#include "acquisition/framework/DicomFileStore.h"

#include <atomic>
#include <memory>

#include "acquisition/framework/AcquisitionTestHooks.h"
#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/dicom/reading/DicomFileDataAdapter.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition {
namespace {

using VemraDental::DataModule::DataAdapterModule::CreateDataAdapter;
using VemraDental::DataModule::DataAdapterModule::DataAdapter;
namespace DataAdapterType = VemraDental::DataModule::DataAdapterModule::DataAdapterType;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFileDataAdapter;

// Atomic because the writer thread may read it while another thread sets it.
std::atomic<DicomFileStoreForTesting*> gTestStore{nullptr};

// The DICOM file adapter over the access library for a file; null when the library is missing
// or the factory makes something else.
std::unique_ptr<DataAdapter> MakeFileAdapter(const std::string& fileName)
{
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(DataAdapterType::EtiamFile, fileName));
  // The cast only tests the type; an adapter of another kind is destroyed on return.
  if (!dynamic_cast<DicomFileDataAdapter*>(adapter.get())) {
    return nullptr;
  }
  return adapter;
}

} // namespace

void SetDicomFileStoreForTesting(DicomFileStoreForTesting* store)
{
  gTestStore.store(store);
}

bool CanCreateDicomFileAdapter()
{
  if (DicomFileStoreForTesting* store = gTestStore.load()) {
    return store->CanCreate();
  }
  return MakeFileAdapter("") != nullptr;
}

bool LoadDicomFileStore()
{
  if (gTestStore.load() != nullptr) {
    return true;
  }
  return VemraDental::DataModule::DataAdapterModule::DicomCodecModule::EnsureDcmAcc32Loaded();
}

bool WriteDicomInstance(VemraDental::DataModule::InstanceDataRow* instance,
                        const std::string& fileName)
{
  if (DicomFileStoreForTesting* store = gTestStore.load()) {
    return store->Write(instance, fileName);
  }
  std::unique_ptr<DataAdapter> adapter = MakeFileAdapter(fileName);
  if (!adapter) {
    // Gives SaveImageFile a code of its own to report instead of one left by an earlier call.
    win32::SetLastError(win32::ERROR_GEN_FAILURE);
    return false;
  }
  const auto transferSyntax = VemraDental::DataModule::TransferSyntax::ExplicitVRLittleEndian;
  return adapter->WriteInstance(instance, fileName, &transferSyntax);
}

} // namespace velor::acquisition
