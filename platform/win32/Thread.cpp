/*
 * Runs a body on a std::thread and reports its end through a heap block that the new thread and
 * the owner share, so either may go first. The body's result is stored before the event is set,
 * and readers check the event before they read the result.
 */
#include "platform/win32/Thread.h"

#include <pthread.h>

#include <chrono>
#include <system_error>

namespace win32 {

const sigset_t& AsyncSignalsBlocked::Signals()
{
  static const sigset_t signals = [] {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal :
         {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD, SIGWINCH})
      sigaddset(&set, signal);
    return set;
  }();
  return signals;
}

AsyncSignalsBlocked::AsyncSignalsBlocked()
{
  pthread_sigmask(SIG_BLOCK, &Signals(), &previous_);
}

AsyncSignalsBlocked::~AsyncSignalsBlocked()
{
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

Thread::~Thread()
{
  if (!thread_.joinable()) {
    return;
  }
  // Once the event is set the body has returned, so the join is short. A running thread is
  // detached, because destroying a joinable std::thread terminates the process.
  if (shared_->ended.Wait(0) == WAIT_OBJECT_0) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool Thread::Start(std::function<uint32_t()> body)
{
  if (thread_.joinable() || !body) {
    return false;
  }
  auto shared = std::make_shared<Shared>();
  try {
    AsyncSignalsBlocked signals;
    thread_ = std::thread([shared, body = std::move(body)] {
      shared->exitCode = body();
      shared->ended.Set();
    });
  } catch (const std::system_error&) {
    return false;
  }
  // Replaced only once the thread exists, so a failed start leaves Wait and GetExitCode answering
  // as before.
  shared_ = std::move(shared);
  return true;
}

uint32_t Thread::Wait(uint32_t timeoutMs)
{
  if (!shared_) {
    return WAIT_FAILED;
  }
  if (shared_->ended.Wait(timeoutMs) != WAIT_OBJECT_0) {
    return WAIT_TIMEOUT;
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  return WAIT_OBJECT_0;
}

uint32_t Thread::GetExitCode() const
{
  if (!shared_ || shared_->ended.Wait(0) != WAIT_OBJECT_0) {
    return STILL_ACTIVE;
  }
  return shared_->exitCode;
}

uint32_t GetTickCount()
{
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(uint32_t milliseconds)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace win32
