// Part-10 parser: the file check, the whole parse into a tree, a walk of the tree, and the
// element reader in fragment mode over the same bytes (as the pixel reader runs it).
#include <cstddef>
#include <cstdint>

#include "foundations/core/FileInputDataStream.h"
#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetElement.h"
#include "foundations/dicom/dataset/DicomDataSetFillCallback.h"
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"
#include "foundations/dicom/parser/DicomFileDataStream.h"
#include "foundations/dicom/parser/IsDicomFile.h"
#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"
#include "testing/FuzzTarget.h"

#include <vector>

namespace codec = VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

namespace {

// Visits every element of the tree with a list of open data sets instead of recursion, so deep
// nesting costs heap and not call stack. First and Next take no position, so the place is kept in
// the set itself; items are only queued here and walked after their parent is done. The count
// includes sequences but not their items.
size_t Walk(codec::DicomDataSet& root)
{
  size_t visited = 0;
  std::vector<codec::DicomDataSet*> open = {&root};
  while (!open.empty()) {
    codec::DicomDataSet* set = open.back();
    open.pop_back();
    for (codec::DicomDataSetElement* e = set->First(); e != nullptr; e = set->Next()) {
      ++visited;
      if (auto* sequence = dynamic_cast<codec::DicomDataSetSequenceElement*>(e))
        for (codec::DicomDataSet* item = sequence->FirstItem(); item != nullptr;
             item = sequence->NextItem())
          open.push_back(item);
    }
  }
  return visited;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = WriteFuzzInput(data, size);
  if (path.empty())
    return 0;
  // The answer is ignored on purpose of coverage: the parse below runs on files the check turns
  // down too.
  codec::IsDicomFile(path, true);
  {
    codec::DicomFileDataStream stream(path, true);
    codec::DicomDataSet root;
    codec::DicomDataSetFillCallback fill(&root);
    if (stream.Open())
      stream.Read(&fill, codec::DicomTransferModeImplicitLittle);
    // Runs even when opening or reading failed, so trees left half built are walked as well.
    Walk(root);
  }
  VemraDental::DataModule::FileInputDataStream file(path);
  if (file.Open()) {
    // The reader works on the file through a pointer, so file is declared outside and outlives it.
    codec::DicomFileDataStream reader(&file, codec::DicomTransferModeExplicitLittle, true);
    codec::DicomDataSetElement record;
    // Stops at the first answer other than ElementRead; a reader that kept giving it without
    // advancing would hang here.
    while (reader.ReadElement(false, record) == codec::DicomDataStream::ElementRead) {
    }
  }
  return 0;
}
