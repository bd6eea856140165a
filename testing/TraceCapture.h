#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundations/core/Outputter.h"
#include "foundations/core/TraceLog.h"

namespace velor::testing {

// An outputter that keeps every record it receives; answers and counts are set by the test.
class CaptureOutputter : public TraceLog::Outputter
{
public:
  struct State
  {
    std::vector<TraceLog::Message> messages;
    bool openResult = true;
    bool outputResult = true;
    bool closeResult = true;
    int closes = 0;
    int destroyed = 0;
  };

  explicit CaptureOutputter(std::shared_ptr<State> state);
  ~CaptureOutputter() override;

  bool Output(const TraceLog::Message& message) override;
  bool Open() override;
  bool Close() override;
  bool IsOpen() override { return true; }
  bool WriteLine(const std::string&) override { return true; }

private:
  std::shared_ptr<State> state_;
};

// Registers a capturing outputter for the test's life and collects the debugger lines; leaves
// the manager with no outputter and every mask at ALL afterwards.
class TraceCapture
{
public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::vector<TraceLog::Message>& Messages() const { return state_->messages; }
  std::vector<std::string> Texts() const;
  const std::vector<std::string>& DebuggerLines() const { return debuggerLines_; }
  void Clear();

private:
  std::shared_ptr<CaptureOutputter::State> state_;
  std::vector<std::string> debuggerLines_;
};

} // namespace velor::testing
