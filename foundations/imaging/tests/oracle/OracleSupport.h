#pragma once

// Running the outside oracles (Python with numpy and Pillow) from the tests, in a private
// temporary folder per test.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace oracle {

class TempFolder
{
public:
  TempFolder()
  {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("imaging-test-" + std::to_string(device()));
      if (std::filesystem::create_directory(path_)) {
        break;
      }
    }
  }
  ~TempFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const void* data, size_t size)
{
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs a Python script file with arguments; returns its standard output, and the exit status
// in status (-1 when it could not be started).
inline std::string RunPython(const std::filesystem::path& script,
                             const std::vector<std::string>& arguments, int& status)
{
  std::string command = std::string(VELOR_PYTHON) + " '" + script.string() + "'";
  for (const auto& argument : arguments) {
    command += " '" + argument + "'";
  }
  command += " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  std::array<char, 4096> chunk{};
  size_t got = 0;
  while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
    output.append(chunk.data(), got);
  }
  status = pclose(pipe);
  return output;
}

inline std::filesystem::path WriteScript(const TempFolder& folder, const std::string& name,
                                         const std::string& text)
{
  const auto path = folder.Path() / name;
  WriteFile(path, text.data(), text.size());
  return path;
}

} // namespace oracle
