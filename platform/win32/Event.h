#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/win32/WaitCodes.h"

// Windows events: auto-reset (a successful wait consumes the signal, waking one waiter) and
// manual-reset (signalled until Reset), with waits on one or several. Events belong to the
// module that creates them; every event of a module shares one lock and one condition, which
// keeps waits on several events simple and exact.
namespace win32 {

class Event
{
public:
  Event(bool manualReset, bool initialState);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event();

  void Set();
  void Reset();
  // WAIT_OBJECT_0 when signalled within the time (an auto-reset event is reset by it),
  // WAIT_TIMEOUT otherwise.
  uint32_t Wait(uint32_t timeoutMs);
  bool IsManualReset() const { return manualReset_; }

private:
  friend uint32_t WaitForEvents(std::initializer_list<Event*>, bool, uint32_t);
  bool manualReset_;
  bool signalled_;
};

// Waits for any (waitAll false: WAIT_OBJECT_0 + the index of the first signalled event in list
// order) or for all of the events at once (WAIT_OBJECT_0); auto-reset events that satisfy the
// wait are reset. WAIT_TIMEOUT when the time runs out, WAIT_FAILED for an empty list or a null
// event.
uint32_t WaitForEvents(std::initializer_list<Event*> events, bool waitAll, uint32_t timeoutMs);

} // namespace win32
