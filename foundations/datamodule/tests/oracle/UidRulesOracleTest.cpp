// The UID check against pydicom's: every text of the table is a UID for one exactly when it is
// for the other.
#include <gtest/gtest.h>

#include "foundations/datamodule/tests/oracle/OracleSupport.h"
#include "foundations/datamodule/text/TextFitting.h"

namespace VemraDental::DataModule {
namespace {

// Run with "-c", so the texts start at sys.argv[1]. It prints one line per text, "1" or "0", in
// the order given; the test pairs verdicts with texts by that order alone.
constexpr const char* kPydicomVerdicts = R"(
import sys, warnings
from pydicom.uid import UID
warnings.simplefilter('ignore')
for text in sys.argv[1:]:
    print('1' if UID(text).is_valid else '0')
)";

// The table covers leading zeros, empty components, foreign characters and the length limit: "1."
// with 62 digits is 64 characters long, with 63 digits 65.
TEST(UidRulesOracle, TheCheckAgreesWithPydicom)
{
  // pydicom strips blanks before it checks: texts with blanks at an end are left out here.
  const std::vector<std::string> texts = {"1.2",
                                          "0",
                                          "0.1",
                                          "1.0.3",
                                          "1.02",
                                          "00.1",
                                          "1..2",
                                          "1.2.",
                                          ".1.2",
                                          "",
                                          "1.2.3.abc",
                                          "../../../escaped",
                                          "1.2/3.4",
                                          "1.2\\3",
                                          "1.2-3",
                                          "1.2 3",
                                          "2.25.4719306.4.1",
                                          "1." + std::string(62, '2'),
                                          "1." + std::string(63, '2'),
                                          std::string(64, '9'),
                                          std::string(65, '9'),
                                          "1.2.840.10008.5.1.4.1.1.1"};
  // Each text is an argument of its own, so the empty text and the one with an inner blank keep
  // their places in the list.
  std::vector<std::string> argv = {VELOR_PYTHON, "-c", kPydicomVerdicts};
  argv.insert(argv.end(), texts.begin(), texts.end());
  const auto run =
      velor::testing::RunProgram(argv, velor::testing::ProgramOptions{}.SeparateErrors());
  // Without a finished run the verdicts would be missing or incomplete, so the test stops here.
  ASSERT_TRUE(run.Succeeded()) << run.output;
  std::istringstream verdicts(run.output);
  for (const std::string& text : texts) {
    std::string verdict;
    // Too few verdicts stop the test at the first text left without one.
    ASSERT_TRUE(std::getline(verdicts, verdict)) << text;
    // The quotes in the message make the empty text visible.
    EXPECT_EQ(IsValidUid(text), verdict == "1") << "'" << text << "'";
  }
  // Blanks at either end are refused by IsValidUid itself; these two are checked without pydicom,
  // which would strip them first.
  EXPECT_FALSE(IsValidUid(" 1.2"));
  EXPECT_FALSE(IsValidUid("1.2 "));
}

} // namespace
} // namespace VemraDental::DataModule
