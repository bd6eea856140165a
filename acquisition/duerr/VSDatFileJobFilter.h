// Accepts an image description (".dat") whose [imageinfo] "IdentifierString" is exactly the given
// job identifier.
#pragma once

#include <string>

#include "acquisition/framework/FileUtils.h"

namespace velor::acquisition {

class VSDatFileJobFilter : public FileUtils::FileFilter
{
public:
  explicit VSDatFileJobFilter(std::string identifier) : identifier_(std::move(identifier)) {}
  bool Accept(const std::string& folder, const std::string& name) override;

private:
  std::string identifier_;
};

} // namespace velor::acquisition
