// Pixel types, planar buffers, owned image memory, views, copies, fills and rectangles.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/imaging/VXImageMemory.h"
#include "foundations/imaging/VXPixelType.h"
#include "foundations/imaging/VXRect.h"
#include "testing/BufferSamples.h"

using namespace velor::imaging;

namespace {

TEST(PixelTypeTest, RangesClampAndContainers)
{
  // One pixel type and the limits expected of it. The rows cover both sides of the container
  // steps, such as 16 and 17 bits, and the empty type of 0 bits.
  struct Case
  {
    uint32_t bits;
    bool isUnsigned;
    // Bits of storage per sample: 12-bit samples take 16 and 17-bit samples take 32.
    uint32_t container;
    int32_t min;
    // Expected from GetMaxValue(true), which stays within a positive int32_t: 2147483647 for 32
    // unsigned bits.
    int32_t max31;
    // Expected from GetMaxValue(false). It differs from max31 for 32 unsigned bits alone, where
    // the full maximum 0xFFFFFFFF reads as -1 in an int32_t.
    int32_t maxFull;
  };
  const Case cases[] = {
      {0, true, 0, 0, 0, 0},
      {1, true, 8, 0, 1, 1},
      {8, true, 8, 0, 255, 255},
      {12, true, 16, 0, 4095, 4095},
      {12, false, 16, -2048, 2047, 2047},
      {16, true, 16, 0, 65535, 65535},
      {16, false, 16, -32768, 32767, 32767},
      {17, true, 32, 0, 131071, 131071},
      {24, true, 32, 0, 16777215, 16777215},
      {32, true, 32, 0, 2147483647, -1},
      {32, false, 32, INT32_MIN, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << (c.isUnsigned ? "u" : "s"));
    const VXPixelType type(1, c.bits, c.isUnsigned);
    EXPECT_EQ(type.GetContainerBits(), c.container);
    EXPECT_EQ(type.GetMinValue(), c.min);
    EXPECT_EQ(type.GetMaxValue(true), c.max31);
    EXPECT_EQ(type.GetMaxValue(false), c.maxFull);
    // Clamping has to use the 31-bit maximum: with the full one, 32 unsigned bits would have an
    // upper limit of -1, below the minimum of 0.
    EXPECT_EQ(type.Clamp(INT32_MAX), c.max31);
    EXPECT_EQ(type.Clamp(INT32_MIN), c.min);
  }
  const VXPixelType u16(1, 16, true);
  EXPECT_EQ(u16.Clamp(70000), 65535);
  EXPECT_EQ(u16.Clamp(-5), 0);
  EXPECT_EQ(u16.Clamp(1234), 1234);
  EXPECT_EQ(VXPixelType(1, 12, true).ShiftAndClamp(4095, -4), 4095);
  EXPECT_EQ(VXPixelType(1, 8, true).ShiftAndClamp(4095, 4), 255);
}

TEST(PixelTypeTest, ShiftsTruncateTowardZeroAndBitsNeeded)
{
  // An arithmetic right shift would round -5 / 2 down to -3; the expected -2 shows truncation
  // toward zero.
  EXPECT_EQ(ShiftSample(-5, 1), -2);
  EXPECT_EQ(ShiftSample(5, 1), 2);
  EXPECT_EQ(ShiftSample(5, -2), 20);
  EXPECT_EQ(ShiftSample(7, 0), 7);
  EXPECT_EQ(ShiftSample(INT32_MIN, 1), -1073741824); // no overflow on the most negative value
  // The count exceeds the width of the type, where a plain C++ shift is undefined, so the function
  // has to handle it itself. The result is 0, not the -1 of an arithmetic shift.
  EXPECT_EQ(ShiftSample(-1, 40), 0);

  // The pairs sit on both sides of powers of two, where an off-by-one would show: 255 needs 8 bits
  // and 256 needs 9.
  const std::pair<int32_t, uint32_t> bits[] = {{0, 0},      {1, 1},     {3, 2},     {4, 3},
                                               {255, 8},    {256, 9},   {4095, 12}, {4096, 13},
                                               {65535, 16}, {65536, 17}};
  for (const auto& [value, needed] : bits) {
    EXPECT_EQ(BitsNeeded(value), needed) << value;
  }
  // The count goes by magnitude without adding a sign bit: -4095 needs 12 bits, as 4095 does.
  EXPECT_EQ(BitsNeededSigned(-4095), 12u);
  EXPECT_EQ(BitsNeededSigned(-256), 9u);
}

// Compatibility has a direction: one channel is compatible with three, but not three with one. Bit
// depth and signedness have to agree.
TEST(PixelTypeTest, Compatibility)
{
  const VXPixelType one12(1, 12, true);
  const VXPixelType three12(3, 12, true);
  EXPECT_TRUE(one12.IsCompatible(three12));
  EXPECT_FALSE(three12.IsCompatible(one12));
  EXPECT_FALSE(one12.IsCompatible(VXPixelType(1, 16, true)));
  EXPECT_FALSE(one12.IsCompatible(VXPixelType(1, 12, false)));
}

// Geometry of owned planes: rows padded to the alignment, planes one after another in one
// block, the first plane on the alignment.
TEST(ImageMemoryTest, AllocationGeometry)
{
  struct Case
  {
    int32_t width;
    int32_t height;
    uint32_t channels;
    uint32_t bits;
    uint32_t alignment;
    // Bytes per row after padding. In the 33-pixel case, 20-bit samples take 4 bytes each, so 132
    // bytes round up to 192 for an alignment of 64.
    int32_t stride;
    // Bytes of the whole block: planes * rows * stride, plus alignment - 1 spare bytes that let
    // the first plane move up to an aligned address. The first case gives 10 * 32 + 31 = 351.
    uint32_t block;
  };
  const Case cases[] = {
      {30, 10, 1, 8, 0, 32, 10 * 32 + 31},
      {30, 10, 1, 8, 1, 30, 300},
      {100, 7, 1, 16, 32, 224, 7 * 224 + 31},
      {100, 7, 3, 12, 0, 224, 3 * 7 * 224 + 31},
      {5, 3, 4, 8, 16, 16, 4 * 3 * 16 + 15},
      {33, 2, 2, 20, 64, 192, 2 * 2 * 192 + 63},
      {1, 1, 1, 1, 8, 8, 8 + 7},
      {7, 5, 3, 32, 4, 28, 3 * 5 * 28 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.channels << " "
                                    << c.bits << " bits, alignment " << c.alignment);
    VXImageMemory image;
    ASSERT_TRUE(image.Allocate(c.width, c.height, c.channels, c.bits, c.alignment));
    EXPECT_EQ(image.GetStride(), c.stride);
    EXPECT_EQ(image.GetMemory().GetSize(), c.block);
    // An alignment of 0 asks for the default, which is 32 bytes.
    const uint32_t alignment = c.alignment == 0 ? 32 : c.alignment;
    const auto base = reinterpret_cast<uintptr_t>(image.GetPlanePtr(0));
    EXPECT_EQ(base % alignment, 0u);
    const auto blockStart = reinterpret_cast<uintptr_t>(image.GetMemory().GetBlock());
    EXPECT_GE(base, blockStart);
    // The shift to the aligned address must be smaller than the alignment, since the block has
    // just alignment - 1 bytes to spare for it.
    EXPECT_LT(base - blockStart, alignment);
    for (uint32_t p = 0; p < 4; ++p) {
      if (p < c.channels) {
        EXPECT_EQ(image.GetPlanePtr(p),
                  image.GetPlanePtr(0) + static_cast<ptrdiff_t>(p) * c.height * c.stride);
      } else {
        // There are four plane slots whatever the channel count, and the unused ones must read as
        // null.
        EXPECT_EQ(image.GetPlanePtr(p), nullptr);
      }
    }
    // The last plane's last row ends inside the block.
    const auto end = reinterpret_cast<uintptr_t>(image.GetPlanePtr(c.channels - 1)) +
                     static_cast<uintptr_t>(c.height) * c.stride;
    EXPECT_LE(end, blockStart + c.block);
    EXPECT_TRUE(image.IsUnsigned());
  }
}

TEST(ImageMemoryTest, RefusalsAndRelease)
{
  VXImageMemory image;
  EXPECT_FALSE(image.Allocate(30, 10, 1, 8, 3)) << "alignment not a power of two";
  EXPECT_FALSE(image.Allocate(30, 10, 5, 8, 0)) << "five channels";
  EXPECT_FALSE(image.Allocate(30, 10, 0, 8, 0)) << "no channels";
  EXPECT_FALSE(image.Allocate(0, 10, 1, 8, 0)) << "width 0";
  EXPECT_FALSE(image.Allocate(10, -1, 1, 8, 0)) << "negative height";
  // 65536 * 65536 * 4 channels * 2 bytes is 2^35, which a 32-bit size can't hold and would wrap to
  // 0.
  EXPECT_FALSE(image.Allocate(65536, 65536, 4, 16, 0)) << "larger than one 32-bit block";
  // After the refused requests the image still owns no plane.
  EXPECT_EQ(image.GetPlanePtr(0), nullptr);

  VXImage signedImage;
  signedImage.SetUnsigned(false);
  ASSERT_TRUE(signedImage.Allocate(8, 4, 3, 12, 0));
  // The flag is set again after Allocate so that the check following Release doesn't depend on
  // what Allocate does to it.
  signedImage.SetUnsigned(false);
  ASSERT_TRUE(signedImage.Release());
  EXPECT_EQ(signedImage.GetChannels(), 0u);
  EXPECT_EQ(signedImage.GetWidth(), 0);
  EXPECT_EQ(signedImage.GetHeight(), 0);
  EXPECT_EQ(signedImage.GetBits(), 0u);
  EXPECT_EQ(signedImage.GetStride(), 0);
  EXPECT_FALSE(signedImage.IsUnsigned()) << "Release keeps the unsigned flag";
  for (uint32_t p = 0; p < 4; ++p) {
    EXPECT_EQ(signedImage.GetPlanePtr(p), nullptr);
  }

  VXImageMemory kept;
  ASSERT_TRUE(kept.Allocate(8, 4, 2, 8, 0));
  // Unlike Release, FreePlanes clears the channel count but leaves the width in place.
  ASSERT_TRUE(kept.FreePlanes());
  EXPECT_EQ(kept.GetChannels(), 0u);
  EXPECT_EQ(kept.GetWidth(), 8) << "FreePlanes keeps the geometry";
}

TEST(ImageMemoryTest, MemoryResizeKeepsBlockOfSameSize)
{
  VXMemory memory;
  uint8_t* first = memory.Resize(64);
  ASSERT_NE(first, nullptr);
  first[0] = 42;
  // Asking for the current size returns the same block with its contents, so the 42 written above
  // survives.
  EXPECT_EQ(memory.Resize(64), first);
  EXPECT_EQ(first[0], 42);
  EXPECT_NE(memory.Resize(128), nullptr);
  EXPECT_EQ(memory.GetSize(), 128u);
  // Resizing to 0 gives the block up, and the null returned here is the expected result, not a
  // failure.
  EXPECT_EQ(memory.Resize(0), nullptr);
  EXPECT_EQ(memory.GetSize(), 0u);
}

TEST(ImageFileTest, FileOperationsWithoutCodecsFail)
{
  // Whatever codecs are linked, a file that does not exist loads nothing.
  VXImage image;
  EXPECT_FALSE(image.Load("/nonexistent/folder/image.png", 0));
  EXPECT_EQ(image.GetPlanePtr(0), nullptr);
  VXBuffer2DInfo info;
  EXPECT_FALSE(info.Load("/nonexistent/folder/image.png", 0));
}

// Fills plane p of an 8- or 16-bit image with sample (p, x, y) = p * 1000 + y * 100 + x.
void Pattern(VXImageMemory& image)
{
  // The value tells where a sample came from: 2205 is plane 2, row 2, column 5. The only 8-bit
  // image filled this way is a single plane of 4 by 3, whose largest value, 203, still fits a
  // byte.
  for (uint32_t p = 0; p < image.GetChannels(); ++p) {
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
      for (int32_t x = 0; x < image.GetWidth(); ++x) {
        velor::testing::SetSample(image, p, x, y, p * 1000 + static_cast<uint32_t>(y * 100 + x));
      }
    }
  }
}

