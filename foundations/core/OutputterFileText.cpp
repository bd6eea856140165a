/*
 * Turns each message into one semicolon-separated line stamped with local date and time, and hands
 * it to the inherited WriteLine. Output takes the lock before testing IsOpen and keeps it through
 * the write, so both of its exits must unlock. The line ends in a bare line feed here, which
 * WriteLine stores as CR LF.
 */
#include "foundations/core/OutputterFileText.h"

#include <ctime>

namespace TraceLog {

namespace {

std::string FormatNow(const char* format)
{
  char buffer[64];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // strftime answers 0 when the text and its terminator do not fit, and the buffer's contents are
  // then undefined, so a fixed marker is returned.
  if (std::strftime(buffer, sizeof buffer, format, &local) == 0)
    return "???";
  return buffer;
}

} // namespace

OutputterFileText::OutputterFileText(const std::string& path, int32_t limit, int32_t option)
    : OutputterFile(path, limit, option)
{
}

std::string OutputterFileText::FormatLine(const Message& message, const std::string& date,
                                          const std::string& time)
{
  // No field is quoted: a ";" or line break inside the text is written as it stands.
  std::string line = date;
  line += ';';
  line += time;
  line += ';';
  line += message.file;
  line += ';';
  line += IntToText(message.line);
  line += ';';
  line += LevelText(message.level);
  line += ';';
  line += IdText(message.id);
  line += ';';
  line += message.text;
  line += '\n';
  return line;
}

bool OutputterFileText::Output(const Message& message)
{
  Lock();
  if (!IsOpen()) {
    Unlock();
    return false;
  }
  const std::string date = FormatNow("%Y:%m:%d");
  const std::string time = FormatNow("%H:%M:%S");
  const bool result = WriteLine(FormatLine(message, date, time));
  Unlock();
  return result;
}

} // namespace TraceLog
