// Accepts a VistaScan job file whose [Parameter] "JobName" is exactly the given name.
#pragma once

#include <string>

#include "acquisition/framework/FileUtils.h"

namespace velor::acquisition {

class VSJobNameFileFilter : public FileUtils::FileFilter
{
public:
  explicit VSJobNameFileFilter(std::string jobName) : jobName_(std::move(jobName)) {}
  bool Accept(const std::string& folder, const std::string& name) override;

private:
  std::string jobName_;
};

} // namespace velor::acquisition
