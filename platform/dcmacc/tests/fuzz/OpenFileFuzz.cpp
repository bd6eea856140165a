// Any bytes as a file: opening either fails or gives a tree that walks, saves and closes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dcmacc/DcmAcc.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

namespace {

// Depth first: a child's value is read before its own children are visited.
void Walk(DCT_Node* node, int depth)
{
  for (DCT_Node* child = dcAccGetFirst(node); child != nullptr; child = dcAccGetNext(child)) {
    uint8_t byte = 0;
    // The buffer is a single byte, so a value of any other length is skipped rather than written
    // past it.
    if (dcAccGetLength(child) == 1)
      dcAccGetValue(child, &byte);
    // Bounds the recursion: the root's call has depth 0, and the call at depth 200 still reads its
    // children but goes no deeper.
    if (depth < 200)
      Walk(child, depth + 1);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string input = velor::testing::FuzzMemoryInput(data, size);
  if (input.empty())
    return 0;
  const char* path = input.c_str();
  if (DCT_Node* root = dcAccOpenDataSetFile(path, 1024)) {
    Walk(root, 0);
    const std::string saved = (velor::testing::FuzzScratchFolder("dcmacc") / "saved.dcm").string();
    dcAccSaveDataSetAs(root, saved.c_str(), 4);
    std::remove(saved.c_str());
    dcAccCloseDataSet(root);
  }
  // Tried whether or not the first open gave a tree, so the same bytes also go through the
  // directory calls.
  if (auto* directory = dcAccOpenDicomDir(path, 1024)) {
    dcAccDirBrowse(directory, 0, nullptr);
    dcAccCloseDicomDir(directory);
  }
  return 0;
}
