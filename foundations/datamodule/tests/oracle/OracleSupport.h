// Running the pydicom reference script and moving bytes through its hex text lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "foundations/core/StringUtils.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace velor::datamodule::oracle {
// Runs a program without a shell; gives its standard output (with its errors when `merged`), and
// in `status` 0 when it ran to a zero exit, else its exit code or -1.
inline std::string RunCommand(const std::vector<std::string>& argv, int* status,
                              bool merged = false)
{
  velor::testing::ProgramOptions options;
  options.mergeErrors = merged;
  const velor::testing::ProgramResult result = velor::testing::RunProgram(argv, options);
  *status = result.Succeeded() ? 0 : (result.exitCode > 0 ? result.exitCode : -1);
  return result.output;
}

inline std::string RunOracle(const std::vector<std::string>& arguments, int* status)
{
  std::vector<std::string> argv = {VELOR_PYTHON,
                                   std::string(VELOR_TEST_DIR) + "/oracle/text_oracle.py"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunCommand(argv, status);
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

// A temporary folder removed with the object.
using TemporaryFolder = velor::testing::TempSystemRoot;
} // namespace velor::datamodule::oracle
