#include "foundations/datamodule/text/DateTimeDataType.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
constexpr int kFractionDigits = 6;

// The leading number of the text by stream extraction; 0 when it does not start with one.
int ReadNumber(const std::string& text)
{
  std::istringstream stream(text);
  int value = 0;
  stream >> value;
  return stream.fail() ? 0 : value;
}

bool IsDigit(char c)
{
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The digits after the '.' at pos up to the first non-digit, as microseconds ("1" is 100000);
// digits beyond the sixth are dropped.
int32_t ReadFraction(const std::string& text, size_t pos)
{
  int32_t value = 0;
  int digits = 0;
  for (size_t i = pos + 1; i < text.size() && IsDigit(text[i]); ++i) {
    if (digits == kFractionDigits)
      break;
    value = value * 10 + (text[i] - '0');
    ++digits;
  }
  for (; digits < kFractionDigits; ++digits)
    value *= 10;
  return value;
}

// The "+hhmm" or "-hhmm" offset after the date, wherever it stands (after the date, the time
// or a fraction of any length); pos is npos when there is none. A sign not followed by exactly
// four digits makes the text invalid.
bool FindOffset(const std::string& text, size_t& pos, int16_t& offset)
{
  pos = text.find_first_of("+-", 8);
  if (pos == std::string::npos)
    return true;
  const std::string digits = text.substr(pos + 1);
  if (digits.size() != 4)
    return false;
  for (char c : digits)
    if (!IsDigit(c))
      return false;
  const int value = ReadNumber(digits);
  offset = static_cast<int16_t>(text[pos] == '-' ? -value : value);
  return true;
}

void ReadTime(const std::string& text, size_t start, date_time& value)
{
  value.tm_hour = ReadNumber(text.substr(start, 2));
  value.tm_min = ReadNumber(text.substr(start + 2, 2));
  value.tm_sec = ReadNumber(text.substr(start + 4, 2));
  if (text.size() > start + 6 && text[start + 6] == '.')
    value.fraction = ReadFraction(text, start + 6);
}

bool ParseTimeText(const std::string& text, date_time& value)
{
  const std::string time = StringRemoveChar(text, ':');
  if (time.size() < 6)
    return false;
  ReadTime(time, 0, value);
  return true;
}

bool ParseDateText(const std::string& given, bool withTime, date_time& value)
{
  std::string text = given;
  // The old form with dots after the year and the month.
  if (text.size() >= 10 && text[4] == '.' && text[7] == '.')
    text = text.substr(0, 4) + text.substr(5, 2) + text.substr(8);
  if (withTime) {
    size_t offsetPos = std::string::npos;
    int16_t offset = value.offset;
    if (!FindOffset(text, offsetPos, offset))
      return false;
    if (offsetPos != std::string::npos) {
      value.offset = offset;
      text = text.substr(0, offsetPos);
    }
  }
  if (text.size() < 8)
    return false;
  value.tm_year = ReadNumber(text.substr(0, 4)) - 1900;
  value.tm_mon = ReadNumber(text.substr(4, 2)) - 1;
  value.tm_mday = ReadNumber(text.substr(6, 2));
  if (withTime && text.size() >= 14)
    ReadTime(text, 8, value);
  return true;
}
} // namespace

DateTimeDataType::DateTimeDataType()
    : CoreDataType<date_time>(DefaultValue(), DefaultValue(), true, false)
{
}

DateTimeDataType::DateTimeDataType(const date_time& value)
    : CoreDataType<date_time>(DefaultValue(), value, false, false)
{
}

DateTimeDataType::DateTimeDataType(const std::string& text) : DateTimeDataType()
{
  Parse(text, DateAndTime);
}

DateTimeDataType::DateTimeDataType(const DateTimeDataType& other)
    : CoreDataType<date_time>(DefaultValue(), other.value_, other.null_, other.present_)
{
}

DateTimeDataType& DateTimeDataType::SetValue(const date_time& value)
{
  CoreDataType<date_time>::SetValue(value);
  return *this;
}

std::string DateTimeDataType::Format(int kind) const
{
  const date_time& v = value_;
  if (!v.IsValid())
    return std::string();
  // Written by hand rather than through the C library, which does not pad years below 1000.
  char date[40];
  std::snprintf(date, sizeof(date), "%04d%02d%02d", v.tm_year + 1900, v.tm_mon + 1, v.tm_mday);
  char time[40];
  std::snprintf(time, sizeof(time), "%02d%02d%02d", v.tm_hour, v.tm_min, v.tm_sec);
  if (kind == Date)
    return date;
  std::string text = kind == Time ? std::string(time) : std::string(date) + time;
  if (v.fraction != 0) {
    char fraction[16];
    std::snprintf(fraction, sizeof(fraction), ".%06d", static_cast<int>(v.fraction));
    text += fraction;
  }
  if (kind != Time && v.offset != 0) {
    char offset[16];
    std::snprintf(offset, sizeof(offset), "%c%04d", v.offset < 0 ? '-' : '+',
                  v.offset < 0 ? -v.offset : static_cast<int>(v.offset));
    text += offset;
  }
  return text;
}

bool DateTimeDataType::Parse(const std::string& given, int kind)
{
  const std::string text = StringTrimRight(given, " ");
  date_time copy = null_ ? DefaultValue() : value_;
  const bool read =
      kind == Time ? ParseTimeText(text, copy) : ParseDateText(text, kind != Date, copy);
  if (!read || !copy.IsValid())
    return false;
  value_ = copy;
  null_ = false;
  return true;
}
} // namespace VemraDental::DataModule
