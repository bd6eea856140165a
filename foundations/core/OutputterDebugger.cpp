#include "foundations/core/OutputterDebugger.h"

#include "platform/win32/MessageBox.h"

namespace TraceLog {

namespace {

void AppendPart(std::string& line, const std::string& part)
{
  if (!line.empty())
    line += " : ";
  line += part;
}

} // namespace

OutputterDebugger::OutputterDebugger(const std::string& name, int32_t limit, int32_t option)
    : Outputter(name, limit, option)
{
}

std::string OutputterDebugger::FormatLine(const Message& message)
{
  std::string line;
  if (!message.file.empty()) {
    line += message.file;
    if (message.line >= 0) {
      // Appended piece by piece: "(" + a temporary makes g++ 12 warn wrongly at -O2.
      line += '(';
      line += IntToText(message.line);
      line += ')';
    }
  }
  // Identifier and level appear only for a channel other than NONE.
  if (message.id != 0) {
    AppendPart(line, IdText(message.id));
    if (message.level != 0)
      AppendPart(line, LevelText(message.level));
    if (!IsEnabled(message.id, message.level))
      line += " disabled";
  }
  if (!message.text.empty())
    AppendPart(line, message.text);
  line += "\n";
  return line;
}

bool OutputterDebugger::Output(const Message& message)
{
  return WriteLine(FormatLine(message));
}

bool OutputterDebugger::WriteLine(const std::string& text)
{
  Lock();
  win32::OutputDebugString(text);
  return Unlock();
}

} // namespace TraceLog
