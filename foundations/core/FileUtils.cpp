/*
 * Offers file tests and removal over UTF-8 paths, and takes path strings apart without touching
 * the file system. The existence and access tests and RemoveFile first convert the path to its
 * native form and give up when that comes back empty. The string functions share one notion of a
 * root, which GetParentPath relies on to leave the root whole.
 */
#include "foundations/core/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundations/core/EncodedString.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/FileOps.h"

namespace velor::core {

// The header spells these masks as literals and IsPathAccessible passes them on unchanged, so a
// mismatch with the platform layer has to stop the build.
static_assert(FileAccessRead == win32::GENERIC_READ && FileAccessWrite == win32::GENERIC_WRITE);

namespace {
// The native form of a UTF-8 path that went through its wide form; empty when the path is not
// valid UTF-8, so every test on it fails.
std::string NativePath(const std::string& path)
{
  return WidePathToNative(Utf8PathToWide(path));
}

bool Stat(const std::string& path, struct stat& info)
{
  // stat refuses a regular file's name with a slash behind it, so trailing separators go first;
  // "a.txt/" is tested as "a.txt".
  const std::string native = NativePath(RemoveTrailingSeparators(path));
  return !native.empty() && ::stat(native.c_str(), &info) == 0;
}
} // namespace

bool DeleteFile(const std::string& path)
{
  if (win32::DeleteFile(path)) {
    VX_TRACE(TraceLog::INFORMATION)("DeleteFile %s", path.c_str());
    return true;
  }
  VX_TRACE(TraceLog::ERROR)
  ("DeleteFile %s failed with last error = %d ", path.c_str(),
   static_cast<int32_t>(win32::GetLastError()));
  return false;
}

int32_t GetOsVersion(int32_t* major, int32_t* minor)
{
  const win32::OsVersion version = win32::GetOsVersion();
  if (major != nullptr)
    *major = static_cast<int32_t>(version.major);
  if (minor != nullptr)
    *minor = static_cast<int32_t>(version.minor);
  return static_cast<int32_t>(version.platformId);
}

bool RemoveFile(const std::string& path)
{
  const std::string native = NativePath(path);
  return !native.empty() && ::unlink(native.c_str()) == 0;
}

bool IsPathSeparator(char c)
{
  return c == '\\' || c == '/';
}

size_t GetPathRootLength(const std::string& path)
{
  const size_t length = path.size();
  if (length == 0)
    return 0;
  if (!IsPathSeparator(path[0])) {
    if (length == 1 || path[1] != ':')
      return 0;
    if (length == 2)
      return 2;
    // "C:\x" has the root "C:\", while "C:x", relative to the drive's current folder, has just
    // "C:".
    return IsPathSeparator(path[2]) ? 3 : 2;
  }
  if (length == 1 || !IsPathSeparator(path[1]))
    return 1;
  if (length == 2)
    return 2;
  // Starts behind the two leading separators: "\\srv\share" gives 5, the index of the separator
  // after the server name.
  return path.find_first_of("\\/", 2);
}

bool EndsWithPathSeparator(const std::string& path)
{
  return !path.empty() && IsPathSeparator(path.back());
}

std::string RemoveTrailingSeparators(const std::string& path)
{
  std::string result = path;
  while (EndsWithPathSeparator(result)) {
    // Checked before each removal, so "C:\\" loses one separator and stops at "C:\", and a run of
    // separators shrinks to a single one.
    if (result.size() == 1 || (result.size() == 3 && result[1] == ':'))
      break;
    result.pop_back();
  }
  return result;
}

std::string GetParentPath(const std::string& path)
{
  if (path.empty())
    return std::string();
  const size_t root = GetPathRootLength(path);
  // Covers a path that is nothing but its root, and also npos from a bare "\\server", which is
  // larger than any size.
  if (root >= path.size())
    return std::string();
  // Only the part behind the root is searched, so the root's own separator survives: "C:\a\b" has
  // root 3 and rest "a\b", giving "C:\a", and "C:\a" gives "C:\".
  const std::string rest = path.substr(root);
  const size_t last = rest.find_last_of("\\/");
  const std::string kept = last == std::string::npos ? std::string() : rest.substr(0, last);
  return path.substr(0, root) + kept;
}

bool FileExists(const std::string& path)
{
  struct stat info;
  return Stat(path, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path)
{
  struct stat info;
  return Stat(path, info) && S_ISDIR(info.st_mode);
}

bool IsPathAccessible(const std::string& path, uint32_t access)
{
  const std::string native = NativePath(path);
  return !native.empty() && win32::CanOpenPath(native, access);
}

bool IsFileWritable(const std::string& path)
{
  return IsPathAccessible(path, FileAccessWrite);
}

std::u16string Utf8PathToWide(const std::string& path)
{
  return EncodedString(path, Charset::Utf8).ToWide(Charset::WideUtf16LE);
}

std::string WidePathToNative(const std::u16string& path)
{
  // An empty wide path is also what a failed UTF-8 conversion delivers; it must stay empty here,
  // because callers recognise the failure by that.
  if (path.empty())
    return std::string();
  return win32::NativePath(WideToUtf8(path));
}

std::string Utf8ToNativePath(const std::string& path)
{
  return WidePathToNative(Utf8ToWide(path));
}

} // namespace velor::core
