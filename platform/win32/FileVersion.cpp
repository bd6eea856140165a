/*
 * Reads a module's version text from the text file beside it, line by line up to the first
 * matching entry.
 */
#include "platform/win32/FileVersion.h"

#include <fstream>

#include "platform/win32/FileOps.h"

namespace win32 {

bool GetFileVersionText(std::string_view modulePath, std::string& version)
{
  std::ifstream file(NativePath(modulePath) + ".version");
  if (!file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // A version block of a few entries; anything longer is not one.
  constexpr size_t kMaxLines = 64;
  std::string line;
  for (size_t n = 0; n < kMaxLines && std::getline(file, line); ++n) {
    // getline strips only the line feed, so a file with Windows line ends would leave a carriage
    // return in the version.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    constexpr std::string_view kKey = "FileVersion=";
    if (line.compare(0, kKey.size(), kKey) == 0) {
      version = line.substr(kKey.size());
      break;
    }
  }
  return true;
}

} // namespace win32
