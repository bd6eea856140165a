#include "acquisition/duerr/VSBackupCallback.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "acquisition/cr/miscellaneous.h"
#include "acquisition/duerr/VSDatFileJobFilter.h"
#include "acquisition/duerr/VistaScanFiles.h"
#include "acquisition/framework/QueueFilesCallback.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition {

namespace {

// The files beside an image's description: its raw image, bitmap and text.
constexpr const char* kCompanionExtensions[] = {".xyz", ".bmp", ".txt"};
// Enough renames for any folder a person keeps; a name still taken after them stays put.
constexpr int kMaxRenames = 1000;

bool Exists(const std::string& path)
{
  return win32::GetFileAttributes(path) != win32::INVALID_FILE_ATTRIBUTES;
}

// Moves the description and the image files of one image into the backup folder under one name,
// so that they stay together: a name taken there by any of them gets "_" added for all of them.
bool MoveImageFiles(const std::string& dat, const std::string& backupFolder)
{
  const auto dot = dat.rfind('.');
  const std::string base = dat.substr(0, dot);
  std::vector<std::pair<std::string, std::string>> files = {{dat, dat.substr(dot)}};
  for (const char* extension : kCompanionExtensions)
    if (Exists(base + extension))
      files.emplace_back(base + extension, extension);
  const auto separator = base.find_last_of("\\/");
  std::string target =
      backupFolder + "\\" + (separator == std::string::npos ? base : base.substr(separator + 1));
  const auto taken = [&](const std::string& stem) {
    return std::any_of(files.begin(), files.end(),
                       [&](const auto& file) { return Exists(stem + file.second); });
  };
  for (int attempt = 0; taken(target); ++attempt) {
    if (attempt >= kMaxRenames)
      return false;
    target += "_";
  }
  bool moved = true;
  for (const auto& [source, extension] : files) {
    const std::string destination = target + extension;
    if (win32::MoveFile(source, destination, false)) {
      VX_TRACE(TraceLog::INFORMATION)("Move file %s to %s", source.c_str(), destination.c_str());
    } else {
      VX_TRACE(TraceLog::ERROR)
      ("Moving file %s to %s failed with last error = %d ", source.c_str(), destination.c_str(),
       static_cast<int>(win32::GetLastError()));
      moved = false;
    }
  }
  return moved;
}

} // namespace

bool VSBackupCallback::OnFile(const std::string& folder, const std::string& name,
                              FileUtils::FileFilter& filter)
{
  highest_ = std::max(highest_, JobNumberOf(name));
  if (!filter.Accept(folder, name))
    return true;
  const std::string jobFile = folder + "\\" + name;
  std::string identifier;
  ReadIniString("Parameter", "IdentifierString", identifier, jobFile);
  // The images of that job still here were not stored (a stored image's files are deleted):
  // each moves with all its files, not only its description.
  QueueFilesCallback descriptions;
  VSDatFileJobFilter ofJob(identifier);
  bool moved = FileUtils::WalkDirectory(imageFolder_, ".*\\.dat", descriptions, &ofJob,
                                        kWalkCaseInsensitive);
  for (const std::string& dat : descriptions.Files())
    moved = MoveImageFiles(dat, backupFolder_) && moved;
  FileUtils::DeleteFile(jobFile);
  return moved;
}

} // namespace velor::acquisition
