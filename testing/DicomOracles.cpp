/*
 * Runs two outside DICOM tools on a file and reduces their output to something a test can compare.
 * IodErrors keeps the error lines of dciodvfy, less those IsByteCountOfCharacters recognises;
 * PydicomTexts runs a small Python script and parses its lines into a map. Both report a failed
 * run through gtest expectations and still return what they could parse.
 */
#include "testing/DicomOracles.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "testing/RunProgram.h"

namespace velor::testing {

namespace {

// In the raw string the backslashes reach Python untouched, so Python itself reads '\\' as one
// backslash and '\t' as a tab. Writing UTF-8 bytes to the buffer makes the output independent of
// the console's encoding.
constexpr const char* kDecodedTexts = R"(
import sys, pydicom
d = pydicom.dcmread(sys.argv[1])
def text(v):
    if isinstance(v, (list, pydicom.multival.MultiValue)):
        return '\\'.join(str(x) for x in v)
    return str(v)
for k in sys.argv[2:]:
    v = d.data_element(k) if k in d else None
    sys.stdout.buffer.write((k + '\t' + ('<absent>' if v is None else text(v.value)) + '\n').encode('utf-8'))
)";

// dciodvfy's length error of a top-level attribute named in keywords:
// "Error - </Keyword(gggg,eeee)[1]> - Value invalid for this VR [VR] = <value> - Length invalid
// for this VR = <bytes> - expected <= max", nothing after it.
bool IsByteCountOfCharacters(const std::string& line, const std::set<std::string>& keywords)
{
  static const std::regex kLengthError(
      R"(^Error - </([A-Za-z]+)\([0-9a-fA-F]{4},[0-9a-fA-F]{4}\)\[1\]> - Value invalid for this VR )"
      R"(\[(SH|LO|ST|LT|PN)\] = <.*> - Length invalid for this VR = <([0-9]+)> - )"
      R"(expected <= ([0-9]+)$)");
  std::smatch match;
  // A listed LO attribute of 40 two-byte characters is reported as 80 bytes with a maximum of 64;
  // 80 > 64, so the line counts as a byte-count error.
  return std::regex_match(line, match, kLengthError) && keywords.count(match[1].str()) != 0 &&
         std::stoul(match[3].str()) > std::stoul(match[4].str());
}

} // namespace

std::string IodErrors(const std::string& file)
{
  return IodErrors(file, {});
}

std::string IodErrors(const std::string& file, const std::set<std::string>& countedInCharacters)
{
  // Only the start of the tool is required here; its exit code plays no part in the result.
  const ProgramResult run = RunProgram({"dciodvfy", "-new", file});
  EXPECT_TRUE(run.started) << "dciodvfy";
  std::string errors;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error", 0) == 0 && !IsByteCountOfCharacters(line, countedInCharacters))
      errors += line + "\n";
  return errors;
}

std::map<std::string, std::string> PydicomTexts(const std::string& file,
                                                const std::map<std::string, std::string>& expected)
{
  std::vector<std::string> argv = {VELOR_PYTHON, "-c", kDecodedTexts, file};
  for (const auto& entry : expected)
    argv.push_back(entry.first);
  // Standard error is kept apart so that a Python warning cannot be taken for a line of the
  // result.
  const ProgramResult run = RunProgram(argv, ProgramOptions{}.SeparateErrors());
  EXPECT_TRUE(run.Succeeded()) << run.output << run.errors;
  std::map<std::string, std::string> texts;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    // The first tab ends the keyword, so later tabs stay in the value; a line without a tab is
    // skipped.
    const size_t tab = line.find('\t');
    if (tab != std::string::npos)
      texts[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return texts;
}

} // namespace velor::testing
