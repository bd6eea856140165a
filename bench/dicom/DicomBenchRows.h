#pragma once

// The rows of the DICOM benchmark. Each group of rows is one function in its own source file
// that registers its rows with the table; add a group by writing such a file and adding its
// function to DICOM_BENCH_ROW_GROUPS.

#include "bench/PeerTiming.h"

#include <string>

namespace velor::bench::dicom {

// Inputs shared by every row, made once before the rows are registered.
struct DicomBenchInputs
{
  // A computed-radiography image file of about 9 MB, explicit VR little endian.
  std::string crFile;
  size_t crFileSize = 0;
};

#define DICOM_BENCH_ROW_GROUPS(X) X(AddReadingRows) X(AddFillRows) X(AddWritingRows) X(AddTextRows)

#define DICOM_BENCH_DECLARE_GROUP(function)                                                        \
  void function(PeerTable& table, const DicomBenchInputs& inputs);
DICOM_BENCH_ROW_GROUPS(DICOM_BENCH_DECLARE_GROUP)
#undef DICOM_BENCH_DECLARE_GROUP

// The rows of sequences with many items, in a table of their own with fewer pairs: a million
// items take DCMTK seconds to read.
void AddManyItemsRows(PeerTable& table, const DicomBenchInputs& inputs);

// Writes the CR image file of the inputs.
void MakeCrFile(const std::string& path);

} // namespace velor::bench::dicom
