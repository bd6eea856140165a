// Reading an image whose Referenced Image Sequence holds many empty items (explicit VR little
// endian, an undefined-length sequence, items of length 0) through the access library, as the
// file, DICOMDIR and bridge roads read every file (the scan, the toolkit's read in steps, the
// library's tree, and closing it), against DCMTK's loadFile of the same file. The time must grow
// with the file: at most twice loadFile's at every size.
#include "bench/dicom/DicomBenchRows.h"
#include "foundations/core/ByteOrder.h"
#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velor::bench::dicom {

namespace {

namespace codec = VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
  velor::core::AppendLittle<uint16_t>(bytes, value);
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
  velor::core::AppendLittle<uint32_t>(bytes, value);
}

void PutText(std::vector<uint8_t>& bytes, uint16_t group, uint16_t element, const char* vr,
             std::string text)
{
  if (text.size() % 2 != 0)
    text.push_back(vr[0] == 'U' && vr[1] == 'I' ? '\0' : ' ');
  Put16(bytes, group);
  Put16(bytes, element);
  bytes.insert(bytes.end(), {static_cast<uint8_t>(vr[0]), static_cast<uint8_t>(vr[1])});
  Put16(bytes, static_cast<uint16_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

void WriteManyItems(const std::string& path, size_t count)
{
  std::vector<uint8_t> meta;
  PutText(meta, 0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");
  std::vector<uint8_t> bytes(128, 0);
  bytes.insert(bytes.end(), {'D', 'I', 'C', 'M'});
  Put16(bytes, 0x0002);
  Put16(bytes, 0x0000);
  bytes.insert(bytes.end(), {'U', 'L'});
  Put16(bytes, 4);
  Put32(bytes, static_cast<uint32_t>(meta.size()));
  bytes.insert(bytes.end(), meta.begin(), meta.end());
  PutText(bytes, 0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.1.3");
  PutText(bytes, 0x0008, 0x0018, "UI", "1.2.3.4.5.6.7.8.9");
  PutText(bytes, 0x0008, 0x0060, "CS", "IO");
  Put16(bytes, 0x0008);
  Put16(bytes, 0x1140);
  bytes.insert(bytes.end(), {'S', 'Q', 0, 0});
  Put32(bytes, 0xFFFFFFFFu);
  for (size_t i = 0; i < count; ++i) {
    Put16(bytes, 0xFFFE);
    Put16(bytes, 0xE000);
    Put32(bytes, 0);
  }
  Put16(bytes, 0xFFFE);
  Put16(bytes, 0xE0DD);
  Put32(bytes, 0);
  PutText(bytes, 0x0010, 0x0010, "PN", "DOE^JANE");
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file)
    std::abort();
}

void ReadThroughLibrary(const std::string& path)
{
  DCT_Node* root = codec::DcmAcc32::dcAccOpenDataSetFile(path.c_str(), 1024);
  if (root == nullptr)
    std::abort();
  codec::DcmAcc32::dcAccCloseDataSet(root);
}

void LoadFile(const std::string& path)
{
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad())
    std::abort();
}

} // namespace

void AddManyItemsRows(PeerTable& table, const DicomBenchInputs& inputs)
{
  if (!codec::EnsureDcmAcc32Loaded())
    std::abort();
  const std::filesystem::path folder = std::filesystem::path(inputs.crFile).parent_path();
  for (const size_t count : {size_t{10000}, size_t{100000}, size_t{1000000}}) {
    const std::string path = (folder / ("items_" + std::to_string(count) + ".dcm")).string();
    WriteManyItems(path, count);
    table.Add(
        "read " + std::to_string(count) + " empty items through the access library",
        [path] { ReadThroughLibrary(path); }, [path] { LoadFile(path); }, "DCMTK loadFile");
  }
}

} // namespace velor::bench::dicom
