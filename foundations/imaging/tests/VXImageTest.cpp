// An image laid out in a block handed to it: the same geometry as its own allocation, in the
// block when the block holds it, in memory of its own otherwise.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "foundations/imaging/VXImage.h"

namespace {

TEST(VXImageTest, AllocateInBlockLaysOutAsAllocateInTheBlockThatHoldsIt)
{
  struct Case
  {
    const char* name;
    int32_t width;
    int32_t height;
    uint32_t channels;
    uint32_t bits;
    int64_t slack; // the block's size beyond what the layout needs; negative: too small
    bool inBlock;
  };
  const Case cases[] = {
      {"8 bits, exact block", 37, 11, 1, 8, 0, true},
      {"16 bits, larger block", 41, 9, 1, 16, 4096, true},
      {"three planes of 12 bits", 17, 5, 3, 12, 1, true},
      {"block one byte short", 37, 11, 1, 8, -1, false},
      {"no block", 23, 3, 1, 8, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VXImage reference;
    ASSERT_TRUE(reference.Allocate(c.width, c.height, c.channels, c.bits, 0));
    const size_t needed = reference.GetMemory().GetSize();
    const size_t blockSize = c.slack == -2 ? 0 : static_cast<size_t>(needed + c.slack);
    std::unique_ptr<uint8_t[]> block;
    if (blockSize != 0) {
      block.reset(new uint8_t[blockSize]);
    }
    const uint8_t* start = block.get();
    VXImage image;
    ASSERT_TRUE(image.AllocateInBlock(VXBuffer2DInfo(c.width, c.height, c.channels, c.bits, true),
                                      std::move(block), blockSize));
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.GetChannels(), c.channels);
    EXPECT_EQ(image.GetBits(), c.bits);
    EXPECT_EQ(image.GetStride(), reference.GetStride());
    EXPECT_EQ(image.GetMemory().GetBlock() == start, c.inBlock);
    const ptrdiff_t planeBytes = reference.GetPlanePtr(c.channels - 1) - reference.GetPlanePtr(0);
    EXPECT_EQ(image.GetPlanePtr(c.channels - 1) - image.GetPlanePtr(0), planeBytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetPlanePtr(0)) % VXImage::kDefaultAlignment, 0u);
    // Every plane's rows are the image's to write (the sanitizers see any overrun).
    for (uint32_t p = 0; p < c.channels; ++p) {
      std::memset(image.GetPlanePtr(p), 0x5a,
                  static_cast<size_t>(image.GetStride()) * static_cast<size_t>(c.height));
    }
  }
  VXImage refused;
  std::unique_ptr<uint8_t[]> block(new uint8_t[64]);
  EXPECT_FALSE(refused.AllocateInBlock(VXBuffer2DInfo(0, 4, 1, 8, true), std::move(block), 64));
}

} // namespace
