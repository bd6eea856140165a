#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velor::dcmacc {

// Where a value starts in the file and how long it is.
struct ValueSpan
{
  int64_t offset = 0;
  uint32_t length = 0;
};

// What a walk over a file's element headers finds before the toolkit parses it: how deeply
// sequences nest (the toolkit's parser recurses once per level and must not see files nested
// past kMaxNesting), the items of every encapsulated pixel data element in file order, and the
// file offsets of the DICOMDIR's directory record items. The walk reads the file as the toolkit
// will: where it ends the meta group and which encoding it reads each part in come from the
// toolkit's own rules (FileScanner.cpp), never from a guess of our own.
struct FileLayout
{
  bool readable = false; // the walk reached the end of the data set
  bool tooDeep = false;
  bool uninflatable = false; // a deflated data set that does not inflate within the bound
  // A directory record's code string the toolkit cannot read (see FileScanner.cpp).
  bool uncorrectableText = false;
  int32_t maxNesting = 0;
  bool undefinedLengths = false; // the first sequence or item was written with undefined length
  bool offsetsValid = true;      // false for a deflated data set
  // Where the toolkit starts the data set and in which encoding it reads it (see FileScanner.cpp).
  int64_t dataSetStart = 0;
  bool explicitVr = true;
  bool bigEndian = false;
  std::vector<std::vector<ValueSpan>> encapsulated; // first span: the offset table item
  std::vector<int64_t> directoryRecords;            // offsets of the record items' tags
  // Where a read in steps may pause: after the header of every item the toolkit can go on from
  // (see ReadFileInSteps). Empty for a deflated data set.
  std::vector<int64_t> stepEnds;
};

constexpr int32_t kMaxNesting = 128;

// The file's bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

FileLayout ScanBytes(const std::vector<uint8_t>& bytes);

// Why the toolkit cannot read the file without harm, or null when it can. The library refuses
// such a file, and leaves it out of a DICOMDIR it writes.
const char* HarmToToolkit(const FileLayout& layout);

} // namespace velor::dcmacc
