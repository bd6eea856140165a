#include "platform/win32/ExitGate.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;
extern "C" __attribute__((visibility("hidden"))) int __cxa_atexit(void (*function)(void*),
                                                                  void* argument, void* module);

namespace win32 {
namespace {

using AtExitFunction = int (*)(void (*)(void*), void*, void*);

// Plain atomics: nothing here has a destructor, so the gate outlives every static of the module
// and stays usable by a thread that the exit leaves running.
std::atomic<bool> gClosing{false};
std::atomic<int> gWorking{0};
std::atomic<bool> gArmed{false};
std::atomic<bool> gGaveUp{false};
// The process's count of module loads when the gate was last registered; 0 before.
std::atomic<uint64_t> gLoadsAtRegistration{0};
// Work of the calling thread, which its own exit (a callback that ends the process) must not
// wait for.
thread_local int tWorking = 0;
// Whether the calling thread runs the exit: it never stops at a checkpoint (the statics' own
// destructors may call into the module's work).
thread_local bool tExiting = false;

// A thread that is slow to reach a checkpoint is not waited for beyond this.
constexpr auto kLongestWait = std::chrono::seconds(10);

// The runtime's registration that this module's code would use without the one below.
AtExitFunction ProcessAtExit()
{
  static const auto function =
      reinterpret_cast<AtExitFunction>(::dlsym(RTLD_DEFAULT, "__cxa_atexit"));
  return function;
}

void OnModuleExit(void*)
{
  tExiting = true;
  gClosing.store(true);
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  while (gWorking.load() > tWorking && !gGaveUp.load()) {
    if (std::chrono::steady_clock::now() > deadline)
      gGaveUp.store(true); // and the gate's other registrations do not wait again
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void RegisterGate()
{
  // Registered for this module: run at exit and when the module is unloaded, before every
  // handler registered earlier.
  ProcessAtExit()(&OnModuleExit, nullptr, &__dso_handle);
}

// Modules loaded into the process so far (it only grows).
uint64_t ModuleLoads()
{
  uint64_t loads = 0;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* out) {
        if (size >= offsetof(dl_phdr_info, dlpi_adds) + sizeof(info->dlpi_adds))
          *static_cast<uint64_t*>(out) = info->dlpi_adds;
        return 1;
      },
      &loads);
  return loads;
}

[[noreturn]] void Park()
{
  // All of the thread's work, nested calls included, ends here.
  gWorking.fetch_sub(tWorking);
  tWorking = 0;
  for (;;)
    ::pause();
}

} // namespace

} // namespace win32

// Every exit handler of this module's statics comes through here (the compiler registers them
// with this name, and a module's own definition wins inside the module): once the gate is armed,
// it follows each of them, so that no static made on first use goes before it at exit.
extern "C" __attribute__((visibility("hidden"))) int __cxa_atexit(void (*function)(void*),
                                                                  void* argument, void* module)
{
  const int result = win32::ProcessAtExit()(function, argument, module);
  if (result == 0 && module == &__dso_handle && win32::gArmed.load())
    win32::RegisterGate();
  return result;
}

namespace win32 {

void ExitGate::Arm()
{
  gArmed.store(true);
  const uint64_t loads = ModuleLoads();
  // Statics of modules loaded since the last registration would go before the gate.
  if (gLoadsAtRegistration.exchange(loads) != loads)
    RegisterGate();
}

bool ExitGate::Closing()
{
  return gClosing.load();
}

void ExitGate::Checkpoint()
{
  if (gClosing.load() && tWorking > 0 && !tExiting)
    Park();
}

ExitGate::Work::Work()
{
  gWorking.fetch_add(1);
  ++tWorking;
  Checkpoint();
}

void ExitGate::Promise()
{
  gWorking.fetch_add(1);
}

void ExitGate::Withdraw()
{
  gWorking.fetch_sub(1);
}

ExitGate::Work::Work(Promised)
{
  ++tWorking;
  Checkpoint();
}

ExitGate::Work::~Work()
{
  --tWorking;
  gWorking.fetch_sub(1);
}

ExitGate::Away::Away() : away_(tWorking > 0)
{
  if (!away_)
    return;
  --tWorking;
  gWorking.fetch_sub(1);
}

ExitGate::Away::~Away()
{
  if (!away_)
    return;
  gWorking.fetch_add(1);
  ++tWorking;
  Checkpoint();
}

ExitGate::Stint::Stint()
{
  // Counted before the look at the gate, which sets it before it counts: either the exit waits
  // for this piece or the piece is refused.
  gWorking.fetch_add(1);
  refused_ = gClosing.load();
}

ExitGate::Stint::~Stint()
{
  gWorking.fetch_sub(1);
}

} // namespace win32
