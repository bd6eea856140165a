#pragma once

#include <cstdio>
#include <memory>

namespace velor::core {

// Closes a C stream when its owner goes; a null stream is left alone.
struct FileCloser
{
  void operator()(std::FILE* file) const
  {
    if (file != nullptr) {
      std::fclose(file);
    }
  }
};

using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

} // namespace velor::core