// Returns a signed value so that the expectations can compare it with int32_t arithmetic without
// mixing signedness.
int32_t Sample(const VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y)
{
  return static_cast<int32_t>(velor::testing::GetSample(buffer, plane, x, y));
}

TEST(BufferViewTest, FitsCopiesAndViews)
{
  VXImage small;
  ASSERT_TRUE(small.Allocate(5, 4, 1, 12, 0));
  Pattern(small);
  VXImage large;
  ASSERT_TRUE(large.Allocate(9, 6, 3, 12, 0));
  // The marker 7 occurs nowhere in the pattern of the small image, whose columns end at 4, so
  // samples the copy didn't touch can be told apart.
  ASSERT_TRUE(large.Fill(7));

  // Fitting allows a larger destination with more planes, and a buffer fits into itself.
  EXPECT_TRUE(small.FitsInto(large));
  EXPECT_FALSE(large.FitsInto(small));
  EXPECT_TRUE(large.FitsInto(large));

  ASSERT_TRUE(small.CopyTo(large));
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      const int32_t expected = (x < 5 && y < 4) ? y * 100 + x : 7;
      EXPECT_EQ(Sample(large, 0, x, y), expected) << x << "," << y;
      EXPECT_EQ(Sample(large, 1, x, y), 7) << "planes beyond the source stay";
    }
  }

  VXBuffer2D view;
  ASSERT_TRUE(large.GetSubBuffer(view, VXRect(2, 1, 3, 2)));
  EXPECT_EQ(view.GetWidth(), 3);
  EXPECT_EQ(view.GetHeight(), 2);
  EXPECT_EQ(view.GetChannels(), 3u);
  EXPECT_EQ(view.GetStride(), large.GetStride());
  // The view starts at row 1, column 2: one stride down and 2 samples of 2 bytes across. It keeps
  // the parent's stride because it addresses the same memory.
  EXPECT_EQ(view.GetPlanePtr(1), large.GetPlanePtr(1) + large.GetStride() + 2 * 2);
  EXPECT_EQ(view.GetPlanePtr(3), nullptr);
  // Row 1, column 2 of the copied pattern is 1 * 100 + 2.
  EXPECT_EQ(Sample(view, 0, 0, 0), 102);

  VXBuffer2D plane;
  // Planes are numbered from 0, so index 3 is past the end of a three-channel image.
  EXPECT_FALSE(large.GetPlane(plane, 3));
  ASSERT_TRUE(large.GetPlane(plane, 2));
  EXPECT_EQ(plane.GetChannels(), 1u);
  EXPECT_EQ(plane.GetPlanePtr(0), large.GetPlanePtr(2));
  EXPECT_EQ(plane.GetPlanePtr(1), nullptr);

  VXBuffer2D copy(view); // a view on the same memory
  EXPECT_EQ(copy.GetPlanePtr(0), view.GetPlanePtr(0));

  // There are four plane slots, 0 to 3, so slot 4 is refused.
  EXPECT_FALSE(copy.SetPlane(nullptr, 4));
}

