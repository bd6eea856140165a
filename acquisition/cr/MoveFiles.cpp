/*
 * Moves the files met on a folder walk into the target folder by retrying a plain move under ever
 * longer names, so that nothing already there is replaced.
 */
#include "acquisition/cr/MoveFiles.h"

#include "foundations/core/TraceLog.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition {

namespace {

// Enough renames for any folder a person keeps; a name still taken after them stays put.
constexpr int kMaxRenames = 1000;

} // namespace

bool MoveFilesCallback::OnFile(const std::string& folder, const std::string& name,
                               FileUtils::FileFilter& filter)
{
  // A file the filter turns away counts as handled, so it gives the same true as a moved one.
  if (!filter.Accept(folder, name))
    return true;
  const std::string source = folder + "\\" + name;
  std::string target = targetFolder_ + "\\" + name;
  const auto dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  for (int attempt = 0;; ++attempt) {
    if (win32::MoveFile(source, target, false)) {
      VX_TRACE(TraceLog::INFORMATION)("Move file %s to %s", source.c_str(), target.c_str());
      return true;
    }
    const uint32_t error = win32::GetLastError();
    // Only a taken name is worth another try; a different error would come back under a new name
    // too.
    if (error != win32::ERROR_ALREADY_EXISTS || !renameOnCollision_ || attempt >= kMaxRenames)
      break;
    const auto targetDot = target.rfind('.');
    const auto separator = target.find_last_of("\\/");
    // The dot must lie after the last separator: for "scan" in a folder "a.b" the dot belongs to
    // the folder, and cutting there would change the path.
    const bool hasDot =
        targetDot != std::string::npos && (separator == std::string::npos || targetDot > separator);
    target = (hasDot ? target.substr(0, targetDot) : target) + "_" + (hasDot ? extension : "");
  }
  VX_TRACE(TraceLog::ERROR)
  ("Moving file %s to %s failed with last error = %d ", source.c_str(), target.c_str(),
   static_cast<int>(win32::GetLastError()));
  return false;
}

} // namespace velor::acquisition
