// Small file-system functions over UTF-8 paths. Both "\" and "/" separate path components, and
// a drive path ("c:\x\y.txt") names the file below the system root, as every file function of
// this library takes it.
#pragma once

#include <cstdint>
#include <string>

namespace velor::core {

// Access rights for IsPathAccessible, with the values of the Windows access masks.
constexpr uint32_t FileAccessRead = 0x80000000u;
constexpr uint32_t FileAccessWrite = 0x40000000u;

// Deletes a file and traces the outcome, with the Windows error code on failure.
bool DeleteFile(const std::string& path);
// The platform family (2, the NT family, here); major and minor version when asked for.
int32_t GetOsVersion(int32_t* major = nullptr, int32_t* minor = nullptr);
bool RemoveFile(const std::string& path);

bool IsPathSeparator(char c);
// The length of a path's root: 2 for "C:", 3 for "C:\", 1 for "\", the end of the server name
// for "\\server\share" (std::string::npos when the path is only "\\server").
size_t GetPathRootLength(const std::string& path);
bool EndsWithPathSeparator(const std::string& path);
// Removes trailing separators but keeps a root such as "C:\" or "\".
std::string RemoveTrailingSeparators(const std::string& path);
// The path without its last component; empty for a name without separators.
std::string GetParentPath(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Whether the existing entry can be opened with the given FileAccess bits.
bool IsPathAccessible(const std::string& path, uint32_t access);
bool IsFileWritable(const std::string& path);

// The UTF-16 form of a UTF-8 path; empty when it is not valid UTF-8.
std::u16string Utf8PathToWide(const std::string& path);
// The path the file system is given for a wide path: UTF-8, a drive path mapped below the system
// root, "\" turned into "/". Empty for an empty path.
std::string WidePathToNative(const std::u16string& path);
// The native path of a UTF-8 path taken through Utf8ToWide, which keeps the bytes of a path that
// is not UTF-8 instead of refusing it (the streams and zip files open their paths that way).
std::string Utf8ToNativePath(const std::string& path);

} // namespace velor::core