TEST(BufferViewTest, FillClampsAndZero)
{
  VXImage image;
  ASSERT_TRUE(image.Allocate(3, 2, 2, 8, 0));
  // Values outside the 8-bit range are clamped and not wrapped: 300 becomes 255 where wrapping
  // would give 44, and -1 becomes 0 where it would give 255.
  ASSERT_TRUE(image.Fill(300));
  EXPECT_EQ(Sample(image, 1, 2, 1), 255);
  ASSERT_TRUE(image.Fill(-1));
  EXPECT_EQ(Sample(image, 0, 0, 0), 0);
  // A non-zero fill is needed first, as the image holds zeros from the clamped -1 and Zero would
  // otherwise have no visible effect.
  ASSERT_TRUE(image.Fill(77));
  // Bytes between the rows are not part of the image and stay untouched.
  image.GetPlanePtr(0)[3] = 0xEE;
  ASSERT_TRUE(image.Zero());
  EXPECT_EQ(Sample(image, 1, 2, 1), 0);
  // A row holds three one-byte samples, 0 to 2, in a padded stride of 32, so byte 3 is the first
  // padding byte of row 0.
  EXPECT_EQ(image.GetPlanePtr(0)[3], 0xEE);
}

TEST(BufferViewTest, DuplicateIntoOwnsACopy)
{
  VXImage source;
  ASSERT_TRUE(source.Allocate(6, 3, 3, 16, 0));
  Pattern(source);
  VXImage copy;
  ASSERT_TRUE(source.DuplicateInto(copy, 1));
  // An alignment of 1 packs the rows: 6 samples * 2 bytes = 12, whatever the source's stride.
  EXPECT_EQ(copy.GetStride(), 12);
  EXPECT_NE(copy.GetPlanePtr(0), source.GetPlanePtr(0));
  for (uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(Sample(copy, p, 5, 2), Sample(source, p, 5, 2));
  }
  EXPECT_TRUE(copy.DuplicateInto(copy, 0)) << "duplicating into itself keeps the image";
  // 2 * 1000 + 2 * 100 + 5, so the samples survive duplication onto the image itself.
  EXPECT_EQ(Sample(copy, 2, 5, 2), 2205);
}

