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
// file offsets of the DICOMDIR's directory record items.
struct FileLayout
{
  bool readable = false; // the walk reached the end of the data set
  bool tooDeep = false;
  // A directory record's code string the toolkit cannot read (see FileScanner.cpp).
  bool uncorrectableText = false;
  int32_t maxNesting = 0;
  bool undefinedLengths = false; // the first sequence or item was written with undefined length
  bool offsetsValid = true;      // false for a deflated data set
  std::vector<std::vector<ValueSpan>> encapsulated; // first span: the offset table item
  std::vector<int64_t> directoryRecords;            // offsets of the record items' tags
};

constexpr int32_t kMaxNesting = 128;

FileLayout ScanFile(const std::string& path);
FileLayout ScanBytes(const std::vector<uint8_t>& bytes);

} // namespace velor::dcmacc
