// The process-wide cache of large blocks: a released block serves the next request that it
// holds, a much larger one is split, a smaller one is grown keeping its resident pages, the
// pieces of a split block are joined again, the cache stays within its bound, a drain unmaps
// everything, and blocks move between threads. Residency is read from the kernel (mincore), not
// from our own books.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "foundations/imaging/LargeBlockCache.h"
#include "foundations/imaging/VXImageMemory.h"
#include "foundations/imaging/VXMemory.h"

using velor::imaging::LargeBlockCache;

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

size_t Page()
{
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The pages of [data, data + bytes) that are resident; -1 when part of it is not mapped.
long ResidentPages(const std::byte* data, size_t bytes)
{
  std::vector<unsigned char> resident((bytes + Page() - 1) / Page());
  if (mincore(const_cast<std::byte*>(data), bytes, resident.data()) != 0)
    return -1;
  long count = 0;
  for (unsigned char r : resident)
    count += r & 1;
  return count;
}

void Touch(LargeBlockCache::Block block, uint8_t value)
{
  std::memset(block.data, value, block.bytes);
}

TEST(LargeBlockCache, ReusesSplitsAndJoinsReleasedBlocks)
{
  LargeBlockCache::Drain();
  ASSERT_EQ(LargeBlockCache::CachedBytes(), 0u);
  const LargeBlockCache::Block a = LargeBlockCache::Take(8 * kMegabyte + 1);
  ASSERT_NE(a.data, nullptr);
  EXPECT_EQ(a.bytes, 8 * kMegabyte + Page()) << "whole pages";
  Touch(a, 1);
  LargeBlockCache::Give(a);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), a.bytes);

  // A request the block holds within twice its size takes it whole.
  LargeBlockCache::Block b = LargeBlockCache::Take(5 * kMegabyte);
  EXPECT_EQ(b.data, a.data);
  EXPECT_EQ(b.bytes, a.bytes);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), 0u);
  LargeBlockCache::Give(b);

  // A much smaller one takes the front; the rest stays cached and resident.
  b = LargeBlockCache::Take(2 * kMegabyte);
  EXPECT_EQ(b.data, a.data);
  EXPECT_EQ(b.bytes, 2 * kMegabyte);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), a.bytes - 2 * kMegabyte);
  const LargeBlockCache::Block c = LargeBlockCache::Take(6 * kMegabyte);
  EXPECT_EQ(c.data, a.data + 2 * kMegabyte);
  EXPECT_EQ(ResidentPages(c.data, 6 * kMegabyte), static_cast<long>(6 * kMegabyte / Page()));
  // Given back in either order, the halves are one block again.
  LargeBlockCache::Give(c);
  LargeBlockCache::Give(b);
  const LargeBlockCache::Block whole = LargeBlockCache::Take(8 * kMegabyte);
  EXPECT_EQ(whole.data, a.data);
  EXPECT_EQ(whole.bytes, a.bytes);
  LargeBlockCache::Give(whole);

  LargeBlockCache::Drain();
  EXPECT_EQ(LargeBlockCache::CachedBytes(), 0u);
  EXPECT_EQ(ResidentPages(a.data, a.bytes), -1) << "a drained block is unmapped";
  EXPECT_EQ(LargeBlockCache::Take(0).data, nullptr);
  LargeBlockCache::Give({});
}

// Where a block stops being taken whole: at twice the request it is, a page more is split.
TEST(LargeBlockCache, SplitsOnlyBlocksMoreThanTwiceTheRequest)
{
  const struct
  {
    size_t cached;
    size_t request;
    size_t taken;
  } cases[] = {
      {4 * kMegabyte, 2 * kMegabyte, 4 * kMegabyte},          // exactly twice: whole
      {4 * kMegabyte + Page(), 2 * kMegabyte, 2 * kMegabyte}, // a page more: split
      {4 * kMegabyte, 2 * kMegabyte + 1, 4 * kMegabyte},
      {4 * kMegabyte, 4 * kMegabyte, 4 * kMegabyte},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cached << " for " << c.request);
    LargeBlockCache::Drain();
    const LargeBlockCache::Block block = LargeBlockCache::Take(c.cached);
    ASSERT_EQ(block.bytes, c.cached);
    LargeBlockCache::Give(block);
    const LargeBlockCache::Block taken = LargeBlockCache::Take(c.request);
    EXPECT_EQ(taken.data, block.data);
    EXPECT_EQ(taken.bytes, c.taken);
    EXPECT_EQ(LargeBlockCache::CachedBytes(), c.cached - c.taken);
    LargeBlockCache::Give(taken);
  }
  LargeBlockCache::Drain();
}

