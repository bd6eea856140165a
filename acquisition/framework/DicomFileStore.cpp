#include "acquisition/framework/DicomFileStore.h"

#include <atomic>

#include "acquisition/framework/AcquisitionTestHooks.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition {
namespace {

std::atomic<DicomFileStoreForTesting*> gTestStore{nullptr};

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
  // The adapter over the access library joins with the adapter factory.
  return false;
}

bool WriteDicomInstance(VemraDental::DataModule::InstanceDataRow* instance,
                        const std::string& fileName)
{
  if (DicomFileStoreForTesting* store = gTestStore.load()) {
    return store->Write(instance, fileName);
  }
  win32::SetLastError(win32::ERROR_GEN_FAILURE);
  return false;
}

} // namespace velor::acquisition
