/*
 * Moves calendar fields between explicit numbers, the system clock and the C library's std::tm.
 * Now fills its result through the std::tm assignment, and FormatPattern copies the fields back
 * out for strftime once the range checks pass.
 */
#include "foundations/datamodule/text/date_time.h"

#include <array>

namespace VemraDental::DataModule {
// March 2024 is stored as tm_mon 2 and tm_year 124; the weekday and day of the year stay 0.
date_time::date_time(int year, int month, int day, int hour, int minute, int second)
    : tm_sec(second), tm_min(minute), tm_hour(hour), tm_mday(day), tm_mon(month - 1),
      tm_year(year - 1900)
{
}

date_time& date_time::operator=(const std::tm& tm)
{
  tm_sec = tm.tm_sec;
  tm_min = tm.tm_min;
  tm_hour = tm.tm_hour;
  tm_mday = tm.tm_mday;
  tm_mon = tm.tm_mon;
  tm_year = tm.tm_year;
  tm_wday = tm.tm_wday;
  tm_yday = tm.tm_yday;
  tm_isdst = tm.tm_isdst;
  fraction = 0;
  offset = 0;
  return *this;
}

date_time date_time::Now()
{
  date_time result;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr)
    result = local;
  return result;
}

bool date_time::IsDateValid() const
{
  // Years 0 to 9999 pass. A default-built value fails because its tm_mday is 0.
  return tm_year >= -1900 && tm_year <= 8099 && tm_mon >= 0 && tm_mon <= 11 && tm_mday >= 1 &&
         tm_mday <= 31;
}

bool date_time::IsTimeValid() const
{
  return tm_hour >= 0 && tm_hour <= 23 && tm_min >= 0 && tm_min <= 59 && tm_sec >= 0 &&
         tm_sec <= 59;
}

std::string date_time::FormatPattern(const std::string& pattern) const
{
  if (!IsValid())
    return std::string();
  std::tm tm{};
  tm.tm_sec = tm_sec;
  tm.tm_min = tm_min;
  tm.tm_hour = tm_hour;
  tm.tm_mday = tm_mday;
  tm.tm_mon = tm_mon;
  tm.tm_year = tm_year;
  tm.tm_wday = tm_wday;
  tm.tm_yday = tm_yday;
  tm.tm_isdst = tm_isdst;
  std::array<char, 256> buffer{};
  // Text that does not fit in 256 bytes with its terminator gives length 0, so an empty string.
  const size_t length = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &tm);
  return std::string(buffer.data(), length);
}

bool date_time::operator==(const date_time& other) const
{
  // Weekday, day of the year and daylight flag are left out, since the numeric constructor does
  // not fill them.
  return tm_sec == other.tm_sec && tm_min == other.tm_min && tm_hour == other.tm_hour &&
         tm_mday == other.tm_mday && tm_mon == other.tm_mon && tm_year == other.tm_year &&
         fraction == other.fraction && offset == other.offset;
}
} // namespace VemraDental::DataModule
