#pragma once

// Where a fuzz target puts its input for readers that take a path. Header-only: the targets do
// not link the test library. Nothing may be left behind however a run ends: a crash, a time-out
// or a kill skips every clean-up of the process itself.

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace velor::testing {

// One file per process that lives in memory only, named through /proc/self/fd.
class FuzzMemoryFile
{
public:
  FuzzMemoryFile() : fd_(memfd_create("velor-fuzz", 0))
  {
    if (fd_ >= 0)
      path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~FuzzMemoryFile()
  {
    if (fd_ >= 0)
      close(fd_);
  }
  FuzzMemoryFile(const FuzzMemoryFile&) = delete;
  FuzzMemoryFile& operator=(const FuzzMemoryFile&) = delete;

  // Replaces the file's bytes and gives its path; empty when that fails.
  std::string Write(const uint8_t* data, size_t size) const
  {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0)
      return std::string();
    size_t written = 0;
    while (written < size) {
      const ssize_t n = pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
      if (n <= 0)
        return std::string();
      written += static_cast<size_t>(n);
    }
    return path_;
  }

private:
  int fd_;
  std::string path_;
};

// The input in the process's memory file.
inline std::string FuzzMemoryInput(const uint8_t* data, size_t size)
{
  static FuzzMemoryFile file;
  return file.Write(data, size);
}

namespace detail {

// Trivially destroyed, so still there for the exit handler.
inline char scratchPath[256] = {};

inline void RemoveScratch()
{
  std::error_code ec;
  std::filesystem::remove_all(scratchPath, ec);
}

} // namespace detail

// A folder of this process's own for readers that need named files side by side:
// <temp>/velor-fuzz-<name>-<pid>. It goes at a normal exit; the first call also removes the
// folders of every earlier run that ended without its clean-up (its process no longer runs).
inline const std::filesystem::path& FuzzScratchFolder(const char* name)
{
  static const std::filesystem::path folder = [name] {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    const std::string prefix = std::string("velor-fuzz-") + name + "-";
    for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
      const std::string leaf = entry.path().filename().string();
      if (leaf.compare(0, prefix.size(), prefix) != 0)
        continue;
      const long pid = std::strtol(leaf.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        std::filesystem::remove_all(entry.path(), ec);
    }
    std::filesystem::path own = temp / (prefix + std::to_string(getpid()));
    std::filesystem::remove_all(own, ec);
    std::filesystem::create_directories(own, ec);
    std::strncpy(detail::scratchPath, own.c_str(), sizeof detail::scratchPath - 1);
    std::atexit(&detail::RemoveScratch);
    return own;
  }();
  return folder;
}

} // namespace velor::testing
