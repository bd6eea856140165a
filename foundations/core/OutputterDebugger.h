#pragma once

#include "foundations/core/Outputter.h"

namespace TraceLog {

// Builds the compact debugger line of a record and hands it to the debugger-output sink.
class OutputterDebugger : public Outputter
{
public:
  explicit OutputterDebugger(const std::string& name = std::string(), int32_t limit = 0,
                             int32_t option = 0);

  bool Output(const Message& message) override;
  bool Open() override { return true; }
  bool Close() override { return true; }
  bool IsOpen() override { return true; }
  bool WriteLine(const std::string& text) override;

  // The line Output writes, "\n" included.
  static std::string FormatLine(const Message& message);
};

} // namespace TraceLog
