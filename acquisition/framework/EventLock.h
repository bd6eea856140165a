// An auto-reset event used as a lock (created signalled): waiting takes it, setting releases
// it. A null event takes no lock.
#pragma once

#include "platform/win32/Event.h"

namespace velor::acquisition {

class EventLock
{
public:
  explicit EventLock(win32::Event* event) : event_(event)
  {
    if (event_) {
      event_->Wait(win32::INFINITE);
    }
  }
  EventLock(const EventLock&) = delete;
  EventLock& operator=(const EventLock&) = delete;
  ~EventLock()
  {
    if (event_) {
      event_->Set();
    }
  }

private:
  win32::Event* event_;
};

} // namespace velor::acquisition
