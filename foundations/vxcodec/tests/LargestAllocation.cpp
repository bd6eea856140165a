// The allocation view of LargestAllocation.h in a program built without a sanitizer: the program
// takes the C allocator's entry points itself (the dynamic linker binds every library's malloc,
// calloc and realloc to the program's own), reports each size, and hands the call to the C
// library's allocator, whose free releases the blocks as ever. Under a sanitizer its allocator
// reports the sizes instead and this file holds nothing.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELOR_TEST_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                          \
    __has_feature(memory_sanitizer)
#define VELOR_TEST_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace codectest {
// The observer a LargestAllocation installs; null while none is.
using AllocationObserver = void (*)(std::size_t);
} // namespace codectest

#ifndef VELOR_TEST_SANITIZED_ALLOCATOR

#include <atomic>

namespace {
std::atomic<codectest::AllocationObserver> observer{nullptr};

void Note(std::size_t bytes)
{
  if (const codectest::AllocationObserver note = observer.load(std::memory_order_relaxed))
    note(bytes);
}
} // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void velor_test_observe_allocations(codectest::AllocationObserver note)
{
  observer.store(note);
}

void* malloc(std::size_t size) noexcept
{
  Note(size);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
  Note(count != 0 && size > static_cast<std::size_t>(-1) / count ? static_cast<std::size_t>(-1)
                                                                  : count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
  Note(size);
  return __libc_realloc(block, size);
}
}

#endif
