/*
 * Reads and changes the process's current folder through the POSIX calls, turning their errno into
 * the Windows last error on failure.
 */
#include "platform/win32/CurrentDirectory.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/win32/FileOps.h"

namespace win32 {

std::string GetCurrentDirectory()
{
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only a too-small buffer is retried, doubling from 4096 bytes; a failure with more than 1 MiB
    // ends the loop.
    if (errno != ERANGE || buffer.size() > (1u << 20)) {
      SetLastError(ErrorFromErrno(errno));
      return std::string();
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

bool SetCurrentDirectory(std::string_view path)
{
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::string native = NativePath(path);
  if (chdir(native.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return true;
}

} // namespace win32
