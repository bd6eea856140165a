// The toolkit's log belongs to the host: a host that links DCMTK itself keeps its configuration
// and every one of its messages while the library is loaded and after it is gone, and sees none
// of the toolkit's messages about the library's own work (see tests/host/ToolkitLogHost.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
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

struct HostCase
{
  const char* name;
  bool debugOutput; // the library's errors shown on standard error as its debugger output
};

// The host's console (the toolkit's default appender on standard error) prints exactly what the
// host's own appender recorded; with the debugger output shown, the library's errors appear as
// such lines and nowhere else.
TEST(ToolkitLogTest, AHostLinkingTheToolkitKeepsItsLogAndSeesNoneOfTheLibrarysMessages)
{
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

  for (const HostCase& host :
       {HostCase{"debugger output hidden", false}, HostCase{"debugger output shown", true}}) {
    SCOPED_TRACE(host.name);
    if (host.debugOutput)
      ::setenv("VELOR_DEBUG_OUTPUT", "1", 1);
    const velor::testing::ProgramResult run =
        velor::testing::RunProgram({DCMACC_LOG_HOST, DCMACC_LIBRARY, warned, failing},
                                   velor::testing::ProgramOptions().SeparateErrors());
    ::unsetenv("VELOR_DEBUG_OUTPUT");
    ASSERT_TRUE(run.Succeeded()) << run.output << run.errors;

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
}

} // namespace
