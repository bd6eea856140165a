// DICOM reading (and, as rows are added, writing) against DCMTK called in-process, interleaved
// in one run. See DicomBenchRows.h for how rows are added.

#include "bench/dicom/DicomBenchRows.h"

#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  // The peer rows read the hand-built CR file, whose meta group has no group length: DCMTK would
  // warn about it on every read. Its errors are still shown.
  OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velor-bench-dicom-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  velor::bench::dicom::DicomBenchInputs inputs;
  inputs.crFile = (folder / "cr.dcm").string();
  velor::bench::dicom::MakeCrFile(inputs.crFile);
  inputs.crFileSize = std::filesystem::file_size(inputs.crFile);

  velor::bench::PeerTable table(31);
#define DICOM_BENCH_CALL_GROUP(function) velor::bench::dicom::function(table, inputs);
  DICOM_BENCH_ROW_GROUPS(DICOM_BENCH_CALL_GROUP)
#undef DICOM_BENCH_CALL_GROUP
  velor::bench::PeerTable manyItems(3);
  velor::bench::dicom::AddManyItemsRows(manyItems, inputs);
  benchmark::RunSpecifiedBenchmarks();
  table.Print("DICOM against DCMTK's library API (ratio above 1: ours faster)");
  manyItems.Print("Sequences of many items, against DCMTK's loadFile (ratio above 1: ours faster)");
  // VELOR_BENCH_KEEP_FILES set: the files written are left for comparing (cmp) across builds.
  if (std::getenv("VELOR_BENCH_KEEP_FILES") != nullptr) {
    std::printf("files kept in %s\n", folder.c_str());
    return 0;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
