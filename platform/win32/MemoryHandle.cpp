#include "platform/win32/MemoryHandle.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace win32 {
namespace {

// Sizes of the blocks this module allocated, keyed by address. A block freed by somebody else
// (the TWAIN manager's free) leaves a stale entry that the next allocation at that address
// overwrites.
struct SizeTable
{
  std::mutex lock;
  std::unordered_map<void*, size_t> sizes;
};

SizeTable& Sizes()
{
  static SizeTable* table = new SizeTable; // outlives every static that frees a handle
  return *table;
}

} // namespace

MemoryHandle AllocateMemory(uint32_t /*flags*/, size_t size)
{
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block == nullptr) {
    return nullptr;
  }
  SizeTable& table = Sizes();
  std::lock_guard<std::mutex> guard(table.lock);
  table.sizes[block] = size;
  return block;
}

void* LockMemory(MemoryHandle handle)
{
  return handle;
}

bool UnlockMemory(MemoryHandle handle)
{
  return handle != nullptr;
}

MemoryHandle FreeMemory(MemoryHandle handle)
{
  if (handle == nullptr) {
    return nullptr;
  }
  {
    SizeTable& table = Sizes();
    std::lock_guard<std::mutex> guard(table.lock);
    table.sizes.erase(handle);
  }
  std::free(handle);
  return nullptr;
}

size_t MemorySize(MemoryHandle handle)
{
  if (handle == nullptr) {
    return 0;
  }
  SizeTable& table = Sizes();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.sizes.find(handle);
  return found == table.sizes.end() ? 0 : found->second;
}

} // namespace win32
