// Zip file functions over UTF-8 paths (a drive path names the file below the system root); each
// call opens and closes the zip file itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velor::core {

// Entry names in the order of the zip directory; every name must be shorter than 256 bytes.
bool ZipListEntries(const std::string& path, std::vector<std::string>& names);
// The uncompressed size of an entry. Names compare case-insensitively unless caseSensitive.
bool ZipEntrySize(const std::string& path, const std::string& name, uint64_t& size,
                  bool caseSensitive = false);
// Reads an entry's data into buffer; false when it does not fit capacity or fails its CRC.
// bytesRead, when given, receives the number of bytes stored.
bool ZipReadEntry(const std::string& path, const std::string& name, void* buffer, uint64_t capacity,
                  bool caseSensitive = false, uint64_t* bytesRead = nullptr);
// Adds one stored entry (DOS date 0x0020, time 0, no extra fields), creating the file when it
// does not exist. Names of 256 bytes or more are refused, as the reader cannot take them.
bool ZipAddStoredEntry(const std::string& zipPath, const std::string& name,
                       const std::string& content);

// What the package reader needs to know before it allocates an entry.
struct ZipEntryInfo
{
  uint64_t size = 0;
  uint64_t compressedSize = 0;
  int32_t method = 0;
};
bool ZipEntryDetails(const std::string& path, const std::string& name, ZipEntryInfo& info,
                     bool caseSensitive);

bool PathExists(const std::string& path);
// Removes trailing "\" only.
std::string StripTrailingBackslashes(const std::string& path);
bool RemoveFileUtf8(const std::string& path);
bool RenameFileUtf8(const std::string& from, const std::string& to);

// Test seam: after limit more bytes, every write to a zip file fails (as on a full disk);
// a negative limit turns the fault off.
void ZipSetWriteLimitForTesting(int64_t limit);

} // namespace velor::core