TEST(RectTest, AlignAndIntersect)
{
  VXRect r(3, 5, 10, 10);
  // The origin moves down and the far edge up to multiples of 4. Horizontally 3 to 13 becomes 0 to
  // 16; vertically 5 to 15 becomes 4 to 16, hence the height of 12.
  EXPECT_TRUE(r.AlignTo(4, 4));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.width, 16);
  EXPECT_EQ(r.height, 12);

  VXRect same(3, 5, 10, 10);
  EXPECT_TRUE(same.AlignTo(1, 1));
  EXPECT_EQ(same.width, 10);

  VXRect a(0, 0, 10, 10);
  // The overlap runs from 5 to 10 on both axes and replaces the rectangle it is called on.
  EXPECT_TRUE(a.Intersect(VXRect(5, 5, 10, 10)));
  EXPECT_EQ(a.x, 5);
  EXPECT_EQ(a.y, 5);
  EXPECT_EQ(a.width, 5);
  EXPECT_EQ(a.height, 5);

  VXRect b(0, 0, 10, 10);
  // Without an overlap the call returns false and the rectangle is emptied, not left at its old
  // size.
  EXPECT_FALSE(b.Intersect(VXRect(20, 20, 5, 5)));
  EXPECT_EQ(b.x + b.y + b.width + b.height, 0);

  VXRect inside(2, 3, 4, 4);
  EXPECT_TRUE(inside.Intersect(VXRect(0, 0, 100, 100)));
  EXPECT_EQ(inside.width, 4);
}

