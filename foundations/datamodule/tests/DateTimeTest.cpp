// Dates and times: parsing and formatting of the DA, TM and DT forms.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundations/datamodule/text/DateTimeDataType.h"

namespace VemraDental::DataModule {
namespace {
// A date alone means midnight, and ParseTime then replaces only the time of day, so a date and a
// time held in separate texts can be joined in one value.
TEST(DateTime, DateThenTimeParsedIntoOneValue)
{
  DateTimeDataType value;
  EXPECT_TRUE(value.ParseDateTime("20240229"));
  EXPECT_EQ(value.Format(DateTimeDataType::DateAndTime), "20240229000000");
  EXPECT_TRUE(value.ParseTime("10:15:30.000005"));
  // The fraction counts microseconds, so six digits ".000005" give 5.
  EXPECT_EQ(value.GetValue().fraction, 5);
  EXPECT_EQ(value.Format(DateTimeDataType::Date), "20240229");
  EXPECT_EQ(value.Format(DateTimeDataType::Time), "101530.000005");

  DateTimeDataType dotted;
  EXPECT_TRUE(dotted.ParseDateTime("2024.02.29"));
  EXPECT_EQ(dotted.Format(DateTimeDataType::Date), "20240229");
}

TEST(DateTime, FractionsAndOffsetsOfAnyLengthAndPlace)
{
  struct Case
  {
    const char* text;
    // Microseconds, filled up on the right: ".123" gives 123000 and ".1" gives 100000.
    int32_t fraction;
    // The four digits read as one signed number, not as minutes: "+0130" is 130 and not 90.
    int16_t offset;
    const char* formatted;
  };
  // A seventh digit is cut off and not rounded, so ".1234567" gives 123456. An offset may follow
  // the date directly, and a trailing blank is ignored. A fraction or offset of 0 is left out when
  // formatting.
  const Case cases[] = {
      {"20240229120000.123+0100", 123000, 100, "20240229120000.123000+0100"},
      {"20240229120000.1-0500", 100000, -500, "20240229120000.100000-0500"},
      {"20240229120000+0130", 0, 130, "20240229120000+0130"},
      {"20240229120000.000005", 5, 0, "20240229120000.000005"},
      {"20240229120000.1234567", 123456, 0, "20240229120000.123456"},
      {"20240229+0100", 0, 100, "20240229000000+0100"},
      {"20240229120000.5 ", 500000, 0, "20240229120000.500000"},
  };
  for (const Case& c : cases) {
    DateTimeDataType value;
    EXPECT_TRUE(value.ParseDateTime(c.text)) << c.text;
    EXPECT_EQ(value.GetValue().fraction, c.fraction) << c.text;
    EXPECT_EQ(value.GetValue().offset, c.offset) << c.text;
    EXPECT_EQ(value.Format(DateTimeDataType::DateAndTime), c.formatted) << c.text;
  }
}

TEST(DateTime, InvalidTextsKeepThePreviousValue)
{
  // In order: month 13, day 0, day 32, a digit too few, hour 24, minute 60, second 60, and an
  // offset of two digits instead of four.
  const char* dates[] = {"20241301",       "20240200",       "20240232",       "2024022",
                         "20240229240000", "20240229126000", "20240229120060", "20240229120000+01"};
  for (const char* text : dates) {
    // A new value for each text, so one failure cannot hide behind another.
    DateTimeDataType value(date_time(2000, 1, 2, 3, 4, 5));
    EXPECT_FALSE(value.ParseDateTime(text)) << text;
    // Nothing is taken over in part: "20240229240000" starts with a valid date, but its hour
    // rejects the whole text.
    EXPECT_EQ(value.Format(DateTimeDataType::DateAndTime), "20000102030405") << text;
  }
  DateTimeDataType time(date_time(2000, 1, 2, 3, 4, 5));
  // ParseTime needs the seconds as well; hours and minutes alone are refused.
  EXPECT_FALSE(time.ParseTime("1015"));
  EXPECT_FALSE(time.ParseTime("246000"));
  EXPECT_EQ(time.Format(DateTimeDataType::Time), "030405");
  DateTimeDataType null;
  EXPECT_FALSE(null.ParseDateTime("x"));
  EXPECT_TRUE(null.IsNull());
}

TEST(DateTime, FormatsYearsZeroToNineThousandNineHundredNinetyNine)
{
  EXPECT_EQ(DateTimeDataType(date_time(0, 1, 1, 0, 0, 0)).Format(DateTimeDataType::Date),
            "00000101");
  // The plain numbers select the same forms as the names: 0 is the date and 2 is date and time.
  EXPECT_EQ(DateTimeDataType(date_time(999, 12, 31, 23, 59, 59)).Format(2), "09991231235959");
  EXPECT_EQ(DateTimeDataType(date_time(9999, 12, 31, 0, 0, 0)).Format(0), "99991231");
  // The year has four digits in these forms, so 10000 cannot be written and the result is empty.
  EXPECT_EQ(DateTimeDataType(date_time(10000, 1, 1, 0, 0, 0)).Format(0), "");
  DateTimeDataType year;
  EXPECT_TRUE(year.ParseDateTime("00000101"));
  // tm_year counts from 1900, as in std::tm, so year 0 is stored as -1900.
  EXPECT_EQ(year.GetValue().tm_year, -1900);
  // The month's length is not checked.
  EXPECT_TRUE(year.ParseDateTime("20230230"));
}

TEST(DateTime, FormatNeedsAValidValueAsAWhole)
{
  date_time moment(2024, 2, 29, 10, 15, 30);
  moment.fraction = 5;
  moment.offset = 100;
  EXPECT_EQ(DateTimeDataType(moment).Format(2), "20240229101530.000005+0100");
  EXPECT_EQ(DateTimeDataType(date_time(2024, 2, 29, 10, 15, 30)).Format(2), "20240229101530");
  // The date part is fine, but hour 24 makes the whole value invalid, so even the date form is
  // empty.
  EXPECT_EQ(DateTimeDataType(date_time(2024, 2, 29, 24, 0, 0)).Format(0), "");
  DateTimeDataType null;
  // A null value still formats as a date, while ToString gives an empty text; use ToString or
  // IsNull where a missing date must stay missing.
  EXPECT_EQ(null.Format(0), "19000101");
  EXPECT_EQ(null.ToString(), "");
  EXPECT_EQ(date_time(2024, 2, 29, 10, 15, 30).FormatPattern("%Y-%m-%d %H:%M"), "2024-02-29 10:15");
  EXPECT_EQ(date_time().FormatPattern("%Y"), "");
}

TEST(DateTime, NowIsTheLocalClock)
{
  // Now uses the local zone, so the zone is set to UTC to make it comparable with gmtime_r. tzset
  // makes the C library take up the change.
  setenv("TZ", "UTC", 1);
  tzset();
  const std::time_t before = std::time(nullptr);
  const date_time now = date_time::Now();
  ASSERT_TRUE(now.IsValid());
  std::tm utc{};
  gmtime_r(&before, &utc);
  // Only year and day are compared, since seconds can pass between the two clock readings.
  EXPECT_EQ(now.tm_year, utc.tm_year);
  EXPECT_EQ(now.tm_yday, utc.tm_yday);
  EXPECT_EQ(now.fraction, 0);
  EXPECT_EQ(now.offset, 0);

  DateTimeDataType copy(DateTimeDataType("20240229"));
  DateTimeDataType assigned;
  assigned = copy;
  EXPECT_FALSE(assigned.IsNull());
  // The value was not null before, so the 1900 date shows that Clear returns it to the state of a
  // new value.
  assigned.Clear();
  EXPECT_EQ(assigned.Format(0), "19000101");
}
} // namespace
} // namespace VemraDental::DataModule
