/*
 * Checks the buffer, histogram, table and text-file helpers on inputs small enough to work out by
 * hand. The image tests build their buffers with Make or Constant, run a helper and read single
 * samples back with Get. No test depends on another, but the order inside a test matters, because
 * buffers are reused and a later call often starts from what an earlier one left. Refused calls
 * are checked through the return value, beside the accepted ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/framework/WriteTextFile.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;

std::unique_ptr<VXImage> Constant(int32_t w, int32_t h, uint32_t channels, uint32_t bits,
                                  uint32_t value)
{
  auto image = Make(w, h, channels, bits);
  testimages::FillWith(*image, [value](uint32_t, int32_t, int32_t) { return value; });
  return image;
}

TEST(XorBuffer, InvertsInPlaceCopiesOnZeroAndRefusesValuesOutOfRange)
{
  BufferTools* tools = testimages::Tools();
  auto image = Make(5, 3, 2, 8);
  // The sample read below is plane 1, x 4, y 2: 50 + 10 + 4 = 64, the largest in the image, so
  // nothing wraps in 8 bits.
  testimages::FillWith(*image, [](uint32_t p, int32_t x, int32_t y) { return p * 50 + y * 5 + x; });
  // The mask must lie in 0..255 for 8-bit samples. The 255 - 64 expected below also shows that the
  // refused -1 changed nothing: an inversion there would be undone by the next one and leave 64.
  EXPECT_FALSE(XorBuffer(tools, image.get(), image.get(), 256));
  EXPECT_FALSE(XorBuffer(tools, image.get(), image.get(), -1));
  ASSERT_TRUE(XorBuffer(tools, image.get(), image.get(), 255));
  EXPECT_EQ(Get(*image, 1, 4, 2), 255u - 64u);
  auto copy = Make(5, 3, 2, 8);
  ASSERT_TRUE(XorBuffer(tools, image.get(), copy.get(), 0));
  EXPECT_EQ(Get(*copy, 1, 4, 2), 255u - 64u);
  auto twelve = Constant(2, 2, 1, 12, 0x0F0);
  // The mask limit follows the declared depth, so 4095 is accepted for 12 bits, and 0x0F0 ^ 0xFFF
  // = 0xF0F.
  ASSERT_TRUE(XorBuffer(tools, twelve.get(), twelve.get(), 4095));
  EXPECT_EQ(Get(*twelve, 0, 1, 1), 0xF0Fu);
  auto narrow = Make(4, 3, 2, 8);
  EXPECT_FALSE(XorBuffer(tools, image.get(), narrow.get(), 1)) << "does not fit";
}

TEST(PlaneMeanAndFill, MeansAndCyclingFills)
{
  BufferTools* tools = testimages::Tools();
  auto image = Constant(7, 3, 2, 16, 1000);
  float mean = 0.0f;
  // The last argument is a plane index. The image has planes 0 and 1, so index 2 is refused, as is
  // a null result pointer.
  ASSERT_TRUE(GetPlaneMean(tools, image.get(), &mean, 1));
  EXPECT_EQ(mean, 1000.0f);
  EXPECT_FALSE(GetPlaneMean(tools, image.get(), &mean, 2));
  EXPECT_FALSE(GetPlaneMean(tools, image.get(), nullptr, 0));

  auto three = Make(4, 2, 3, 8);
  const int32_t values[] = {10, 20};
  // Two values over three planes start again at the third: plane 0 gets 10, plane 1 gets 20, plane
  // 2 gets 10.
  ASSERT_TRUE(FillBufferCycling(tools, three.get(), values, 2, 0));
  EXPECT_EQ(Get(*three, 0, 3, 1), 10u);
  EXPECT_EQ(Get(*three, 1, 3, 1), 20u);
  EXPECT_EQ(Get(*three, 2, 3, 1), 10u);
  // The shift comes before the clamp. Clamping 1000 to 255 first would give 63 instead of 250.
  ASSERT_TRUE(FillBuffer(tools, three.get(), 1000, 2)); // 1000 >> 2 = 250
  EXPECT_EQ(Get(*three, 2, 0, 0), 250u);
  ASSERT_TRUE(FillBuffer(tools, three.get(), 1000, 0));
  EXPECT_EQ(Get(*three, 1, 0, 0), 255u) << "clamped to the range";
  // An empty value list is valid and clears the image; plane 1 held 255 from the fill before.
  ASSERT_TRUE(FillBufferCycling(tools, three.get(), nullptr, 0, 0));
  EXPECT_EQ(Get(*three, 1, 0, 0), 0u);
  VXBuffer2D noPlanes;
  EXPECT_FALSE(FillBuffer(tools, &noPlanes, 1, 0));
}

TEST(SubtractAndAverage, SaturatedDifferencesAndTruncatedMeans)
{
  BufferTools* tools = testimages::Tools();
  auto a = Constant(3, 2, 1, 16, 100);
  auto b = Constant(3, 2, 1, 16, 300);
  testimages::Set(*a, 0, 2, 1, 65000);
  auto d = Make(3, 2, 1, 16);
  // The offset is added to the difference before saturation: 100 - 300 + 4096 = 3896 fits, while
  // 65000 - 300 + 4096 = 68796 stops at 65535. With offset 0 the same -200 stops at 0.
  ASSERT_TRUE(SubtractBuffers(tools, a.get(), b.get(), d.get(), 4096));
  EXPECT_EQ(Get(*d, 0, 0, 0), 100u + 4096u - 300u);
  EXPECT_EQ(Get(*d, 0, 2, 1), 65535u);
  ASSERT_TRUE(SubtractBuffers(tools, a.get(), b.get(), d.get(), 0));
  EXPECT_EQ(Get(*d, 0, 0, 0), 0u);
  ASSERT_TRUE(SubtractBuffers(tools, a.get(), a.get(), d.get(), 77));
  EXPECT_EQ(Get(*d, 0, 2, 1), 77u) << "a buffer minus itself leaves the offset";
  auto eight = Make(3, 2, 1, 8);
  EXPECT_FALSE(SubtractBuffers(tools, a.get(), b.get(), eight.get(), 0));

  auto three = Constant(5, 1, 2, 8, 3);
  auto four = Constant(5, 1, 2, 8, 4);
  testimages::Set(*four, 1, 4, 0, 255);
  testimages::Set(*three, 1, 4, 0, 254);
  auto mean = Make(5, 1, 2, 8);
  // Halves are dropped: (3 + 4) / 2 gives 3 and (254 + 255) / 2 gives 254. The second sum, 509,
  // does not fit a byte, so the addition needs a wider type than the samples.
  ASSERT_TRUE(AverageBuffers(tools, three.get(), four.get(), mean.get()));
  EXPECT_EQ(Get(*mean, 0, 0, 0), 3u);
  EXPECT_EQ(Get(*mean, 1, 4, 0), 254u);
  ASSERT_TRUE(AverageBuffers(tools, four.get(), four.get(), mean.get()));
  EXPECT_EQ(Get(*mean, 0, 0, 0), 4u);
  auto wide = Make(5, 1, 2, 32);
  auto wide2 = Make(5, 1, 2, 32);
  EXPECT_FALSE(AverageBuffers(tools, wide.get(), wide2.get(), wide.get()));
}

TEST(FloatConversions, RoundTripAndClampToTheDeclaredDepth)
{
  BufferTools* tools = testimages::Tools();
  auto floats = Make(2, 1, 1, 32);
  auto* samples = floats->GetPlaneAs<float>(0);
  samples[0] = 5000.4f;
  samples[1] = -3.0f;
  auto twelve = Make(2, 1, 1, 12);
  // With the last argument false, 5000 is stored although it exceeds the 12-bit maximum; with true
  // it is cut to 4095. Negative values become 0 even without that limit.
  ASSERT_TRUE(ConvertFloatToInteger(tools, floats.get(), twelve.get(), false));
  EXPECT_EQ(Get(*twelve, 0, 0, 0), 5000u);
  EXPECT_EQ(Get(*twelve, 0, 1, 0), 0u);
  ASSERT_TRUE(ConvertFloatToInteger(tools, floats.get(), twelve.get(), true));
  EXPECT_EQ(Get(*twelve, 0, 0, 0), 4095u);

  auto back = Make(2, 1, 1, 32);
  ASSERT_TRUE(ConvertIntegerToFloat(tools, twelve.get(), back.get()));
  EXPECT_EQ(back->GetPlaneAs<float>(0)[0], 4095.0f);
  EXPECT_FALSE(ConvertIntegerToFloat(tools, floats.get(), back.get())) << "float source";
  EXPECT_FALSE(ConvertFloatToInteger(tools, twelve.get(), back.get(), false)) << "integer source";
  EXPECT_FALSE(ConvertFloatToInteger(tools, floats.get(), floats.get(), false));
  EXPECT_TRUE(IsFloat32(floats.get()));
  EXPECT_FALSE(IsFloat32(nullptr));
}

TEST(ReplaceInsideOutside, KeepsOrReplacesByWindow)
{
  auto source = Make(6, 2, 1, 16);
  testimages::FillWith(*source, [](uint32_t, int32_t x, int32_t y) { return 100u * (x + y); });
  auto target = Make(6, 2, 1, 16);
  // A replacement of -1 keeps the source sample; the first one applies inside the window, the
  // second outside. Both bounds belong to the window: 300 at (2, 1) is kept here, and 100 at (1,
  // 0) becomes 9 in the next call.
  ASSERT_TRUE(ReplaceInsideOutside(target.get(), source.get(), 100, 300, -1, 0));
  EXPECT_EQ(Get(*target, 0, 0, 0), 0u);
  EXPECT_EQ(Get(*target, 0, 2, 0), 200u);
  EXPECT_EQ(Get(*target, 0, 2, 1), 300u);
  EXPECT_EQ(Get(*target, 0, 5, 1), 0u);
  ASSERT_TRUE(ReplaceInsideOutside(target.get(), source.get(), 100, 300, 9, -1));
  EXPECT_EQ(Get(*target, 0, 1, 0), 9u);
  EXPECT_EQ(Get(*target, 0, 5, 1), 600u);
  EXPECT_FALSE(ReplaceInsideOutside(target.get(), source.get(), 300, 100, 0, 0));
  auto smaller = Make(5, 2, 1, 16);
  EXPECT_FALSE(ReplaceInsideOutside(smaller.get(), source.get(), 0, 1, 0, 0));
}

TEST(HistogramAndTableHelpers, MedianFilterAndRampChannel)
{
  VXHistogram source;
  ASSERT_TRUE(source.Create(8, 1));
  const uint32_t counts[] = {5, 1, 7};
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(source.SetCount(i, &counts[i], 0));
  }
  VXHistogram smoothed;
  ASSERT_TRUE(smoothed.Create(8, 1));
  // Bins beyond the ends count as zero: bin 0 is the median of 0, 5, 1 = 1, bin 1 of 5, 1, 7 = 5,
  // bin 2 of 1, 7, 0 = 1. The width must be odd, so 4 is refused.
  ASSERT_TRUE(MedianFilterHistogram(&source, &smoothed, 3, 0));
  const uint32_t* s = smoothed.GetCountPointer(0, 0);
  EXPECT_EQ(std::vector<uint32_t>(s, s + 4), (std::vector<uint32_t>{1, 5, 1, 0}));
  EXPECT_FALSE(MedianFilterHistogram(&source, &smoothed, 4, 0));
  VXHistogram deeper;
  ASSERT_TRUE(deeper.Create(9, 1));
  EXPECT_FALSE(MedianFilterHistogram(&source, &deeper, 3, 0));
  // In place, each median must still use unfiltered counts. If bin 0 were already overwritten with
  // 1, bin 1 would see 1, 1, 7 and give 1 instead of 5.
  ASSERT_TRUE(MedianFilterHistogram(&source, &source, 3, 0)) << "in place";
  EXPECT_EQ(*source.GetCountPointer(0, 1), 5u);

  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, true));
  // The ramp climbs from entry 10 to 255 at entry 20, and 255 is held up to, but not including,
  // entry 30. Entry 15 is 255 * 5 / 10 = 127.5, truncated to 127. Entries below the start become
  // 0.
  ASSERT_TRUE(FillRampChannel(10, &lut, 20, 30, 255, 0));
  int32_t e = -1;
  ASSERT_TRUE(lut.GetEntry(9, &e, 0));
  EXPECT_EQ(e, 0);
  ASSERT_TRUE(lut.GetEntry(15, &e, 0));
  EXPECT_EQ(e, 127);
  ASSERT_TRUE(lut.GetEntry(20, &e, 0));
  EXPECT_EQ(e, 255);
  ASSERT_TRUE(lut.GetEntry(29, &e, 0));
  EXPECT_EQ(e, 255);
  ASSERT_TRUE(lut.GetEntry(30, &e, 0));
  EXPECT_EQ(e, 30) << "entries from end on are kept";
  // A ramp of zero length (20 to 20) is refused, and so is an end of 15 that lies before the top
  // of the ramp at 20.
  EXPECT_FALSE(FillRampChannel(20, &lut, 20, 30, 255, 0));
  EXPECT_FALSE(FillRampChannel(10, &lut, 20, 15, 255, 0));
  ASSERT_TRUE(FillRampChannel(250, &lut, 300, 400, 255, 0)) << "writes stop at the table end";
}

TEST(WriteTextFile, WritesTheBytesAndReportsMissingFolders)
{
  const testimages::TempDir dir;
  const auto path = dir.Path() / "out.txt";
  ASSERT_TRUE(WriteTextFile(path.string(), "a\nb\n"));
  // Binary mode keeps the stream from translating line ends, so the comparison sees the exact
  // bytes written.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "a\nb\n");
  // The folder "no" was never created, and the writer is expected to fail rather than create it.
  EXPECT_FALSE(WriteTextFile((dir.Path() / "no" / "out.txt").string(), "x"));
}

} // namespace