// Provides the tools used by the buffer operations. The instance pointer can be null, so the tests
// assert it before use, and the fixture doesn't release it.
class BufferOperationsTest : public testing::Test
{
protected:
  BufferTools* tools_ = GetBufferToolsInstance(3, false);
};

TEST_F(BufferOperationsTest, CopyBufferReplicatesAndRefuses)
{
  ASSERT_NE(tools_, nullptr);
  VXImage grey;
  ASSERT_TRUE(grey.Allocate(4, 3, 1, 8, 0));
  Pattern(grey);
  VXImage colour;
  ASSERT_TRUE(colour.Allocate(4, 3, 3, 8, 0));
  ASSERT_TRUE(colour.Zero());
  // The last argument is true here, and the single grey plane ends up in all three colour planes.
  // The sample at column 3, row 2 is 203 in each.
  ASSERT_TRUE(CopyBuffer(tools_, &grey, &colour, true));
  for (uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(Sample(colour, p, 3, 2), 203) << p;
  }
  // Source and destination may be the same buffer; that counts as success.
  EXPECT_TRUE(CopyBuffer(tools_, &grey, &grey, false));
  EXPECT_FALSE(CopyBuffer(nullptr, &grey, &colour, false));
  EXPECT_FALSE(CopyBuffer(tools_, &colour, &grey, false)) << "three planes do not fit one";

  VXImage deep;
  ASSERT_TRUE(deep.Allocate(4, 3, 1, 32, 0));
  VXImage deepCopy;
  ASSERT_TRUE(deepCopy.Allocate(4, 3, 1, 32, 0));
  // The two images match in size and channels, so it is the 32-bit depth that is refused.
  EXPECT_FALSE(CopyBuffer(tools_, &deep, &deepCopy, false));
}

