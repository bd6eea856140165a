// File operations the plug-ins share: a one-level folder walk with a regular-expression name
// pattern, folder creation, file deletion and the version and date of a module. Every operation
// traces its outcome.
#pragma once

#include <cstdint>
#include <string>

namespace velor::acquisition {

class FileUtils
{
public:
  class FileFilter
  {
  public:
    virtual bool Accept(const std::string& folder, const std::string& name) = 0;
    virtual ~FileFilter() = default;
  };

  class DefaultFileFilter : public FileFilter
  {
  public:
    bool Accept(const std::string& folder, const std::string& name) override;
  };

  class Callback
  {
  public:
    // False makes the walk report failure but does not stop it. The callback decides whether to
    // ask the filter.
    virtual bool OnFile(const std::string& folder, const std::string& name, FileFilter& filter) = 0;
    virtual ~Callback() = default;
  };

  // Visits every entry of folder (one level, "." and ".." left out) whose name contains a match
  // of pattern, compiled as a POSIX regular expression with flags (2: case-insensitive basic
  // syntax). False when the folder cannot be read, the pattern does not compile, or any OnFile
  // returned false. A null filter means DefaultFileFilter.
  static bool WalkDirectory(const std::string& folder, const std::string& pattern,
                            Callback& callback, FileFilter* filter, int32_t flags);
  // Creates one folder (its parent must exist), readable only by its owner. An existing entry
  // of that path counts as created.
  static bool CreateDirectory(const std::string& folder);
  static bool DeleteFile(const std::string& path);
  // The module's file version text and its last-write date as "dd/mm/yy" (UTC). False when the
  // module has no version information or its attributes cannot be read.
  static bool GetFileVersion(const std::string& path, std::string& version, std::string& date);
};

// Regular-expression flags of WalkDirectory (the POSIX values).
inline constexpr int32_t kWalkCaseInsensitive = 2;

} // namespace velor::acquisition
