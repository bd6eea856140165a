#include "platform/win32/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace win32 {
namespace {

// The one lock and condition of every event. A thread may still wait on it when the process
// exits (a plug-in's writer between two images): destroying the condition under a waiter would
// block the exit for good, so it is then left to the end of the process.
struct EventState
{
  EventState() { new (&storage) std::condition_variable(); }
  ~EventState()
  {
    std::lock_guard<std::mutex> guard(lock);
    if (waiters == 0)
      Changed().~condition_variable();
  }
  EventState(const EventState&) = delete;
  EventState& operator=(const EventState&) = delete;

  std::condition_variable& Changed()
  {
    return *std::launder(reinterpret_cast<std::condition_variable*>(&storage));
  }

  std::mutex lock;
  int32_t waiters = 0; // guarded by lock
  alignas(std::condition_variable) unsigned char storage[sizeof(std::condition_variable)];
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
  state.Changed().notify_all();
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
  ++state.waiters;
  bool signalled = true;
  if (timeoutMs == INFINITE) {
    state.Changed().wait(guard, ready);
  } else {
    signalled = state.Changed().wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
  }
  --state.waiters;
  if (!signalled) {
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
