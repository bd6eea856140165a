// The walk visitor that moves files into a target folder.
#pragma once

#include <string>

#include "acquisition/framework/FileUtils.h"

namespace velor::acquisition {

class MoveFilesCallback : public FileUtils::Callback
{
public:
  // With renameOnCollision a name already taken in the target gets "_" before its extension
  // (x.dcm, x_.dcm, x__.dcm ...) until it is free; without it the file stays where it is.
  MoveFilesCallback(std::string targetFolder, bool renameOnCollision)
      : targetFolder_(std::move(targetFolder)), renameOnCollision_(renameOnCollision)
  {
  }

  bool OnFile(const std::string& folder, const std::string& name,
              FileUtils::FileFilter& filter) override;

private:
  std::string targetFolder_;
  bool renameOnCollision_;
};

} // namespace velor::acquisition
