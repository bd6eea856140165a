// Any bytes as a file: opening either fails or gives a tree that walks, saves and closes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dcmacc/DcmAcc.h"
#include "testing/FuzzTarget.h"

namespace {

void Walk(DCT_Node* node, int depth)
{
  for (DCT_Node* child = dcAccGetFirst(node); child != nullptr; child = dcAccGetNext(child)) {
    uint8_t byte = 0;
    if (dcAccGetLength(child) == 1)
      dcAccGetValue(child, &byte);
    if (depth < 200)
      Walk(child, depth + 1);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  char path[] = "/tmp/dcmacc_fuzz_XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0)
    return 0;
  if (write(descriptor, data, size) != static_cast<ssize_t>(size)) {
    close(descriptor);
    unlink(path);
    return 0;
  }
  close(descriptor);
  if (DCT_Node* root = dcAccOpenDataSetFile(path, 1024)) {
    Walk(root, 0);
    const std::string saved = std::string(path) + ".saved";
    dcAccSaveDataSetAs(root, saved.c_str(), 4);
    std::remove(saved.c_str());
    dcAccCloseDataSet(root);
  }
  if (auto* directory = dcAccOpenDicomDir(path, 1024)) {
    dcAccDirBrowse(directory, 0, nullptr);
    dcAccCloseDicomDir(directory);
  }
  unlink(path);
  return 0;
}
