// The allocation view of LargestAllocation.h in a program built without a sanitizer: the program
// takes the C allocator's entry points itself (the dynamic linker binds every library's malloc,
// calloc and realloc to the program's own), reports each size, and hands the call to the C
// library's allocator, whose free releases the blocks as ever. Under a sanitizer its allocator
// reports the sizes instead and nothing is taken over. Only programs that use LargestAllocation
// link this object.
#include "testing/LargestAllocation.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELOR_TEST_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VELOR_TEST_SANITIZED_ALLOCATOR 1
#endif
#endif

#ifdef VELOR_TEST_SANITIZED_ALLOCATOR

namespace velor::testing {
bool ObserveAllocations(void (*)(size_t))
{
  return false;
}
} // namespace velor::testing

#else

namespace {
std::atomic<void (*)(size_t)> observer{nullptr};

void Note(size_t bytes)
{
  if (void (*note)(size_t) = observer.load(std::memory_order_relaxed))
    note(bytes);
}
} // namespace

namespace velor::testing {
bool ObserveAllocations(void (*note)(size_t))
{
  observer.store(note);
  return true;
}
} // namespace velor::testing

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) noexcept
{
  Note(size);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept
{
  Note(count != 0 && size > static_cast<size_t>(-1) / count ? static_cast<size_t>(-1)
                                                            : count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept
{
  Note(size);
  return __libc_realloc(block, size);
}
}

#endif
