// The DICOMDIR adapter of type 3 over any bytes: Fill reads the records into rows (or fails) and
// never names a file outside the DICOMDIR's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "testing/FuzzTarget.h"

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

// One in-memory file per process, named through /proc/self/fd, so nothing is left behind.
std::string WriteInput(const uint8_t* data, size_t size)
{
  static const int fd = memfd_create("dicomdir-fuzz", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0)
    return std::string();
  for (size_t written = 0; written < size;) {
    const ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
    if (n <= 0)
      return std::string();
    written += static_cast<size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = WriteInput(data, size);
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(DataAdapterType::EtiamDir, path));
  if (path.empty() || adapter == nullptr)
    return 0;
  PatientDataSet dataSet;
  DataCollection<InstanceDataRow*> instances;
  DataFillOptions options = 0;
  int32_t unused = 0;
  adapter->Fill(&dataSet, instances, &options, unused, unused, unused, unused);
  const std::string folder = std::filesystem::path(path).parent_path().string() + "/";
  for (InstanceDataRow* instance = instances.GetFirst(); instance != nullptr;
       instance = instances.GetNext()) {
    const std::string& source = instance->SourceFile.GetValue();
    if (!instance->SourceFile.IsNull() && source.compare(0, folder.size(), folder) != 0)
      std::abort();
  }
  return 0;
}
