#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dcmacc/DcmAcc.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace velor::dcmacc::test {

// Which of a program's streams RunCommand gives.
enum class Stream
{
  Output,
  Errors,
  Both,
};

// A program run without a shell (tests only; the arguments are our own paths).
inline std::string RunCommand(const std::vector<std::string>& argv, Stream stream = Stream::Output)
{
  velor::testing::ProgramOptions options;
  options.mergeErrors = stream == Stream::Both;
  const velor::testing::ProgramResult result = velor::testing::RunProgram(argv, options);
  return stream == Stream::Errors ? result.errors : result.output;
}

// The oracle script's standard output for its arguments (its errors are left out).
inline std::string Oracle(const std::vector<std::string>& arguments)
{
  return velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/pydicom_facts.py",
                                   arguments, velor::testing::ProgramOptions().SeparateErrors())
      .output;
}

// pydicom's bundled test files.
inline std::string TestFile(const std::string& name)
{
  static const std::string folder = [] {
    std::string out =
        velor::testing::RunProgram({VELOR_PYTHON, "-c",
                                    "import pydicom.data, os; print(os.path.dirname("
                                    "pydicom.data.get_testdata_file(\"CT_small.dcm\")))"},
                                   velor::testing::ProgramOptions().SeparateErrors())
            .output;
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
using TempFolder = velor::testing::TempSystemRoot;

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
