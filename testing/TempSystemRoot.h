#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velor::testing {

// A fresh temporary folder for one test, also made the system root (VELOR_SYSTEM_ROOT) so that
// nothing touches the user's files and tests running in parallel never share a registry. The
// folder and everything in it is removed at the end, even where a test took its permissions, and
// the root the process had before is set again.
class TempSystemRoot
{
public:
  TempSystemRoot();
  ~TempSystemRoot();
  TempSystemRoot(const TempSystemRoot&) = delete;
  TempSystemRoot& operator=(const TempSystemRoot&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of a file in the folder, as text.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string operator/(const std::string& name) const { return File(name); }
  // Writes the bytes to a file of the folder and gives its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

private:
  std::filesystem::path path_;
  std::optional<std::string> previousRoot_;
};

} // namespace velor::testing
