/*
 * Offers zip reading and stored-entry writing as one-shot calls. A read builds a local ZipReader,
 * which walks the whole directory again and closes the archive on return, so many reads from one
 * package are cheaper through a single ZipReader. A write goes through minizip's writer, whose
 * write function is replaced by one that charges a process-wide byte budget before passing the
 * data on.
 */
#include "foundations/core/ZipFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "foundations/core/FileUtils.h"
#include "foundations/core/Guarded.h"
#include "foundations/core/ZipReader.h"

namespace velor::core {

namespace {
constexpr size_t kNameBufferSize = 256;

// The write-fault seam wraps the default stdio file functions.
std::atomic<int64_t> writeBudget{-1};
// Filled by WriteFunctions, which must run before the library can call LimitedWrite.
write_file_func defaultWrite = nullptr;

// A write larger than the remaining budget stores nothing and drops the budget to 0, so later
// non-empty writes fail too. With 100 left, a write of 60 passes and leaves 40; a following write
// of 50 returns 0.
uLong ZCALLBACK LimitedWrite(voidpf opaque, voidpf stream, const void* buf, uLong size)
{
  int64_t budget = writeBudget.load();
  if (budget >= 0) {
    if (static_cast<int64_t>(size) > budget) {
      writeBudget.store(0);
      return 0;
    }
    writeBudget.store(budget - static_cast<int64_t>(size));
  }
  return defaultWrite(opaque, stream, buf, size);
}

zlib_filefunc64_def WriteFunctions()
{
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  defaultWrite = functions.zwrite_file;
  functions.zwrite_file = LimitedWrite;
  return functions;
}

bool AddStoredEntry(const std::string& zipPath, const std::string& name, const std::string& content)
{
  const std::string native = Utf8ToNativePath(zipPath);
  zlib_filefunc64_def functions = WriteFunctions();
  // Create mode would empty an existing archive, and add mode needs one to be there, so the mode
  // follows the file.
  const int mode = PathExists(zipPath) ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE;
  zipFile file = zipOpen2_64(native.c_str(), mode, nullptr, &functions);
  if (file == nullptr)
    return false;
  // A zeroed record: DOS time 0, date 0x0020, no attributes.
  zip_fileinfo info;
  std::memset(&info, 0, sizeof(info));
  // Method 0 stores the bytes unchanged; with raw mode off the library computes the CRC and sizes
  // itself.
  bool ok = zipOpenNewFileInZip3(file, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0) == ZIP_OK;
  if (ok) {
    // Written in pieces that fit the library's 32-bit length.
    size_t offset = 0;
    while (ok && offset < content.size()) {
      const size_t piece = std::min<size_t>(content.size() - offset, 1u << 30);
      ok = zipWriteInFileInZip(file, content.data() + offset, static_cast<unsigned>(piece)) ==
           ZIP_OK;
      offset += piece;
    }
    // The close call stands first so that it runs even after a failed write; "&& ok" then keeps
    // the earlier failure.
    ok = zipCloseFileInZip(file) == ZIP_OK && ok;
  }
  // Runs on failure too: zipClose writes the central directory and releases the handle, so a full
  // disk may show only here.
  ok = zipClose(file, nullptr) == ZIP_OK && ok;
  return ok;
}

} // namespace

bool ZipListEntries(const std::string& path, std::vector<std::string>& names)
{
  // Cleared before opening, so a failed open leaves an empty list, not the caller's old names.
  names.clear();
  return Guarded(false, [&] {
    ZipReader reader;
    if (!reader.Open(path))
      return false;
    for (const ZipReaderEntry& entry : reader.Entries())
      names.push_back(entry.name);
    return true;
  });
}

bool ZipEntryDetails(const std::string& path, const std::string& name, ZipEntryInfo& details,
                     bool caseSensitive)
{
  return Guarded(false, [&] {
    ZipReader reader;
    const ZipReaderEntry* entry = reader.Open(path) ? reader.Find(name, caseSensitive) : nullptr;
    if (entry == nullptr)
      return false;
    // entry points into the reader's own list, so its details are copied out before the reader
    // goes.
    details = entry->info;
    return true;
  });
}

bool ZipEntrySize(const std::string& path, const std::string& name, uint64_t& size,
                  bool caseSensitive)
{
  ZipEntryInfo info;
  if (!ZipEntryDetails(path, name, info, caseSensitive))
    return false;
  size = info.size;
  return true;
}

bool ZipReadEntry(const std::string& path, const std::string& name, void* buffer, uint64_t capacity,
                  bool caseSensitive, uint64_t* bytesRead)
{
  // Zeroed here because a failed open or lookup never reaches ZipReader::Read, which otherwise
  // sets it.
  if (bytesRead != nullptr)
    *bytesRead = 0;
  return Guarded(false, [&] {
    ZipReader reader;
    const ZipReaderEntry* entry = reader.Open(path) ? reader.Find(name, caseSensitive) : nullptr;
    return entry != nullptr && reader.Read(*entry, buffer, capacity, bytesRead);
  });
}

bool ZipAddStoredEntry(const std::string& zipPath, const std::string& name,
                       const std::string& content)
{
  // The reader takes names shorter than its 256-byte buffer; a longer one would make a package
  // that cannot be loaded again.
  if (name.size() >= kNameBufferSize)
    return false;
  return Guarded(false, [&] { return AddStoredEntry(zipPath, name, content); });
}

bool PathExists(const std::string& path)
{
  struct stat info;
  const std::string stripped = StripTrailingBackslashes(path);
  // A directory counts as existing too. A path of backslashes alone strips to nothing and answers
  // false without a stat call.
  return !stripped.empty() && ::stat(Utf8ToNativePath(stripped).c_str(), &info) == 0;
}

std::string StripTrailingBackslashes(const std::string& path)
{
  const size_t last = path.find_last_not_of('\\');
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

bool RemoveFileUtf8(const std::string& path)
{
  std::remove(Utf8ToNativePath(path).c_str());
  return true;
}

bool RenameFileUtf8(const std::string& from, const std::string& to)
{
  std::rename(Utf8ToNativePath(from).c_str(), Utf8ToNativePath(to).c_str());
  return true;
}

void ZipSetWriteLimitForTesting(int64_t limit)
{
  // The budget stays in force for later zip writes until it is set again; a limit of 0 refuses the
  // next non-empty write.
  writeBudget.store(limit);
}

} // namespace velor::core
