#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh system root per test, so no test touches the user's files and parallel tests never
// share a registry.
class TempRoot
{
public:
  TempRoot()
  {
    char pattern[] = "/tmp/velor-win32-XXXXXX";
    path_ = mkdtemp(pattern);
    setenv("VELOR_SYSTEM_ROOT", path_.c_str(), 1);
  }
  ~TempRoot()
  {
    unsetenv("VELOR_SYSTEM_ROOT");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
