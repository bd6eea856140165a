#include "acquisition/framework/CRunnable.h"

namespace velor::acquisition {

CRunnable::~CRunnable()
{
  // A thread still running when its owner goes is left to end on its own; it must not outlive
  // the stop event it waits on.
  if (thread_ && thread_->Wait(0) != win32::WAIT_OBJECT_0) {
    stopEvent_->Set();
    thread_->Wait(win32::INFINITE);
  }
}

bool CRunnable::Start()
{
  if (thread_) {
    return true;
  }
  stopEvent_ = std::make_unique<win32::Event>(true, false);
  auto thread = std::make_unique<win32::Thread>();
  if (!thread->Start([this] { return Run() ? 0u : kRunFailedExitCode; })) {
    stopEvent_.reset();
    return false;
  }
  thread_ = std::move(thread);
  stopEvent_->Wait(1);
  return true;
}

bool CRunnable::Stop(uint32_t timeoutMs)
{
  if (!thread_) {
    return true;
  }
  stopEvent_->Set();
  if (thread_->Wait(timeoutMs) != win32::WAIT_OBJECT_0) {
    return false;
  }
  thread_.reset();
  stopEvent_.reset();
  return true;
}

} // namespace velor::acquisition
