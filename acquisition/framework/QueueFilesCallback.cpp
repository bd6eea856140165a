/*
 * Builds the list of accepted files during a walk, placing each by insertion, oldest first, when
 * sorting is on, and reading the times from the file system at each comparison.
 */
#include "acquisition/framework/QueueFilesCallback.h"

#include <sys/stat.h>

#include "platform/win32/FileOps.h"

namespace velor::acquisition {
namespace {

bool ModificationTime(const std::string& path, struct timespec& time)
{
  struct stat status
  {
  };
  if (::stat(win32::NativePath(path).c_str(), &status) != 0) {
    return false;
  }
  time = status.st_mtim;
  return true;
}

bool Later(const struct timespec& a, const struct timespec& b)
{
  // Nanoseconds decide only between equal seconds.
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

bool QueueFilesCallback::OnFile(const std::string& folder, const std::string& name,
                                FileUtils::FileFilter& filter)
{
  if (!filter.Accept(folder, name)) {
    return true;
  }
  const std::string path = folder + "/" + name;
  struct timespec time
  {
  };
  // A file whose time cannot be read is still queued, at the end.
  if (!sorted_ || !ModificationTime(path, time)) {
    files_.push_back(path);
    return true;
  }
  auto position = files_.begin();
  for (; position != files_.end(); ++position) {
    struct timespec listed
    {
    };
    // Stops at the first strictly later file: a new time of 20 among 10, 20, 30 goes just before
    // 30. Listed files with unreadable times are passed over.
    if (ModificationTime(*position, listed) && Later(listed, time)) {
      break;
    }
  }
  files_.insert(position, path);
  return true;
}

} // namespace velor::acquisition
