#include "acquisition/duerr/VSBackupCallback.h"

#include <algorithm>

#include "acquisition/cr/MoveFiles.h"
#include "acquisition/cr/miscellaneous.h"
#include "acquisition/duerr/VSDatFileJobFilter.h"
#include "acquisition/duerr/VistaScanFiles.h"

namespace velor::acquisition {

bool VSBackupCallback::OnFile(const std::string& folder, const std::string& name,
                              FileUtils::FileFilter& filter)
{
  highest_ = std::max(highest_, JobNumberOf(name));
  if (!filter.Accept(folder, name))
    return true;
  const std::string jobFile = folder + "\\" + name;
  std::string identifier;
  ReadIniString("Parameter", "IdentifierString", identifier, jobFile);
  MoveFilesCallback move(backupFolder_, true);
  VSDatFileJobFilter ofJob(identifier);
  const bool moved =
      FileUtils::WalkDirectory(imageFolder_, ".*\\.dat", move, &ofJob, kWalkCaseInsensitive);
  FileUtils::DeleteFile(jobFile);
  return moved;
}

} // namespace velor::acquisition
