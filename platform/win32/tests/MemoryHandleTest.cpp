// Global memory handles as the TWAIN manager's memory functions see them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/win32/MemoryHandle.h"

namespace {

TEST(MemoryHandleTest, BlocksAreZeroedSizedAndTheirOwnAddress)
{
  win32::MemoryHandle handle = win32::AllocateMemory(win32::kMemoryMoveable, 1000);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(win32::MemorySize(handle), 1000u);
  auto* bytes = static_cast<uint8_t*>(win32::LockMemory(handle));
  EXPECT_EQ(bytes, handle) << "the handle is the block's address";
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(bytes[i], 0) << i;
  }
  std::memset(bytes, 0x5A, 1000);
  EXPECT_TRUE(win32::UnlockMemory(handle));
  EXPECT_EQ(win32::FreeMemory(handle), nullptr);

  win32::MemoryHandle empty = win32::AllocateMemory(win32::kMemoryFixed, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(win32::MemorySize(empty), 0u);
  win32::FreeMemory(empty);

  EXPECT_EQ(win32::LockMemory(nullptr), nullptr);
  EXPECT_FALSE(win32::UnlockMemory(nullptr));
  EXPECT_EQ(win32::FreeMemory(nullptr), nullptr);
  EXPECT_EQ(win32::MemorySize(nullptr), 0u);
}

TEST(MemoryHandleTest, ApplicationMayFreeWithTheCLibrary)
{
  // A TWAIN application releases our images through the manager, whose free is the C
  // library's; our table then only holds a stale size that the next block replaces.
  win32::MemoryHandle handle = win32::AllocateMemory(win32::kMemoryMoveable, 64);
  ASSERT_NE(handle, nullptr);
  std::free(handle);
  win32::MemoryHandle next = win32::AllocateMemory(win32::kMemoryMoveable, 32);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(win32::MemorySize(next), 32u);
  win32::FreeMemory(next);
}

} // namespace
