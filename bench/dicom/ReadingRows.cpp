// Reading a CR file: our parser's element walk into the parsed data set plus the Pixel Data
// read from the open stream, against DCMTK's loadFile and getPartialValue; a plain memcpy of
// the file's size is the reference for the goal (at most three times it).
#include "bench/dicom/DicomBenchRows.h"
#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetFillCallback.h"
#include "foundations/dicom/parser/DicomFileDataStream.h"
#include "foundations/dicomwire/wire/DicomTag.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace velor::bench::dicom {

namespace {

namespace codec = VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

// Walks every element, then reads the whole Pixel Data value as the pixel reader reads a frame.
size_t ReadOurs(const std::string& path)
{
  codec::DicomFileDataStream stream(path, true);
  codec::DicomDataSet root;
  codec::DicomDataSetFillCallback fill(&root);
  if (!stream.Open() || !stream.Read(&fill, codec::DicomTransferModeImplicitLittle))
    std::abort();
  size_t elements = 0;
  for (codec::DicomDataSetElement* e = root.First(); e != nullptr; e = root.Next())
    ++elements;
  const codec::DicomDataSetElement* pixels = root.FindElement(velor::dicom::tags::PixelData.Key());
  if (pixels == nullptr)
    std::abort();
  auto frame = std::make_unique_for_overwrite<uint8_t[]>(pixels->length);
  if (!stream.Seek(pixels->valuePosition) ||
      !stream.ReadBytes(frame.get(), static_cast<int32_t>(pixels->length)))
    std::abort();
  benchmark::DoNotOptimize(frame[pixels->length / 2]);
  return elements;
}

size_t ReadDcmtk(const std::string& path)
{
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad())
    std::abort();
  DcmElement* pixels = nullptr;
  if (file.getDataset()->findAndGetElement(DCM_PixelData, pixels).bad() || pixels == nullptr)
    std::abort();
  const Uint32 length = pixels->getLength();
  auto frame = std::make_unique_for_overwrite<uint8_t[]>(length);
  if (pixels->getPartialValue(frame.get(), 0, length).bad())
    std::abort();
  benchmark::DoNotOptimize(frame[length / 2]);
  return file.getDataset()->card();
}

} // namespace

void AddReadingRows(PeerTable& table, const DicomBenchInputs& inputs)
{
  const std::string path = inputs.crFile;
  table.Add(
      "read CR file: walk + Pixel Data", [path] { ReadOurs(path); }, [path] { ReadDcmtk(path); },
      "DCMTK loadFile + getPartialValue");

  auto source = std::make_shared<std::vector<uint8_t>>(inputs.crFileSize, 1);
  auto target = std::make_shared<std::vector<uint8_t>>(inputs.crFileSize, 0);
  table.Add(
      "memcpy of the file's size (reference)",
      [source, target] {
        std::memcpy(target->data(), source->data(), source->size());
        benchmark::DoNotOptimize(target->data());
      },
      {}, "reference: the goal is at most 3x this");
}

} // namespace velor::bench::dicom
