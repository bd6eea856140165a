#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

// A movable global memory block. As the Linux TWAIN manager does it, a handle is the address
// of a calloc'ed block: locking returns that address, and an application may release it with
// the manager's free. The block's size is kept beside it.
using MemoryHandle = void*;

// Allocation flags as the callers spell them; every block is zero-filled and never moves.
constexpr uint32_t kMemoryFixed = 0x0000;
constexpr uint32_t kMemoryMoveable = 0x0002;
constexpr uint32_t kMemoryZeroInit = 0x0040;

// A zero-filled block of size bytes (at least one byte is reserved for size 0); null when memory
// is short.
MemoryHandle AllocateMemory(uint32_t flags, size_t size);
// The block's address; null for a null handle.
void* LockMemory(MemoryHandle handle);
// Always true for a live handle; there is nothing to unlock.
bool UnlockMemory(MemoryHandle handle);
// Frees the block; returns null on success, as the Windows call does (and for a null handle).
MemoryHandle FreeMemory(MemoryHandle handle);
// The size asked for at allocation; 0 for a handle this module did not allocate.
size_t MemorySize(MemoryHandle handle);

} // namespace win32
