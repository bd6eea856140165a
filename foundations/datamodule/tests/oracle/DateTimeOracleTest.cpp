// DA, TM and DT texts against pydicom's value classes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundations/datamodule/tests/oracle/OracleSupport.h"
#include "foundations/datamodule/text/DateTimeDataType.h"

namespace VemraDental::DataModule {
namespace {
using velor::datamodule::oracle::Lines;
using velor::datamodule::oracle::RunOracle;
using velor::datamodule::oracle::TemporaryFolder;

// Each case goes to the reference script and to DateTimeDataType, and the two readings are
// compared as one line of text.
TEST(DateTimeOracle, ParsedFieldsEqualTheReference)
{
  // Fixes the zone whatever the host uses; tzset makes the C library take up the new value, and it
  // stays set for the rest of the process.
  setenv("TZ", "America/New_York", 1);
  tzset();
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "20240229"},
      {0, "00010101"},
      {0, "99991231"},
      {0, "19000101"},
      {0, "20241301"},
      {0, "20240100"},
      {0, "20240132"},
      {0, "2024.02.29"},
      {1, "120000"},
      {1, "120000.123456"},
      {1, "120000.1"},
      {1, "120000.000123"},
      {1, "235959.999999"},
      {1, "240000"},
      {1, "126000"},
      {2, "20240229101530.000005+0100"},
      {2, "20240229120000.123+0100"},
      {2, "20240229120000+0100"},
      {2, "20240229120000.1-0500"},
      {2, "20240229120000"},
      {2, "20240229120000.123456"},
      {2, "20240229+0100"},
      {2, "00010101000000"},
      {2, "99991231235959.999999-1200"},
      {2, "20241301120000"},
      {2, "20240229250000"},
  };
  TemporaryFolder folder;
  std::string input;
  // One line per case, in table order, so that answer i belongs to case i.
  for (const auto& [kind, text] : cases)
    input += std::to_string(kind) + "\t" + text + "\n";
  int status = -1;
  const auto expected = Lines(RunOracle({"datetime", folder.Write("dates.txt", input)}, &status));
  ASSERT_EQ(status, 0);
  // Guards the indexing of expected in the loop below.
  ASSERT_EQ(expected.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [kind, text] = cases[i];
    DateTimeDataType value;
    // Kind 0 texts are dates but are parsed as DateAndTime; eight characters are enough there, and
    // the time is then left unread.
    const bool parsed = value.Parse(text, kind == 0 ? DateTimeDataType::DateAndTime : kind);
    const std::string reference = expected[i].at(0);
    // A refused text has no fields to compare, so only the refusal is checked.
    if (reference == "bad") {
      EXPECT_FALSE(parsed) << text;
      continue;
    }
    ASSERT_TRUE(parsed) << text;
    const date_time& v = value.GetValue();
    std::string fields = "ok";
    // tm_year counts from 1900 and tm_mon from 0: "20240229" is held as 124, 1, 29 and written
    // "2024 2 29".
    if (kind != 1)
      fields += " " + std::to_string(v.tm_year + 1900) + " " + std::to_string(v.tm_mon + 1) + " " +
                std::to_string(v.tm_mday);
    if (kind != 0)
      fields += " " + std::to_string(v.tm_hour) + " " + std::to_string(v.tm_min) + " " +
                std::to_string(v.tm_sec) + " " + std::to_string(v.fraction);
    // The offset is hhmm as a signed number: "20240229120000.1-0500" gives "ok 2024 2 29 12 0 0
    // 100000 -500".
    if (kind == 2)
      fields += " " + std::to_string(v.offset);
    EXPECT_EQ(fields, reference) << text;
  }
}
} // namespace
} // namespace VemraDental::DataModule
