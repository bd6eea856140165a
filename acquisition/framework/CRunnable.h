// A runnable thread: Start runs Run on a thread of its own, Stop sets the stop event and waits
// for the thread to end.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"

namespace velor::acquisition {

// The thread exit code of a body that failed.
inline constexpr uint32_t kRunFailedExitCode = 0x80004005u;

class CRunnable
{
public:
  CRunnable() = default;
  CRunnable(const CRunnable&) = delete;
  CRunnable& operator=(const CRunnable&) = delete;

  // The thread body.
  virtual bool Run() = 0;
  virtual ~CRunnable();

  // True when a thread exists (already, or newly started).
  bool Start();
  // True when no thread exists or it ended within the timeout; on timeout the thread and the
  // stop event stay.
  bool Stop(uint32_t timeoutMs);
  bool HasThread() const { return thread_ != nullptr; }

protected:
  // Manual reset; null while no thread exists.
  win32::Event* GetStopEvent() const { return stopEvent_.get(); }

private:
  std::unique_ptr<win32::Event> stopEvent_;
  std::unique_ptr<win32::Thread> thread_;
};

} // namespace velor::acquisition
