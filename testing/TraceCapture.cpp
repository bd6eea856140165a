/*
 * Swaps the process-wide trace outputters for one that appends to a State shared with the test,
 * and routes debugger lines into a vector. Because the manager owns the outputter, the shared
 * State is what lets a test read messages and counts even after the outputter is destroyed.
 */
#include "testing/TraceCapture.h"

#include "platform/win32/MessageBox.h"

namespace velor::testing {

CaptureOutputter::CaptureOutputter(std::shared_ptr<State> state)
    : Outputter("", 0, 0), state_(std::move(state))
{
}

CaptureOutputter::~CaptureOutputter()
{
  ++state_->destroyed;
}

bool CaptureOutputter::Output(const TraceLog::Message& message)
{
  state_->messages.push_back(message);
  return state_->outputResult;
}

bool CaptureOutputter::Open()
{
  return state_->openResult;
}

bool CaptureOutputter::Close()
{
  ++state_->closes;
  return state_->closeResult;
}

TraceCapture::TraceCapture() : state_(std::make_shared<CaptureOutputter::State>())
{
  TraceLog::Manager::Instance()->RemoveAllOutputters();
  TraceLog::ResetLevelMasks();
  TraceLog::Manager::Instance()->AddOutputter(std::make_unique<CaptureOutputter>(state_));
  win32::SetDebugOutputHandler([this](const std::string& line) { debuggerLines_.push_back(line); });
}

TraceCapture::~TraceCapture()
{
  // The handler holds a pointer to this object, so it is taken out before debuggerLines_ is
  // destroyed.
  win32::SetDebugOutputHandler(nullptr);
  TraceLog::Manager::Instance()->RemoveAllOutputters();
  TraceLog::ResetLevelMasks();
}

std::vector<std::string> TraceCapture::Texts() const
{
  std::vector<std::string> texts;
  for (const TraceLog::Message& message : state_->messages)
    texts.push_back(message.text);
  return texts;
}

void TraceCapture::Clear()
{
  state_->messages.clear();
  debuggerLines_.clear();
}

} // namespace velor::testing
