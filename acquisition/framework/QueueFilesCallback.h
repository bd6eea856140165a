// The framework's walk visitor: collects the full paths of the accepted entries, in arrival
// order or, when sorted, by last-modification time (equal times keep arrival order).
#pragma once

#include <list>
#include <string>

#include "acquisition/framework/FileUtils.h"

namespace velor::acquisition {

class QueueFilesCallback : public FileUtils::Callback
{
public:
  QueueFilesCallback() = default;
  explicit QueueFilesCallback(bool sorted) : sorted_(sorted) {}

  bool OnFile(const std::string& folder, const std::string& name,
              FileUtils::FileFilter& filter) override;

  std::list<std::string>& Files() { return files_; }
  const std::list<std::string>& Files() const { return files_; }
  bool IsSorted() const { return sorted_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }

private:
  std::list<std::string> files_;
  bool sorted_ = false;
};

} // namespace velor::acquisition