// Of the cached blocks that hold a request, the smallest serves it.
TEST(LargeBlockCache, TakesTheClosestFit)
{
  LargeBlockCache::Drain();
  const LargeBlockCache::Block small = LargeBlockCache::Take(4 * kMegabyte);
  const LargeBlockCache::Block large = LargeBlockCache::Take(8 * kMegabyte);
  ASSERT_NE(small.data, nullptr);
  ASSERT_NE(large.data, nullptr);
  LargeBlockCache::Give(large);
  LargeBlockCache::Give(small);
  // Both hold 3 MB: the smaller block goes whole, the larger stays as it is.
  LargeBlockCache::Block taken = LargeBlockCache::Take(3 * kMegabyte);
  EXPECT_EQ(taken.data, small.data);
  EXPECT_EQ(taken.bytes, small.bytes);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), large.bytes);
  LargeBlockCache::Give(taken);
  // Only the larger holds 5 MB.
  taken = LargeBlockCache::Take(5 * kMegabyte);
  EXPECT_EQ(taken.data, large.data);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), small.bytes);
  LargeBlockCache::Give(taken);
  LargeBlockCache::Drain();
}

// Two mappings that happen to lie side by side stay two blocks in the cache: joined, a request
// for both would be served across the boundary of two mappings (which a later grow or unmap of
// either would tear).
TEST(LargeBlockCache, BlocksOfDifferentMappingsAreNotJoined)
{
  LargeBlockCache::Drain();
  // Fresh mappings, one after another; the kernel places each below the last as a rule.
  std::vector<LargeBlockCache::Block> held;
  const LargeBlockCache::Block* lower = nullptr;
  const LargeBlockCache::Block* upper = nullptr;
  held.reserve(8);
  for (int i = 0; i < 8 && lower == nullptr; ++i) {
    held.push_back(LargeBlockCache::Take(2 * kMegabyte));
    ASSERT_NE(held.back().data, nullptr);
    for (size_t j = 0; j + 1 < held.size() && lower == nullptr; ++j) {
      for (const auto& [a, b] : {std::pair{&held[j], &held.back()}, {&held.back(), &held[j]}}) {
        if (a->data + a->bytes == b->data) {
          lower = a;
          upper = b;
          break;
        }
      }
    }
  }
  if (lower == nullptr) {
    for (const auto& block : held)
      LargeBlockCache::Give(block);
    LargeBlockCache::Drain();
    GTEST_SKIP() << "no two mappings side by side";
  }
  const LargeBlockCache::Block first = *lower;
  const size_t both = lower->bytes + upper->bytes;
  LargeBlockCache::Give(*lower);
  LargeBlockCache::Give(*upper);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), both);
  const LargeBlockCache::Block taken = LargeBlockCache::Take(both);
  ASSERT_NE(taken.data, nullptr);
  EXPECT_NE(taken.data, first.data) << "the two mappings were served as one block";
  LargeBlockCache::Give(taken);
  for (const auto& block : held)
    if (&block != lower && &block != upper)
      LargeBlockCache::Give(block);
  LargeBlockCache::Drain();
}

TEST(LargeBlockCache, GrowsTheLargestBlockKeepingItsPages)
{
  LargeBlockCache::Drain();
  const LargeBlockCache::Block small = LargeBlockCache::Take(2 * kMegabyte);
  const LargeBlockCache::Block large = LargeBlockCache::Take(3 * kMegabyte);
  ASSERT_NE(small.data, nullptr);
  ASSERT_NE(large.data, nullptr);
  Touch(small, 2);
  Touch(large, 3);
  LargeBlockCache::Give(small);
  LargeBlockCache::Give(large);
  const size_t cached = LargeBlockCache::CachedBytes();
  ASSERT_EQ(cached, 5 * kMegabyte);
  // Nothing cached holds 16 MB: the larger block grows, keeping every page it had, and the
  // smaller one, mapped apart, stays cached as it was.
  const LargeBlockCache::Block grown = LargeBlockCache::Take(16 * kMegabyte);
  ASSERT_NE(grown.data, nullptr);
  EXPECT_EQ(grown.bytes, 16 * kMegabyte);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), small.bytes);
  EXPECT_EQ(ResidentPages(grown.data, large.bytes), static_cast<long>(large.bytes / Page()));
  EXPECT_EQ(ResidentPages(grown.data + large.bytes, 16 * kMegabyte - large.bytes), 0);
  EXPECT_EQ(static_cast<uint8_t>(grown.data[large.bytes - 1]), 3) << "grown, not mapped afresh";
  EXPECT_EQ(LargeBlockCache::Take(small.bytes).data, small.data);
  LargeBlockCache::Give(small);
  Touch(grown, 4);
  LargeBlockCache::Give(grown);
  LargeBlockCache::Drain();
}

