// Visits the job files of the jobs folder: keeps the highest job number of all of them and, for
// each earlier job of this system, moves the files of its images (descriptions with their raw,
// bitmap and text files) into the backup folder and deletes the job file.
#pragma once

#include <cstdint>
#include <string>

#include "acquisition/framework/FileUtils.h"

namespace velor::acquisition {

class VSBackupCallback : public FileUtils::Callback
{
public:
  VSBackupCallback(std::string imageFolder, std::string backupFolder, uint32_t& highest)
      : imageFolder_(std::move(imageFolder)), backupFolder_(std::move(backupFolder)),
        highest_(highest)
  {
  }
  bool OnFile(const std::string& folder, const std::string& name,
              FileUtils::FileFilter& filter) override;

private:
  std::string imageFolder_;
  std::string backupFolder_;
  uint32_t& highest_;
};

} // namespace velor::acquisition
