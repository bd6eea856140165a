/*
 * Test helpers that record what the trace log emits and give a test its own folder. TraceCapture
 * clears the process-wide manager and masks, registers a CaptureOutputter and hooks the debugger
 * output; its destructor undoes this. The outputter and the test share one State, through which
 * records come back and answers are set. Because the manager, handler and environment variable are
 * global, only one capture or scratch folder should be alive at a time.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/core/Outputter.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/MessageBox.h"

// An outputter that keeps every record it receives; answers and counts are set by the test.
class CaptureOutputter : public TraceLog::Outputter
{
public:
  // Held by shared_ptr so that the test can still read the counts after the manager has destroyed
  // the outputter.
  struct State
  {
    std::vector<TraceLog::Message> messages;
    bool openResult = true;
    bool outputResult = true;
    bool closeResult = true;
    int closes = 0;
    int destroyed = 0;
  };

  explicit CaptureOutputter(std::shared_ptr<State> state)
      : Outputter("", 0, 0), state_(std::move(state))
  {
  }
  ~CaptureOutputter() override { ++state_->destroyed; }

  bool Output(const TraceLog::Message& message) override
  {
    // The record is kept even when the answer is set to a refusal, so a test can tell "asked" from
    // "accepted".
    state_->messages.push_back(message);
    return state_->outputResult;
  }
  bool Open() override { return state_->openResult; }
  bool Close() override
  {
    ++state_->closes;
    return state_->closeResult;
  }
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
  TraceCapture() : state_(std::make_shared<CaptureOutputter::State>())
  {
    // Outputters left by earlier code go first, so that the new one is the only receiver.
    TraceLog::Manager::Instance()->RemoveAllOutputters();
    TraceLog::ResetLevelMasks();
    TraceLog::Manager::Instance()->AddOutputter(std::make_unique<CaptureOutputter>(state_));
    // The handler writes into this object through the captured pointer, so the destructor has to
    // unhook it before debuggerLines_ goes away.
    win32::SetDebugOutputHandler(
        [this](const std::string& line) { debuggerLines_.push_back(line); });
  }
  ~TraceCapture()
  {
    win32::SetDebugOutputHandler(nullptr);
    TraceLog::Manager::Instance()->RemoveAllOutputters();
    TraceLog::ResetLevelMasks();
  }

  const std::vector<TraceLog::Message>& Messages() const { return state_->messages; }
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (const TraceLog::Message& message : state_->messages)
      texts.push_back(message.text);
    return texts;
  }
  const std::vector<std::string>& DebuggerLines() const { return debuggerLines_; }
  // Empties both records but leaves the counts and the set answers as they are.
  void Clear()
  {
    state_->messages.clear();
    debuggerLines_.clear();
  }

private:
  std::shared_ptr<CaptureOutputter::State> state_;
  std::vector<std::string> debuggerLines_;
};

// A fresh folder per test (ctest runs tests in parallel), also used as the system root.
class ScratchFolder
{
public:
  ScratchFolder()
  {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array, not a pointer to
    // a literal.
    char pattern[] = "/tmp/velor-core-XXXXXX";
    path_ = mkdtemp(pattern);
    setenv("VELOR_SYSTEM_ROOT", path_.c_str(), 1);
  }
  ~ScratchFolder()
  {
    unsetenv("VELOR_SYSTEM_ROOT");
    // With an error code, remove_all reports a failed removal there instead of throwing a
    // filesystem error out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path)
{
  // Binary mode keeps CR and LF as written. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
