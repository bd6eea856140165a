#include "testing/DicomOracles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "testing/RunProgram.h"

namespace velor::testing {

namespace {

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

} // namespace

std::string IodErrors(const std::string& file)
{
  const ProgramResult run = RunProgram({"dciodvfy", "-new", file});
  EXPECT_TRUE(run.started) << "dciodvfy";
  std::string errors;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error", 0) == 0)
      errors += line + "\n";
  return errors;
}

std::map<std::string, std::string> PydicomTexts(const std::string& file,
                                                const std::map<std::string, std::string>& expected)
{
  std::vector<std::string> argv = {VELOR_PYTHON, "-c", kDecodedTexts, file};
  for (const auto& entry : expected)
    argv.push_back(entry.first);
  const ProgramResult run = RunProgram(argv, ProgramOptions{}.SeparateErrors());
  EXPECT_TRUE(run.Succeeded()) << run.output << run.errors;
  std::map<std::string, std::string> texts;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos)
      texts[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return texts;
}

} // namespace velor::testing
