// The code-page conversions of the xBase adapter against the iconv command.
#include "foundations/adapterbase/framework/DataAdapterTextConversion.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

#include <gtest/gtest.h>

#include <string>

using namespace VemraDental::DataModule::DataAdapterModule;

namespace {
// The expected bytes come from running iconv on the same text, so the check does not rest on the
// adapter's own code. The text mixes ASCII with two-byte and three-byte UTF-8 characters, and each
// becomes one CP1252 byte: the euro sign E2 82 AC becomes 80. Converting back must restore the
// input exactly.
TEST(TextConversionTest, NamesConvertAsIconvConvertsThem)
{
  velor::testing::TempSystemRoot root;
  const std::string utf8 = "M\xC3\xBCller \xC3\x89lodie \xE2\x82\xAC";
  std::string system;
  ASSERT_TRUE(ConvertUtf8ToSystem(utf8, system));
  const std::string input = root.Write("name.txt", utf8);
  const auto iconv = velor::testing::RunProgram({"iconv", "-f", "UTF-8", "-t", "CP1252", input},
                                                velor::testing::ProgramOptions().SeparateErrors());
  ASSERT_TRUE(iconv.Succeeded()) << iconv.errors;
  EXPECT_EQ(system, iconv.output);
  std::string back;
  ASSERT_TRUE(ConvertSystemToUtf8(system, back));
  EXPECT_EQ(back, utf8);
}
} // namespace
