// Running the pydicom reference script and moving bytes through its hex text lines.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/core/StringUtils.h"

namespace velor::datamodule::oracle {
inline std::string RunCommand(const std::string& command, int* status)
{
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return output;
  }
  char buffer[65536];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}

inline std::string RunOracle(const std::string& arguments, int* status)
{
  return RunCommand(std::string(VELOR_PYTHON) + " " + VELOR_TEST_DIR + "/oracle/text_oracle.py " +
                        arguments,
                    status);
}

inline std::vector<std::vector<std::string>> Lines(const std::string& text)
{
  std::vector<std::vector<std::string>> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    std::vector<std::string> fields;
    velor::core::StringSplit(line, "\t", fields);
    lines.push_back(fields);
  }
  return lines;
}

inline std::string Unhex(const std::string& hex)
{
  std::string bytes;
  if (hex == "-")
    return bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

inline std::string Hex(const std::string& bytes)
{
  if (bytes.empty())
    return "-";
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex.push_back(digits[(static_cast<unsigned char>(c) >> 4) & 0xF]);
    hex.push_back(digits[static_cast<unsigned char>(c) & 0xF]);
  }
  return hex;
}

// A folder under the system's temporary folder, removed with the object.
class TemporaryFolder
{
public:
  TemporaryFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "velor-dm-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Write(const std::string& name, const std::string& content) const
  {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  std::filesystem::path Path() const { return path_; }

private:
  std::filesystem::path path_;
};
} // namespace velor::datamodule::oracle