TEST(LargeBlockCache, UnmapsTheBlocksReleasedLongestAgoBeyondItsBound)
{
  LargeBlockCache::Drain();
  const size_t size = LargeBlockCache::kCachedBytes / 2 + kMegabyte;
  std::vector<LargeBlockCache::Block> blocks;
  for (int i = 0; i < 3; ++i) {
    blocks.push_back(LargeBlockCache::Take(size));
    ASSERT_NE(blocks.back().data, nullptr);
    blocks.back().data[0] = std::byte{1}; // one resident page each, the rest never touched
  }
  for (const LargeBlockCache::Block& block : blocks) {
    LargeBlockCache::Give(block);
    EXPECT_LE(LargeBlockCache::CachedBytes(), LargeBlockCache::kCachedBytes);
  }
  EXPECT_EQ(LargeBlockCache::CachedBytes(), size);
  EXPECT_EQ(ResidentPages(blocks[0].data, size), -1);
  EXPECT_EQ(ResidentPages(blocks[2].data, size), 1);
  EXPECT_EQ(LargeBlockCache::Take(size).data, blocks[2].data);
  LargeBlockCache::Give(blocks[2]);
  LargeBlockCache::Drain();
}

TEST(LargeBlockCache, BlocksTakenOnOneThreadAreReleasedOnAnother)
{
  LargeBlockCache::Drain();
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  std::atomic<int> damaged{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &damaged] {
      for (int round = 0; round < kRounds; ++round) {
        const size_t size = (1 + static_cast<size_t>((t + round) % 5)) * kMegabyte;
        LargeBlockCache::Block block = LargeBlockCache::Take(size);
        if (block.data == nullptr) {
          ++damaged;
          continue;
        }
        const auto mark = static_cast<uint8_t>(t * 50 + round);
        std::memset(block.data, mark, size);
        // Handed to a thread of its own, which checks and releases it.
        std::thread([block, size, mark, &damaged] {
          for (size_t i = 0; i < size; i += 4096)
            if (block.data[i] != std::byte{mark})
              ++damaged;
          LargeBlockCache::Give(block);
        }).join();
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(damaged.load(), 0);
  EXPECT_LE(LargeBlockCache::CachedBytes(), LargeBlockCache::kCachedBytes);
  LargeBlockCache::Drain();
}

TEST(LargeBlockCache, ImagePlanesShareTheCache)
{
  LargeBlockCache::Drain();
  VXMemory memory;
  uint8_t* first = memory.Resize(4 * kMegabyte);
  ASSERT_NE(first, nullptr);
  first[4 * kMegabyte - 1] = 42;
  EXPECT_EQ(memory.Resize(4 * kMegabyte), first) << "the same size keeps the block";
  EXPECT_EQ(first[4 * kMegabyte - 1], 42);
  EXPECT_EQ(LargeBlockCache::CachedBytes(), 0u);
  ASSERT_NE(memory.Resize(3 * kMegabyte), nullptr);
  EXPECT_EQ(memory.GetSize(), 3 * kMegabyte);
  EXPECT_EQ(memory.GetBlock(), first) << "the released block serves the smaller size";
  EXPECT_TRUE(memory.Free());
  EXPECT_EQ(memory.GetBlock(), nullptr);
  EXPECT_EQ(memory.GetSize(), 0u);
  EXPECT_GE(LargeBlockCache::CachedBytes(), 4 * kMegabyte);
  // An image released on one side is the plane of the next image.
  {
    VXImageMemory image;
    ASSERT_TRUE(image.Allocate(1024, 1024, 1, 16, 0));
    EXPECT_EQ(image.GetMemory().GetBlock(), first);
  }
  uint8_t* small = memory.Resize(1000);
  ASSERT_NE(small, nullptr);
  EXPECT_NE(small, first) << "small blocks come from the heap";
  LargeBlockCache::Drain();
}

} // namespace
