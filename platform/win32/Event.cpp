#include "platform/win32/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace win32 {
namespace {

struct EventState
{
  std::mutex lock;
  std::condition_variable changed;
};

EventState& State()
{
  static EventState state;
  return state;
}

} // namespace

Event::Event(bool manualReset, bool initialState)
    : manualReset_(manualReset), signalled_(initialState)
{
}

Event::~Event() = default;

void Event::Set()
{
  EventState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    signalled_ = true;
  }
  state.changed.notify_all();
}

void Event::Reset()
{
  std::lock_guard<std::mutex> guard(State().lock);
  signalled_ = false;
}

uint32_t Event::Wait(uint32_t timeoutMs)
{
  return WaitForEvents({this}, false, timeoutMs);
}

uint32_t WaitForEvents(std::initializer_list<Event*> events, bool waitAll, uint32_t timeoutMs)
{
  if (events.size() == 0) {
    return WAIT_FAILED;
  }
  for (Event* event : events) {
    if (!event) {
      return WAIT_FAILED;
    }
  }
  EventState& state = State();
  std::unique_lock<std::mutex> guard(state.lock);
  // Every event the wait asks for, or any one of them, is signalled; first is the first
  // signalled one in list order.
  Event* first = nullptr;
  auto ready = [&] {
    first = nullptr;
    bool all = true;
    for (Event* event : events) {
      if (!event->signalled_) {
        all = false;
      } else if (!first) {
        first = event;
      }
    }
    return waitAll ? all : first != nullptr;
  };
  if (timeoutMs == INFINITE) {
    state.changed.wait(guard, ready);
  } else if (!state.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready)) {
    return WAIT_TIMEOUT;
  }
  if (!waitAll) {
    if (!first->manualReset_) {
      first->signalled_ = false;
    }
    uint32_t index = 0;
    for (Event* event : events) {
      if (event == first) {
        break;
      }
      ++index;
    }
    return WAIT_OBJECT_0 + index;
  }
  for (Event* event : events) {
    if (!event->manualReset_) {
      event->signalled_ = false;
    }
  }
  return WAIT_OBJECT_0;
}

} // namespace win32
