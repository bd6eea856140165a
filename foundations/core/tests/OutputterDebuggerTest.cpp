/*
 * Checks the one-line text a trace message takes for the debugger, and that a real trace call
 * delivers it. FormatLine is tested with hand-built messages; the last test goes through VX_TRACE
 * and TraceCapture. Level masks are shared state, so the first test resets them before and after.
 */
#include "foundations/core/OutputterDebugger.h"
#include "testing/TraceCapture.h"

#include <gtest/gtest.h>

namespace {

TraceLog::Message Record(const char* file, int32_t line, int32_t id, int32_t level,
                         const char* text)
{
  TraceLog::Message message(file, line, id, level);
  message.text = text;
  return message;
}

TEST(OutputterDebuggerTest, LineForm)
{
  TraceLog::ResetLevelMasks();
  const struct
  {
    TraceLog::Message message;
    std::string line;
  } cases[] = {
      {Record("unit.cpp", 282, 0, TraceLog::INFORMATION, "Device opened"),
       "unit.cpp(282) : Device opened\n"},
      {Record("", -1, 0, TraceLog::INFORMATION, "text alone"), "text alone\n"},
      {Record("unit.cpp", -1, 0, TraceLog::ERROR, "m"), "unit.cpp : m\n"},
      {Record("unit.cpp", 0, 0, 0, ""), "unit.cpp(0)\n"},
      {Record("", -1, 0, 0, ""), "\n"},
      {Record("unit.cpp", 9, 2, TraceLog::INFORMATION, "m"),
       "unit.cpp(9) : Id(2,Buffertools) : Level(8,Information) : m\n"},
      {Record("unit.cpp", 9, 3, 0, "m"), "unit.cpp(9) : Id(3,Vximage) : m\n"},
      {Record("", -1, 6, 3, "m"), "Id(6,Dicom) : Level(3) : m\n"},
      {Record("unit.cpp", 9, 12, TraceLog::ERROR, "m"),
       "unit.cpp(9) : Id(12) : Level(4,Error) disabled : m\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TraceLog::OutputterDebugger::FormatLine(c.message), c.line);

  // FormatLine reads the current mask, so masking one level of id 2 adds the word disabled.
  TraceLog::DisableLevels(2, TraceLog::INFORMATION);
  EXPECT_EQ(TraceLog::OutputterDebugger::FormatLine(Record("u", 1, 2, TraceLog::INFORMATION, "m")),
            "u(1) : Id(2,Buffertools) : Level(8,Information) disabled : m\n");
  TraceLog::ResetLevelMasks();
}

TEST(OutputterDebuggerTest, EveryTraceCallReachesTheDebuggerSink)
{
  velor::testing::TraceCapture capture;
  TraceLog::DisableLevels(0, TraceLog::ALL); // filtered messages reach the debugger too
  // The trace call must stay on the very next line, or the expected number is wrong.
  const int line = __LINE__ + 1;
  VX_TRACE(TraceLog::INFORMATION)("read %d values", 3);
  ASSERT_EQ(capture.DebuggerLines().size(), 1u);
  EXPECT_EQ(capture.DebuggerLines()[0],
            std::string(__FILE__) + "(" + std::to_string(line) + ") : read 3 values\n");
  EXPECT_TRUE(capture.Messages().empty());
}

} // namespace
