#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/win32/Event.h"

// A Windows thread: started with a body that returns its exit code, waited for with or without a
// time limit. A thread that has not ended when its owner lets go of it is left running, as a
// closed Windows thread handle leaves its thread.
namespace win32 {

// The asynchronous signals belong to the application that loaded our modules: every thread that
// a module of ours starts blocks them from its first instruction, so that a signal sent to the
// process runs the application's handler on one of the application's own threads, never on a
// scan or writer thread whose module the handler may tear down (a handler that calls exit()).
// While one of these lives, the calling thread blocks them too, and a thread it starts inherits
// that; the calling thread's own mask comes back after. Every thread of ours starts inside one.
// (A program started from such a thread starts with no signal blocked: CreateProcess.)
class AsyncSignalsBlocked
{
public:
  AsyncSignalsBlocked();
  ~AsyncSignalsBlocked();
  AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
  AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;

  // SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD and SIGWINCH.
  static const sigset_t& Signals();

private:
  sigset_t previous_;
};

class Thread
{
public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();

  // False when a thread was already started or cannot be created.
  bool Start(std::function<uint32_t()> body);
  bool IsStarted() const { return thread_.joinable(); }
  // WAIT_OBJECT_0 when the thread has ended (it is then joined), WAIT_TIMEOUT otherwise,
  // WAIT_FAILED when none was started.
  uint32_t Wait(uint32_t timeoutMs);
  // The body's result once ended, STILL_ACTIVE before.
  uint32_t GetExitCode() const;

private:
  struct Shared
  {
    Event ended{true, false};
    uint32_t exitCode = STILL_ACTIVE;
  };
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count.
uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);

} // namespace win32
