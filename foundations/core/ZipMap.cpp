#include "foundations/core/ZipMap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "foundations/core/FileUtils.h"
#include "foundations/core/Guarded.h"
#include "foundations/core/ZipFile.h"
#include "foundations/core/ZipReader.h"
#include "foundations/core/ZipSaveCallbackHandler.h"

using namespace velor::core;

namespace {
// Deflate cannot expand data by more than this factor.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool FileSize(const std::string& path, uint64_t& size)
{
  struct stat info;
  if (::stat(Utf8ToNativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

// Removes a file; a file that is not there counts as removed.
bool RemoveIfPresent(const std::string& path)
{
  return ::unlink(Utf8ToNativePath(path).c_str()) == 0 || errno == ENOENT;
}

bool Rename(const std::string& from, const std::string& to)
{
  return ::rename(Utf8ToNativePath(from).c_str(), Utf8ToNativePath(to).c_str()) == 0;
}

bool SyncFile(const std::string& path)
{
  const int fd = ::open(Utf8ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool ReadEntry(ZipReader& reader, const ZipReaderEntry& entry, uint64_t archiveSize,
               std::string& content)
{
  const ZipEntryInfo& info = entry.info;
  // The sizes come from the file: never allocate more than the archive can hold.
  if (info.compressedSize > archiveSize)
    return false;
  const uint64_t limit = info.method == 0 ? archiveSize : info.compressedSize * kMaxDeflateRatio;
  if (info.size > limit || info.size > content.max_size())
    return false;
  content.assign(static_cast<size_t>(info.size), '\0');
  uint64_t bytesRead = 0;
  return reader.Read(entry, content.data(), info.size, &bytesRead) && bytesRead == info.size;
}
bool LoadEntries(ZipMap& map, const std::string& path)
{
  uint64_t archiveSize = 0;
  ZipReader reader;
  // One open and one walk of the directory for the whole package: each entry is read from the
  // place the walk found it, so entries differing only in case keep their own contents.
  if (!FileSize(path, archiveSize) || !reader.Open(path))
    return false;
  for (const ZipReaderEntry& entry : reader.Entries()) {
    std::string content;
    if (!ReadEntry(reader, entry, archiveSize, content))
      return false;
    map.Add(entry.name, content);
  }
  return true;
}
} // namespace

bool ZipMap::Load(const std::string& path)
{
  Clear();
  // Sizes come from the file: a refused allocation fails the load.
  return velor::core::Guarded(false, [&] { return LoadEntries(*this, path); });
}

bool ZipMap::Save(const std::string& path)
{
  const std::string old = path + ".old";
  const std::string fresh = path + ".new";
  // The new package is complete and on disk before the previous one is touched.
  if (!RemoveIfPresent(fresh))
    return false;
  ZipSaveCallbackHandler handler(fresh);
  if (!ForEach(handler) || (PathExists(fresh) && !SyncFile(fresh))) {
    RemoveIfPresent(fresh);
    return false;
  }
  const bool hadPrevious = PathExists(path);
  if (hadPrevious && (!RemoveIfPresent(old) || !Rename(path, old))) {
    RemoveIfPresent(fresh);
    return false;
  }
  if (!hadPrevious)
    RemoveIfPresent(old);
  // An empty package writes no file: the previous one is then only the ".old" copy.
  if (!PathExists(fresh))
    return true;
  if (!Rename(fresh, path)) {
    if (hadPrevious)
      Rename(old, path);
    RemoveIfPresent(fresh);
    return false;
  }
  return true;
}
