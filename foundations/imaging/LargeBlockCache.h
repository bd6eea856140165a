#pragma once

#include <cstddef>

namespace velor::imaging {

// The process-wide cache of large blocks (a megabyte and more) behind the image planes and the
// scratch memory of the filters. Such blocks are mapped from the system directly, not taken from
// the heap, and a released block stays mapped in the cache: fresh memory costs a page fault per
// page on its first touch, which on images of tens of megabytes outweighs most of the work done
// on them, and the next image of the same size finds its pages already there.
//
// A request takes the smallest cached block that holds it (a block more than twice the request
// is split, and the rest stays cached); when none does, the largest cached block is grown to
// the request in place, keeping the pages it has; a fresh mapping is made only when the cache is
// empty. So the resident memory stays close to the largest set of blocks alive at once, instead
// of the live blocks plus every stale one. The pieces of a split block are joined again when
// both are back; blocks mapped apart stay apart, so that a filter run after run finds each of
// its planes where the last run left it, with every page it touched.
//
// The cache holds at most kCachedBytes: enough for the working planes of the largest images
// processed (a 2400 x 3000 cephalometric image and its float planes); beyond it the blocks
// released longest ago are unmapped. Blocks may be released on another thread than the one that
// took them. The contents of a block are never initialised. When the program or the module that
// holds the cache ends, every cached block is unmapped.
class LargeBlockCache
{
public:
  // Requests smaller than this are for the heap; the cache refuses none, though.
  static constexpr size_t kSmallestBlock = size_t{1} << 20;
  static constexpr size_t kCachedBytes = size_t{256} << 20;

  struct Block
  {
    std::byte* data = nullptr;
    size_t bytes = 0;              // what is mapped, at least the request, whole pages
    const void* mapping = nullptr; // the mapping it was cut from
  };

  // A block of at least bytes bytes; {null, 0} for 0 bytes or when the memory cannot be had.
  static Block Take(size_t bytes);
  // Gives a block Take returned back to the cache; a null block is ignored.
  static void Give(Block block);

  // What the cache holds, in bytes.
  static size_t CachedBytes();
  // Unmaps every cached block (a process about to fork, one that goes idle).
  static void Drain();
};

} // namespace velor::imaging
