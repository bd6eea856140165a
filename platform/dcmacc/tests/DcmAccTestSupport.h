#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dcmacc/DcmAcc.h"

namespace velor::dcmacc::test {

// Output of a command line (tests only; the arguments are our own paths).
inline std::string RunCommand(const std::string& command)
{
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  size_t count = 0;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, count);
  pclose(pipe);
  return output;
}

inline std::string Oracle(const std::string& arguments)
{
  return RunCommand(std::string(VELOR_PYTHON) + " " + VELOR_TEST_DIR + "/oracle/pydicom_facts.py " +
                    arguments + " 2>/dev/null");
}

// pydicom's bundled test files.
inline std::string TestFile(const std::string& name)
{
  static const std::string folder = [] {
    std::string out = RunCommand(std::string(VELOR_PYTHON) +
                                 " -c 'import pydicom.data, os; print(os.path.dirname("
                                 "pydicom.data.get_testdata_file(\"CT_small.dcm\")))'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
      out.pop_back();
    return out;
  }();
  return folder + "/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own, removed at the end of the test.
class TempFolder
{
public:
  TempFolder()
  {
    char pattern[] = "/tmp/dcmacc_test_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder()
  {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// A root closed at the end of the scope.
struct RootCloser
{
  void operator()(DCT_Node* root) const { dcAccCloseDataSet(root); }
};
using Root = std::unique_ptr<DCT_Node, RootCloser>;

inline Root Open(const std::string& path)
{
  return Root(dcAccOpenDataSetFile(path.c_str(), 1024));
}

inline std::vector<uint8_t> Value(DCT_Node* node)
{
  std::vector<uint8_t> value(dcAccGetLength(node));
  if (!value.empty())
    dcAccGetValue(node, value.data());
  return value;
}

inline std::string Text(DCT_Node* node)
{
  const std::vector<uint8_t> value = Value(node);
  return std::string(value.begin(), value.end());
}

inline std::string TagText(DCT_Node* node)
{
  char text[16];
  std::snprintf(text, sizeof text, "%04x,%04x", dcAccGetGroup(node), dcAccGetElement(node));
  return text;
}

} // namespace velor::dcmacc::test