TEST_F(BufferOperationsTest, BlendWithMaskPaintsThroughTheMask)
{
  ASSERT_NE(tools_, nullptr);
  VXImage source;
  ASSERT_TRUE(source.Allocate(5, 2, 3, 12, 0));
  ASSERT_TRUE(source.Fill(1000));
  VXImage mask;
  ASSERT_TRUE(mask.Allocate(5, 2, 1, 8, 0));
  // The mask weights are 0, 60, 120, 180 and 240 across the columns, so the blend is checked from
  // no paint to nearly full paint.
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      mask.GetPlanePtr(0)[y * mask.GetStride() + x] = static_cast<uint8_t>(x * 60);
    }
  }
  VXImage destination;
  ASSERT_TRUE(destination.Allocate(5, 2, 3, 12, 0));
  // 70000 >> 2 = 17500 clamps to 4095 for 12 bits.
  ASSERT_TRUE(BlendBufferWithMask(tools_, 70000, 2, &source, &mask, &destination));
  for (uint32_t p = 0; p < 3; ++p) {
    for (int32_t x = 0; x < 5; ++x) {
      const int32_t k = x * 60;
      // At x = 4 the weight is 240: (3095 * 240 + 128) >> 8 = 2902, giving 3902. At x = 0 the
      // weight is 0 and the source's 1000 stays.
      EXPECT_EQ(Sample(destination, p, x, 1), 1000 + (((4095 - 1000) * k + 128) >> 8)) << x;
    }
  }

  VXImage wideMask;
  ASSERT_TRUE(wideMask.Allocate(5, 2, 1, 16, 0));
  // The mask has to be 8 bits deep, and as the next cases show, its size has to match the source
  // and a three-channel 12-bit buffer won't do.
  EXPECT_FALSE(BlendBufferWithMask(tools_, 1, 0, &source, &wideMask, &destination));
  VXImage narrowMask;
  ASSERT_TRUE(narrowMask.Allocate(4, 2, 1, 8, 0));
  EXPECT_FALSE(BlendBufferWithMask(tools_, 1, 0, &source, &narrowMask, &destination));
  EXPECT_FALSE(BlendBufferWithMask(tools_, 1, 0, &source, &destination, &destination));

  // Clearing the earlier blend makes sure that the 1000 found below was written by the call
  // without a mask.
  ASSERT_TRUE(destination.Zero());
  ASSERT_TRUE(BlendBufferWithMask(tools_, 1, 0, &source, nullptr, &destination));
  EXPECT_EQ(Sample(destination, 2, 4, 1), 1000) << "no mask copies";
}

} // namespace
