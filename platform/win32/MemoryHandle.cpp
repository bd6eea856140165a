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
  ~SizeTable();
};

// Set once the table is gone at module unload: a static destroyed later that still frees a
// handle then frees the block without touching the table. The table itself must be an object
// of this module, not a leaked pointer, so unloading the module leaves nothing behind.
bool gTableGone = false;

SizeTable::~SizeTable()
{
  gTableGone = true;
}

SizeTable* Sizes()
{
  static SizeTable table;
  return gTableGone ? nullptr : &table;
}

} // namespace

MemoryHandle AllocateMemory(uint32_t /*flags*/, size_t size)
{
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block == nullptr) {
    return nullptr;
  }
  if (SizeTable* table = Sizes()) {
    std::lock_guard<std::mutex> guard(table->lock);
    table->sizes[block] = size;
  }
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
  if (SizeTable* table = Sizes()) {
    std::lock_guard<std::mutex> guard(table->lock);
    table->sizes.erase(handle);
  }
  std::free(handle);
  return nullptr;
}

size_t MemorySize(MemoryHandle handle)
{
  if (handle == nullptr) {
    return 0;
  }
  SizeTable* table = Sizes();
  if (table == nullptr) {
    return 0;
  }
  std::lock_guard<std::mutex> guard(table->lock);
  const auto found = table->sizes.find(handle);
  return found == table->sizes.end() ? 0 : found->second;
}

} // namespace win32
