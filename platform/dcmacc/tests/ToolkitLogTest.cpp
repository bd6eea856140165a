// The toolkit's log belongs to the host: a host that links DCMTK itself keeps its configuration
// and every one of its messages while the library is loaded and after it is gone, whatever it
// does to its filters meanwhile and however many copies of the library it loads, and sees none
// of the toolkit's messages about the library's own work (see tests/host/ToolkitLogHost.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"
#include "testing/DicomByteBuilder.h"

namespace {

using velor::dcmacc::test::TempFolder;
using velor::dcmacc::test::WriteBytes;
using velor::testing::DicomByteBuilder;

constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kDebugOutput = "dcmacc32: dcmtk.";

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

// How a host treats its log while it uses the library.
struct HostCase
{
  const char* name;
  const char* filtersDuringCall; // what the host does to its filters while a call runs
  bool twoCopies;                // a second copy from another folder, worked at the same time
  bool secondUnloadedFirst;
  bool debugOutput; // the library's errors shown on standard error as its debugger output
};

const HostCase kHosts[] = {
    {"DebugOutputHidden", "keep", false, false, false},
    {"DebugOutputShown", "keep", false, false, true},
    {"FiltersReplacedDuringACall", "replace", false, false, false},
    {"FilterPutInFrontDuringACall", "front", false, false, false},
    {"FilterPutBehindDuringACall", "behind", false, false, false},
    {"TwoCopiesTheFirstLoadedUnloadedFirst", "keep", true, false, true},
    {"TwoCopiesTheSecondLoadedUnloadedFirst", "keep", true, true, false},
    {"TwoCopiesAndAFilterPutInFront", "front", true, false, false},
};

class ToolkitLogTest : public ::testing::TestWithParam<HostCase>
{
};

// The host (tests/host/ToolkitLogHost.cpp) checks that its loggers hold exactly its appenders and
// its appenders exactly its filters after the last call and after each unloading, and that each
// appender saw exactly the host's messages. Its console (the toolkit's default appender on
// standard error) prints exactly what its root appender recorded; with the debugger output shown,
// the library's errors appear as such lines and nowhere else.
TEST_P(ToolkitLogTest, AHostLinkingTheToolkitKeepsItsLogAndSeesNoneOfTheLibrarysMessages)
{
  const HostCase& host = GetParam();
  TempFolder folder;
  // The toolkit warns about a sequence the file ends in, and fails on a value longer than the
  // file.
  DicomByteBuilder unclosed(true, false);
  unclosed.Element(0x0008, 0x1115, "SQ", {});
  unclosed.bytes.resize(unclosed.bytes.size() - 4); // an undefined length instead of 0
  unclosed.U32(0xFFFFFFFF).U16(0xFFFE).U16(0xE000).U32(0xFFFFFFFF);
  DicomByteBuilder tooLong(true, false);
  tooLong.Element(0x0010, 0x0010, "OB", {});
  tooLong.bytes.resize(tooLong.bytes.size() - 4);
  tooLong.U32(0x7FFFFFF0);
  tooLong.bytes.insert(tooLong.bytes.end(), 16, 'x');
  const std::string warned = folder.File("warned.dcm");
  const std::string failing = folder.File("failing.dcm");
  WriteBytes(warned, velor::testing::DicomPartTenFile(kExplicitLittle, unclosed.bytes));
  WriteBytes(failing, velor::testing::DicomPartTenFile(kExplicitLittle, tooLong.bytes));

  std::vector<std::string> argv = {DCMACC_LOG_HOST, warned + "," + failing, host.filtersDuringCall,
                                   DCMACC_LIBRARY};
  if (host.twoCopies) {
    // The same library in another folder is another copy to the system loader.
    std::filesystem::create_directory(folder.File("second"));
    const std::string second = folder.File("second/dcmacc32.so");
    std::filesystem::copy_file(DCMACC_LIBRARY, second);
    argv.insert(host.secondUnloadedFirst ? argv.begin() + 3 : argv.end(), second);
  }
  if (host.debugOutput)
    ::setenv("VELOR_DEBUG_OUTPUT", "1", 1);
  const velor::testing::ProgramResult run =
      velor::testing::RunProgram(argv, velor::testing::ProgramOptions().SeparateErrors());
  ::unsetenv("VELOR_DEBUG_OUTPUT");
  ASSERT_TRUE(run.Succeeded()) << "exit code " << run.exitCode << "\n" << run.errors;

  std::vector<std::string> console;
  size_t libraryErrors = 0;
  for (const std::string& line : Lines(run.errors)) {
    if (line.rfind(kDebugOutput, 0) == 0)
      ++libraryErrors;
    else
      console.push_back(line);
  }
  EXPECT_EQ(console, Lines(run.output));
  if (host.debugOutput)
    EXPECT_GT(libraryErrors, 0u) << "the toolkit said nothing about the failing file";
  else
    EXPECT_EQ(libraryErrors, 0u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ToolkitLogTest, ::testing::ValuesIn(kHosts),
                         [](const ::testing::TestParamInfo<HostCase>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
