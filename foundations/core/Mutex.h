#pragma once

#include <mutex>

namespace VemraDental {

// A critical section: re-entrant for the thread that holds it, which the trace log relies on
// (a dispatch enters it again from inside the outputters).
class Mutex
{
public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  virtual ~Mutex() = default;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }

  // Standard lockable names, so std::lock_guard and std::scoped_lock work too.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

private:
  std::recursive_mutex mutex_;
};

} // namespace VemraDental
