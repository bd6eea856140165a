#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// File operations with Windows results: each answers true or false and leaves a Windows error
// code for GetLastError. Paths are UTF-8; a drive path ("c:\x") maps below the system root.
namespace win32 {

enum ErrorCode : uint32_t
{
  ERROR_SUCCESS = 0,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_WRITE_PROTECT = 19,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_FILE_EXISTS = 80,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_DISK_FULL = 112,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_ALREADY_EXISTS = 183,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_DIRECTORY = 267,
  ERROR_GEN_FAILURE = 31,
};

enum FileAttribute : uint32_t
{
  FILE_ATTRIBUTE_READONLY = 0x1,
  FILE_ATTRIBUTE_DIRECTORY = 0x10,
  FILE_ATTRIBUTE_NORMAL = 0x80,
  INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF,
};

enum FileAccess : uint32_t
{
  GENERIC_READ = 0x80000000,
  GENERIC_WRITE = 0x40000000,
};

struct OsVersion
{
  uint32_t platformId; // 2: the NT family
  uint32_t major;
  uint32_t minor;
};

uint32_t GetLastError();
void SetLastError(uint32_t code);
// The Windows code for an errno value.
uint32_t ErrorFromErrno(int error);

// The Linux path of a UTF-8 path (drive paths mapped, "\" turned into "/").
std::string NativePath(std::string_view path);

bool DeleteFile(std::string_view path);
// With replace, an existing target is overwritten (atomically on one file system).
bool MoveFile(std::string_view from, std::string_view to, bool replace);
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
bool CreateDirectory(std::string_view path);
bool RemoveDirectory(std::string_view path);
uint32_t GetFileAttributes(std::string_view path);
// Whether the existing entry can be opened with the access (GENERIC_READ / GENERIC_WRITE).
bool CanOpenPath(std::string_view path, uint32_t access);

OsVersion GetOsVersion();

} // namespace win32
