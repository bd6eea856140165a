// The code-page conversions of the xBase adapter: a text that cannot be converted fails, and no
// failure message ever stands in for the converted text (it would end up as a patient's name).
#include "foundations/adapterbase/framework/DataAdapterTextConversion.h"
#include "foundations/core/EncodedString.h"
#include "testing/TempSystemRoot.h"

#include <gtest/gtest.h>

#include <string>

using namespace velor::core;

using namespace VemraDental::DataModule::DataAdapterModule;

namespace {
TEST(TextConversionTest, FailedConversionFailsInsteadOfGivingTheMessage)
{
  velor::testing::TempSystemRoot root;
  ASSERT_EQ(GetSystemCharsetName(), "CP1252");
  std::string out = "stale";
  EXPECT_FALSE(ConvertUtf8ToSystem("\xE6\x97\xA5\xE6\x9C\xAC", out)); // not in the code page
  EXPECT_EQ(out, "");
  out = "stale";
  EXPECT_FALSE(ConvertUtf8ToSystem("M\xC3", out)); // cut UTF-8
  EXPECT_EQ(out, "");
  // CP1252 leaves five bytes unassigned.
  EXPECT_FALSE(ConvertSystemToUtf8("\x81", out));
  EXPECT_EQ(out, "");
}

} // namespace
