/*
 * Carries out Windows-style file calls through POSIX and std::filesystem calls and reports their
 * outcome as Windows error codes. A path first goes through NativePath; the result of the system
 * call then goes to Succeed or FailWithErrno, which set the calling thread's last error and supply
 * the answer to return. A success overwrites an earlier error with ERROR_SUCCESS, so a caller has
 * to read GetLastError before its next file call on the same thread.
 */
#include "platform/win32/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/win32/SystemRoot.h"

namespace win32 {

namespace {

thread_local uint32_t tLastError = ERROR_SUCCESS;

// Has to run straight after the failed call, since a library call in between may change errno.
bool FailWithErrno()
{
  tLastError = ErrorFromErrno(errno);
  return false;
}

bool Succeed()
{
  tLastError = ERROR_SUCCESS;
  return true;
}

} // namespace

uint32_t GetLastError()
{
  return tLastError;
}

void SetLastError(uint32_t code)
{
  tLastError = code;
}

uint32_t ErrorFromErrno(int error)
{
  switch (error) {
  case 0:
    return ERROR_SUCCESS;
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case EACCES:
  case EPERM:
  case EISDIR:
    return ERROR_ACCESS_DENIED;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EROFS:
    return ERROR_WRITE_PROTECT;
  case ETXTBSY:
  case EBUSY:
    return ERROR_SHARING_VIOLATION;
  case EEXIST:
    return ERROR_ALREADY_EXISTS;
  case EINVAL:
    return ERROR_INVALID_PARAMETER;
  case ENOSPC:
    return ERROR_DISK_FULL;
  case ENOTEMPTY:
    return ERROR_DIR_NOT_EMPTY;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  default:
    return ERROR_GEN_FAILURE;
  }
}

std::string NativePath(std::string_view path)
{
  return MapWindowsPath(path).string();
}

bool DeleteFile(std::string_view path)
{
  const std::string native = NativePath(path);
  struct stat info
  {
  };
  // lstat does not follow links, so a symbolic link to a folder passes this check and unlink
  // removes the link itself. A missing file also passes, and unlink's ENOENT then gives
  // ERROR_FILE_NOT_FOUND.
  if (::lstat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    tLastError = ERROR_ACCESS_DENIED;
    return false;
  }
  return ::unlink(native.c_str()) == 0 ? Succeed() : FailWithErrno();
}

bool MoveFile(std::string_view from, std::string_view to, bool replace)
{
  const std::string source = NativePath(from);
  const std::string target = NativePath(to);
  struct stat info
  {
  };
  // rename replaces an existing file without asking, so the target has to be looked for first.
  // With lstat even a link that points nowhere counts as existing.
  if (!replace && ::lstat(target.c_str(), &info) == 0) {
    tLastError = ERROR_ALREADY_EXISTS;
    return false;
  }
  if (::rename(source.c_str(), target.c_str()) == 0)
    return Succeed();
  if (errno != EXDEV)
    return FailWithErrno();
  // Across file systems: copy, then remove the source.
  std::error_code ec;
  const auto options = replace ? std::filesystem::copy_options::overwrite_existing
                               : std::filesystem::copy_options::none;
  // copy_file takes regular files only, so moving a folder across file systems fails here. The
  // source is removed only after a complete copy.
  if (!std::filesystem::copy_file(source, target, options, ec)) {
    tLastError = ErrorFromErrno(ec.value());
    return false;
  }
  return ::unlink(source.c_str()) == 0 ? Succeed() : FailWithErrno();
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists)
{
  std::error_code ec;
  const auto options = failIfExists ? std::filesystem::copy_options::none
                                    : std::filesystem::copy_options::overwrite_existing;
  if (!std::filesystem::copy_file(NativePath(from), NativePath(to), options, ec)) {
    tLastError = ec ? ErrorFromErrno(ec.value()) : ERROR_FILE_EXISTS;
    // ErrorFromErrno turns EEXIST into ERROR_ALREADY_EXISTS (183); a copy answers
    // ERROR_FILE_EXISTS (80) instead.
    if (ec == std::errc::file_exists)
      tLastError = ERROR_FILE_EXISTS;
    return false;
  }
  return Succeed();
}

bool CreateDirectory(std::string_view path)
{
  // The temporary path string lives until the whole expression ends, so its destructor cannot
  // disturb errno before FailWithErrno reads it.
  return ::mkdir(NativePath(path).c_str(), 0755) == 0 ? Succeed() : FailWithErrno();
}

bool RemoveDirectory(std::string_view path)
{
  return ::rmdir(NativePath(path).c_str()) == 0 ? Succeed() : FailWithErrno();
}

uint32_t GetFileAttributes(std::string_view path)
{
  std::string native = NativePath(path);
  struct stat info
  {
  };
  if (::stat(native.c_str(), &info) != 0) {
    FailWithErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  Succeed();
  if (S_ISDIR(info.st_mode))
    return FILE_ATTRIBUTE_DIRECTORY;
  // Read-only means that nobody has a write bit: mode 0444 is read-only, 0644 is normal. Folders
  // were answered above, so a write-protected folder reports only the directory attribute.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

bool CanOpenPath(std::string_view path, uint32_t access)
{
  const std::string native = NativePath(path);
  struct stat info
  {
  };
  if (::stat(native.c_str(), &info) != 0)
    return FailWithErrno();
  int mode = 0;
  if (access & GENERIC_READ)
    mode |= R_OK;
  if (access & GENERIC_WRITE)
    mode |= W_OK;
  // A folder cannot be opened for writing on Linux, so its rights are asked for with access
  // instead.
  if (S_ISDIR(info.st_mode))
    return ::access(native.c_str(), mode == 0 ? F_OK : mode) == 0 ? Succeed() : FailWithErrno();
  // A file is really opened, as Windows does, so a read-only file system answers too. Opening
  // only tests the rights: never block on a pipe or a device, never take a terminal.
  const int flags =
      (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  // Without O_CREAT and O_TRUNC the test neither creates nor empties a file.
  const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return FailWithErrno();
  ::close(fd);
  return Succeed();
}

OsVersion GetOsVersion()
{
  // A fixed answer, whatever the machine: NT family, version 10.0.
  return OsVersion{2, 10, 0};
}

} // namespace win32
