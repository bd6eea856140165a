// Adds each visited package entry to a zip file as a stored entry.
#pragma once

#include <string>

#include "foundations/core/PackageMap.h"

class ZipSaveCallbackHandler : public PackageMap::CallbackHandler
{
public:
  explicit ZipSaveCallbackHandler(std::string zipPath) : zipPath_(std::move(zipPath)) {}
  bool Entry(const std::string& name, const std::string& content) override;

private:
  std::string zipPath_;
};
