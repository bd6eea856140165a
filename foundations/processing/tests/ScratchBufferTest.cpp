// The scratch memory of the filters: released blocks serve later requests, the cache stays
// bounded, and a scratch image is a usable buffer of the description it was given.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundations/imaging/LargeBlockCache.h"
#include "foundations/processing/framework/ScratchBuffer.h"
#include "foundations/processing/framework/ScratchImage.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

TEST(ScratchBuffer, ReusesReleasedBlocksOfAnySizeAndBoundsTheCache)
{
  velor::imaging::LargeBlockCache::Drain();
  const std::byte* first = nullptr;
  {
    ScratchBuffer a;
    ASSERT_TRUE(a.Reserve(4 * kMegabyte));
    first = a.As<std::byte>();
    a.As<uint8_t>()[4 * kMegabyte - 1] = 1;
  }
  EXPECT_GE(ScratchBuffer::CachedBytes(), 4 * kMegabyte);
  {
    // A request the block holds without wasting more than half of it takes it.
    ScratchBuffer fitting;
    ASSERT_TRUE(fitting.Reserve(3 * kMegabyte));
    EXPECT_EQ(fitting.As<std::byte>(), first);
    // Reserving again gives the block back before taking one.
    ASSERT_TRUE(fitting.Reserve(4 * kMegabyte));
    EXPECT_EQ(fitting.As<std::byte>(), first);
  }
  {
    // A much smaller request takes the front of the block, and the rest serves the next one:
    // no fresh memory while the cached pages suffice.
    ScratchBuffer small;
    ASSERT_TRUE(small.Reserve(kMegabyte + kMegabyte / 2));
    EXPECT_EQ(small.As<std::byte>(), first);
    ScratchBuffer rest;
    ASSERT_TRUE(rest.Reserve(2 * kMegabyte));
    EXPECT_EQ(rest.As<std::byte>(), first + kMegabyte + kMegabyte / 2);
    rest.As<uint8_t>()[2 * kMegabyte - 1] = 2;
  }
  // Blocks beyond the bound are freed, the oldest first.
  for (int i = 0; i < 3; ++i) {
    ScratchBuffer large;
    ASSERT_TRUE(
        large.Reserve(ScratchBuffer::kCachedBytes / 2 + kMegabyte + static_cast<size_t>(i)));
  }
  EXPECT_LE(ScratchBuffer::CachedBytes(), ScratchBuffer::kCachedBytes);
  ScratchBuffer none;
  EXPECT_TRUE(none.Reserve(0));
  velor::imaging::LargeBlockCache::Drain();
}

TEST(ScratchImage, IsABufferOfTheDescriptionItWasGiven)
{
  auto source = testimages::Make(37, 11, 3, 12);
  testimages::FillWith(*source, [](uint32_t plane, int32_t x, int32_t y) {
    return static_cast<uint32_t>(plane * 1000 + x * 11 + y);
  });
  ScratchImage image;
  ASSERT_TRUE(image.AllocateAs(*source));
  EXPECT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetWidth(), 37);
  EXPECT_EQ(image.GetHeight(), 11);
  EXPECT_EQ(image.GetChannels(), 3u);
  EXPECT_EQ(image.GetBits(), 12u);
  EXPECT_GE(image.GetStride(), 37 * 2);
  EXPECT_EQ(image.GetStride() % 32, 0);
  ASSERT_TRUE(source->CopyTo(image));
  for (uint32_t plane = 0; plane < 3; ++plane) {
    EXPECT_EQ(testimages::Get(image, plane, 36, 10), plane * 1000 + 36 * 11 + 10);
    EXPECT_EQ(testimages::Get(image, plane, 0, 0), plane * 1000);
  }
  VXBuffer2D empty;
  EXPECT_FALSE(image.AllocateAs(empty));
}

} // namespace
