#include "foundations/imaging/LargeBlockCache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELOR_BLOCKS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELOR_BLOCKS_POISONED 1
#endif
#endif

#if defined(VELOR_BLOCKS_POISONED)
#include <sanitizer/asan_interface.h>
#endif

namespace velor::imaging {

namespace {

// A cached block is out of bounds for the address checker while it waits, so that a plane used
// after its image released it is still caught.
void Poison(std::byte* data, size_t bytes)
{
#if defined(VELOR_BLOCKS_POISONED)
  ASAN_POISON_MEMORY_REGION(data, bytes);
#else
  (void)data;
  (void)bytes;
#endif
}

void Unpoison(std::byte* data, size_t bytes)
{
#if defined(VELOR_BLOCKS_POISONED)
  ASAN_UNPOISON_MEMORY_REGION(data, bytes);
#else
  (void)data;
  (void)bytes;
#endif
}

size_t PageBytes()
{
  static const size_t page = [] {
    const long bytes = sysconf(_SC_PAGESIZE);
    return bytes > 0 ? static_cast<size_t>(bytes) : size_t{4096};
  }();
  return page;
}

std::byte* MapFresh(size_t bytes)
{
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return data == MAP_FAILED ? nullptr : static_cast<std::byte*>(data);
}

void Unmap(LargeBlockCache::Block block)
{
  Unpoison(block.data, block.bytes);
  munmap(block.data, block.bytes);
}

// The resident pages of [data, data + bytes); 0 when the kernel cannot tell.
size_t ResidentPages(std::byte* data, size_t bytes)
{
  std::vector<unsigned char> resident(bytes / PageBytes());
  if (mincore(data, bytes, resident.data()) != 0) {
    return 0;
  }
  size_t count = 0;
  for (const unsigned char page : resident) {
    count += page & 1u;
  }
  return count;
}

struct Cached
{
  size_t bytes = 0;
  const void* mapping = nullptr;
  uint64_t released = 0; // when it was given back, for the eviction order
};

// Set when the cache is gone (the program or the module that holds it ending): blocks released
// after that, by images in static storage, are unmapped at once.
std::atomic<bool> cacheClosed{false};

struct Cache
{
  Cache() = default;
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;
  // Every cached block is unmapped: a module unloaded leaves no mapping behind.
  ~Cache()
  {
    for (const auto& [data, cached] : blocks) {
      Unmap({data, cached.bytes, nullptr});
    }
    cacheClosed = true;
  }

  std::mutex mutex;
  std::map<std::byte*, Cached> blocks; // by address, so that split pieces can be joined
  size_t bytes = 0;
  uint64_t clock = 0;
};

Cache& TheCache()
{
  static Cache cache;
  return cache;
}

} // namespace

LargeBlockCache::Block LargeBlockCache::Take(size_t bytes)
{
  if (bytes == 0 || bytes > SIZE_MAX - PageBytes()) {
    return {};
  }
  const size_t wanted = (bytes + PageBytes() - 1) & ~(PageBytes() - 1);
  Block block;
  if (!cacheClosed) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto best = cache.blocks.end();
    auto largest = cache.blocks.end();
    size_t wholeFits = 0;
    for (auto it = cache.blocks.begin(); it != cache.blocks.end(); ++it) {
      if (it->second.bytes >= wanted &&
          (best == cache.blocks.end() || it->second.bytes < best->second.bytes)) {
        best = it;
      }
      if (it->second.bytes >= wanted && it->second.bytes / 2 <= wanted) {
        ++wholeFits;
      }
      if (largest == cache.blocks.end() || it->second.bytes > largest->second.bytes) {
        largest = it;
      }
    }
    if (wholeFits > 1) {
      // Of the blocks that fit whole, the one with the most of the request's pages resident: a
      // block of which an earlier user touched only a part would otherwise fault the rest in.
      size_t bestResident = ResidentPages(best->first, wanted);
      for (auto it = cache.blocks.begin(); it != cache.blocks.end(); ++it) {
        if (it != best && it->second.bytes >= wanted && it->second.bytes / 2 <= wanted) {
          const size_t resident = ResidentPages(it->first, wanted);
          if (resident > bestResident) {
            best = it;
            bestResident = resident;
          }
        }
      }
    }
    if (best != cache.blocks.end()) {
      block = {best->first, best->second.bytes, best->second.mapping};
      const Cached kept = best->second;
      cache.blocks.erase(best);
      if (block.bytes / 2 > wanted) {
        // The rest of a block much larger than the request stays cached, mapped as it is.
        cache.blocks.emplace(block.data + wanted,
                             Cached{block.bytes - wanted, kept.mapping, kept.released});
        block.bytes = wanted;
      }
      cache.bytes -= block.bytes;
      Unpoison(block.data, block.bytes);
      return block;
    }
    if (largest != cache.blocks.end()) {
      block = {largest->first, largest->second.bytes, nullptr};
      cache.bytes -= block.bytes;
      cache.blocks.erase(largest);
    }
  }
  if (block.data != nullptr) {
    // Grown where it lies, or moved whole: the pages it has stay resident either way.
    Unpoison(block.data, block.bytes);
    void* grown = mremap(block.data, block.bytes, wanted, MREMAP_MAYMOVE);
    if (grown != MAP_FAILED) {
      return {static_cast<std::byte*>(grown), wanted, grown};
    }
    munmap(block.data, block.bytes);
  }
  block.data = MapFresh(wanted);
  block.bytes = block.data != nullptr ? wanted : 0;
  block.mapping = block.data;
  return block;
}

void LargeBlockCache::Give(Block block)
{
  if (block.data == nullptr || block.bytes == 0) {
    return;
  }
  if (cacheClosed) {
    Unmap(block);
    return;
  }
  Poison(block.data, block.bytes);
  std::vector<Block> evicted;
  {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    Cached entry{block.bytes, block.mapping, ++cache.clock};
    cache.bytes += block.bytes;
    auto next = cache.blocks.lower_bound(block.data);
    if (next != cache.blocks.begin()) {
      auto previous = std::prev(next);
      if (previous->first + previous->second.bytes == block.data &&
          previous->second.mapping == block.mapping) {
        block.data = previous->first;
        entry.bytes += previous->second.bytes;
        cache.blocks.erase(previous);
      }
    }
    if (next != cache.blocks.end() && block.data + entry.bytes == next->first &&
        next->second.mapping == block.mapping) {
      entry.bytes += next->second.bytes;
      cache.blocks.erase(next);
    }
    cache.blocks.emplace(block.data, entry);
    while (cache.bytes > kCachedBytes) {
      auto oldest = cache.blocks.begin();
      for (auto it = cache.blocks.begin(); it != cache.blocks.end(); ++it) {
        if (it->second.released < oldest->second.released) {
          oldest = it;
        }
      }
      evicted.push_back({oldest->first, oldest->second.bytes, nullptr});
      cache.bytes -= oldest->second.bytes;
      cache.blocks.erase(oldest);
    }
  }
  for (const Block& gone : evicted) {
    Unmap(gone);
  }
}

size_t LargeBlockCache::CachedBytes()
{
  if (cacheClosed) {
    return 0;
  }
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.bytes;
}

void LargeBlockCache::Drain()
{
  std::vector<Block> drained;
  if (!cacheClosed) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (const auto& [data, cached] : cache.blocks) {
      drained.push_back({data, cached.bytes, nullptr});
    }
    cache.blocks.clear();
    cache.bytes = 0;
  }
  for (const Block& gone : drained) {
    Unmap(gone);
  }
}

} // namespace velor::imaging
