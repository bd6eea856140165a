// The manager's export, with the calling convention and argument types of the public manager.
#include "platform/twaindsm/DsmEntry.h"

#include "platform/twaindsm/DataSourceManager.h"

#if defined(__SANITIZE_THREAD__)
#define VELOR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELOR_THREAD_SANITIZER 1
#endif
#endif

#ifdef VELOR_THREAD_SANITIZER
#include <unistd.h>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace {

// A source's scan thread may hold the last reference to this library and unload it, and the
// application load it again, at the same address, on its own thread. The dynamic loader's lock
// orders the unload before the load, which the race detector cannot see (nor the loader's
// unmapping): the first of the library's statics to be made and the last to go tell it.
struct LoadOrder
{
  LoadOrder() { __tsan_acquire(Key()); }
  ~LoadOrder() { __tsan_release(Key()); }
  // An address that outlives every load of this library.
  static void* Key() { return static_cast<void*>(&environ); }
};

__attribute__((init_priority(101))) LoadOrder gLoadOrder;

} // namespace
#endif

extern "C" __attribute__((visibility("default"))) TW_UINT16
DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
          TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data)
{
  try {
    return DataSourceManager::Instance().Entry(origin, destination, dataGroup, dataArgumentType,
                                               message, data);
  } catch (...) {
    return TWRC_FAILURE;
  }
}
