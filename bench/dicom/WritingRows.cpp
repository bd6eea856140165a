// Writing a CR image of about 9 MB through the file adapter over the access library (rows
// copied and completed, the library's tree built, the file saved), against DCMTK saving the same
// data set from memory with DcmFileFormat::saveFile.
#include "bench/dicom/DicomBenchRows.h"
#include "foundations/dicom/writing/tests/AcquisitionRows.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace velor::bench::dicom {

namespace {
namespace rows = velor::dicomwriting::testing;

// The rows of the image, kept for every iteration.
struct WriteInputs
{
  rows::Acquisition acquisition;
  rows::ImageDataRow* image = nullptr;
  std::string ours;
  std::string dcmtk;
  DcmFileFormat file;
};
} // namespace

void AddWritingRows(PeerTable& table, const DicomBenchInputs& inputs)
{
  auto state = std::make_shared<WriteInputs>();
  state->image = state->acquisition.AddImage(rows::SOPClass::ComputedRadiographyImageStorage, "CR");
  state->acquisition.SetPixels(*state->image, 2370, 1920, 1);
  const std::filesystem::path folder = std::filesystem::path(inputs.crFile).parent_path();
  state->ours = (folder / "written_ours.dcm").string();
  state->dcmtk = (folder / "written_dcmtk.dcm").string();
  // DCMTK gets exactly the data set we write, in memory.
  if (!rows::WriteThroughType0(state->image, state->ours) ||
      state->file.loadFile(state->ours.c_str()).bad() || state->file.loadAllDataIntoMemory().bad())
    std::abort();

  table.Add(
      "write CR file (9 MB) through type 0",
      [state] {
        if (!rows::WriteThroughType0(state->image, state->ours))
          std::abort();
      },
      [state] {
        if (state->file.saveFile(state->dcmtk.c_str(), EXS_LittleEndianExplicit).bad())
          std::abort();
      },
      "DCMTK DcmFileFormat::saveFile");
}

} // namespace velor::bench::dicom
