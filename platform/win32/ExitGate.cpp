#include "platform/win32/ExitGate.h"
#include "platform/win32/ExitGateTestHooks.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
// Counted work of every thread: Work, Stints and promised work.
std::atomic<int> gCounted{0};
std::atomic<bool> gArmed{false};
std::atomic<bool> gGaveUp{false};
// The process's count of module loads when the gate was last registered; 0 before.
std::atomic<uint64_t> gLoadsAtRegistration{0};
// The calling thread's share of gCounted, and how much of it is Work (which stops at
// checkpoints). Its own exit (a callback that ends the process) does not wait for its share.
thread_local int tCounted = 0;
thread_local int tWork = 0;

// A thread that is slow to reach a checkpoint is not waited for beyond this (tests shorten it).
constexpr std::chrono::milliseconds kLongestWait = std::chrono::seconds(10);
std::atomic<int64_t> gLongestWaitMs{kLongestWait.count()};

// The runtime's registration that this module's code would use without the one below.
AtExitFunction ProcessAtExit()
{
  static const auto function =
      reinterpret_cast<AtExitFunction>(::dlsym(RTLD_DEFAULT, "__cxa_atexit"));
  return function;
}

// Whether this module was linked never to be unloaded (-z nodelete).
bool NeverUnloaded()
{
  for (const ElfW(Dyn)* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_FLAGS_1)
      return (entry->d_un.d_val & DF_1_NODELETE) != 0;
  }
  return false;
}

// A module that another thread is loading makes its statics (and registers their exit handlers)
// under the loader's lock: taking the lock once waits until that load is over.
void AwaitLoadsUnderWay()
{
  if (void* program = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD))
    ::dlclose(program);
}

void OnModuleExit(void*)
{
  gClosing.store(true);
  AwaitLoadsUnderWay();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(gLongestWaitMs.load());
  while (gCounted.load() > tCounted && !gGaveUp.load()) {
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
  // All of the thread's counted work, nested calls included, ends here.
  gCounted.fetch_sub(tCounted);
  tCounted = 0;
  tWork = 0;
  for (;;)
    ::pause();
}

// The gate is armed before the module's other statics are made, so that it goes after each of
// them, and an exit while the module is still loading waits for the load to end.
__attribute__((constructor(101))) void ArmAtLoad()
{
  ExitGate::Arm();
}

} // namespace

} // namespace win32

// Every exit handler of this module's statics comes through here (the compiler registers them
// with this name, and a module's own definition wins inside the module). A module that is never
// unloaded keeps its statics for the life of the process; in any other, once the gate is armed,
// the gate follows each of them, so that no static made on first use goes before it at exit.
extern "C" __attribute__((visibility("hidden"))) int __cxa_atexit(void (*function)(void*),
                                                                  void* argument, void* module)
{
  if (module == &__dso_handle && win32::NeverUnloaded())
    return 0;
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

void ExitGate::Close()
{
  gClosing.store(true);
}

void ExitGate::Checkpoint()
{
  if (gClosing.load() && tWork > 0)
    Park();
}

void ExitGate::Promise()
{
  gCounted.fetch_add(1);
}

void ExitGate::Withdraw()
{
  gCounted.fetch_sub(1);
}

ExitGate::Work::Work()
{
  gCounted.fetch_add(1);
  ++tCounted;
  ++tWork;
  Checkpoint();
}

ExitGate::Work::Work(Promised)
{
  ++tCounted;
  ++tWork;
  Checkpoint();
}

ExitGate::Work::~Work()
{
  --tWork;
  --tCounted;
  gCounted.fetch_sub(1);
}

ExitGate::Stint::Stint()
{
  // Counted before the look at the gate, which marks the exit before it counts: either the exit
  // waits for this one or it is refused.
  gCounted.fetch_add(1);
  ++tCounted;
  refused_ = gClosing.load();
  if (refused_)
    errno = ESHUTDOWN;
}

ExitGate::Stint::~Stint()
{
  --tCounted;
  gCounted.fetch_sub(1);
}

ExitGate::Away::Away() : counted_(tCounted)
{
  // The thread's whole share steps away, nested calls included; nothing when it has none.
  gCounted.fetch_sub(counted_);
  tCounted = 0;
}

ExitGate::Away::~Away()
{
  gCounted.fetch_add(counted_);
  tCounted = counted_;
  Checkpoint();
}

void SetLongestExitWaitForTesting(std::chrono::milliseconds wait)
{
  gLongestWaitMs.store(wait.count());
}

} // namespace win32
