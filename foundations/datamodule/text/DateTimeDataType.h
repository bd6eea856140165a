// Dates and times of the data model, read and written in the DICOM DA, TM and DT forms.
#pragma once

#include <string>

#include "foundations/datamodule/text/date_time.h"
#include "foundations/datamodule/values/CoreDataType.h"

namespace VemraDental::DataModule {
class DateTimeDataType : public CoreDataType<date_time>
{
public:
  // The text forms: 0 date (DA), 1 time (TM), 2 date and time (DT).
  enum Kind
  {
    Date = 0,
    Time = 1,
    DateAndTime = 2
  };

  DateTimeDataType();
  DateTimeDataType(const date_time& value);
  DateTimeDataType(const std::string& text);
  DateTimeDataType(const DateTimeDataType& other);
  DateTimeDataType& operator=(const DateTimeDataType& other) = default;

  static date_time DefaultValue() { return date_time(1900, 1, 1, 0, 0, 0); }

  DateTimeDataType& SetValue(const date_time& value);

  // Empty when the value is not valid as a whole.
  std::string Format(int kind) const;
  // Fields the text does not carry keep their current content; false (value unchanged) for a
  // text too short for its form or giving an invalid date or time.
  bool Parse(const std::string& text, int kind);
  bool ParseDateTime(const std::string& text) { return Parse(text, DateAndTime); }
  bool ParseTime(const std::string& text) { return Parse(text, Time); }
};
} // namespace VemraDental::DataModule
