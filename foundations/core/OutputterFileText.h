#pragma once

#include "foundations/core/OutputterFile.h"

namespace TraceLog {

// Writes each record as "date;time;file;line;level;id;text".
class OutputterFileText : public OutputterFile
{
public:
  OutputterFileText(const std::string& path, int32_t limit, int32_t option);

  bool Output(const Message& message) override;

  // The line for a record at the given local date and time texts, "\n" included.
  static std::string FormatLine(const Message& message, const std::string& date,
                                const std::string& time);
};

} // namespace TraceLog
