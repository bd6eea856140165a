// An archive opened once for reading: its central directory is walked once, at the open, so that
// finding and reading entries never walks it again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundations/core/ZipFile.h"

namespace velor::core {

struct ZipReaderEntry
{
  std::string name;
  ZipEntryInfo info;
  // Where the directory holds the entry, as the zip library gives it.
  uint64_t directoryOffset = 0;
  uint64_t number = 0;
};

class ZipReader
{
public:
  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens the file (UTF-8 path) and reads its directory. Fails when it is no zip file, or at the
  // first entry of the directory that cannot be read or whose name is 256 bytes or longer: what
  // follows a malformed entry cannot be trusted.
  bool Open(const std::string& path);
  // The entries in directory order.
  const std::vector<ZipReaderEntry>& Entries() const { return entries_; }
  // The first entry of that name (ASCII letters compared without case unless caseSensitive).
  const ZipReaderEntry* Find(const std::string& name, bool caseSensitive) const;
  // Reads an entry's data into buffer; false when it does not fit capacity or fails its CRC.
  // bytesRead, when given, receives the number of bytes stored.
  bool Read(const ZipReaderEntry& entry, void* buffer, uint64_t capacity,
            uint64_t* bytesRead = nullptr);

private:
  bool WalkDirectory(const std::string& path);

  struct Closer
  {
    void operator()(void* file) const;
  };
  std::unique_ptr<void, Closer> file_;
  std::vector<ZipReaderEntry> entries_;
};

} // namespace velor::core
