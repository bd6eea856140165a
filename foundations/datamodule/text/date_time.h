// A calendar date and time with microseconds and a UTC offset, laid out like the C library's
// broken-down time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace VemraDental::DataModule {
class date_time
{
public:
  date_time() = default;
  // month 1-12, year as written.
  date_time(int year, int month, int day, int hour, int minute, int second);
  date_time(const date_time& other) = default;
  date_time& operator=(const date_time& other) = default;
  date_time& operator=(const std::tm& tm);
  virtual ~date_time() = default;

  // The local time from the system clock; every field 0 when the clock cannot be read.
  static date_time Now();

  bool IsValid() const { return IsDateValid() && IsTimeValid(); }
  bool IsDateValid() const;
  bool IsTimeValid() const;
  // The pattern through the C library's time formatting; empty for an invalid value.
  std::string FormatPattern(const std::string& pattern) const;

  bool operator==(const date_time& other) const;

  int32_t tm_sec = 0;
  int32_t tm_min = 0;
  int32_t tm_hour = 0;
  int32_t tm_mday = 0;
  int32_t tm_mon = 0;
  int32_t tm_year = 0;
  int32_t tm_wday = 0;
  int32_t tm_yday = 0;
  int32_t tm_isdst = 0;
  // Microseconds, 0-999999.
  int32_t fraction = 0;
  // Hours and minutes as the decimal number hhmm (+0130 is 130, -0500 is -500).
  int16_t offset = 0;
};
} // namespace VemraDental::DataModule
