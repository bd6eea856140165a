// The largest single heap allocation made while a scope lives (every library's allocations
// included): as the sanitizer's allocator sees it, and in a build without a sanitizer as the test
// program's own malloc, calloc and realloc see it (LargestAllocation.cpp, linked into the
// programs that use this header). Available() is false only where neither view is there.
#pragma once

#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace velor::testing {

// Reports the size of every later malloc, calloc and realloc of the program to `note`; false in a
// build with a sanitizer, whose allocator has its own hooks.
bool ObserveAllocations(void (*note)(size_t bytes));

class LargestAllocation
{
public:
  static bool Available() { return Installed(); }

  LargestAllocation()
  {
    Installed();
    Largest().store(0);
    Recording().store(true);
  }
  ~LargestAllocation() { Recording().store(false); }
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;

  size_t Bytes() const { return Largest().load(); }

private:
  static std::atomic<size_t>& Largest()
  {
    static std::atomic<size_t> largest{0};
    return largest;
  }
  static std::atomic<bool>& Recording()
  {
    static std::atomic<bool> recording{false};
    return recording;
  }
  static void OnSize(size_t bytes)
  {
    if (!Recording().load(std::memory_order_relaxed))
      return;
    size_t seen = Largest().load(std::memory_order_relaxed);
    while (bytes > seen && !Largest().compare_exchange_weak(seen, bytes)) {
    }
  }
  static void OnMalloc(const volatile void*, size_t bytes) { OnSize(bytes); }
  static void OnFree(const volatile void*) {}
  // The hooks cannot be removed again: installed once, they record only inside a scope.
  static bool Installed()
  {
    static const bool installed = [] {
      if (__sanitizer_install_malloc_and_free_hooks != nullptr)
        return __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
      return ObserveAllocations(OnSize);
    }();
    return installed;
  }
};

} // namespace velor::testing
