#include "platform/win32/ExitGate.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

// The C++ runtime's registration of a module's exit handlers, which the module's static
// destructors use too; __dso_handle names the module that this copy of the code belongs to.
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* module);
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;

namespace win32 {
namespace {

// Plain atomics: nothing here has a destructor, so the gate outlives every static of the module
// and stays usable by a thread that the exit leaves running.
std::atomic<bool> gClosing{false};
std::atomic<int> gWorking{0};
// Work of the calling thread, which its own exit (a callback that ends the process) must not
// wait for.
thread_local int tWorking = 0;

// A thread that is slow to reach a checkpoint is not waited for beyond this.
constexpr auto kLongestWait = std::chrono::seconds(10);

void OnModuleExit(void*)
{
  gClosing.store(true);
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  while (gWorking.load() > tWorking && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

[[noreturn]] void Park()
{
  gWorking.fetch_sub(1);
  --tWorking;
  for (;;)
    ::pause();
}

} // namespace

void ExitGate::Arm()
{
  // Registered for this module: run at exit and when the module is unloaded, before every
  // handler registered earlier.
  __cxa_atexit(&OnModuleExit, nullptr, &__dso_handle);
}

bool ExitGate::Closing()
{
  return gClosing.load();
}

void ExitGate::Checkpoint()
{
  if (gClosing.load() && tWorking > 0)
    Park();
}

ExitGate::Work::Work()
{
  gWorking.fetch_add(1);
  ++tWorking;
  Checkpoint();
}

ExitGate::Work::~Work()
{
  --tWorking;
  gWorking.fetch_sub(1);
}

ExitGate::Away::Away()
{
  --tWorking;
  gWorking.fetch_sub(1);
}

ExitGate::Away::~Away()
{
  gWorking.fetch_add(1);
  ++tWorking;
  Checkpoint();
}

} // namespace win32
