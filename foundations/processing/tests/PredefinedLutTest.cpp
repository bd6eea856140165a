/*
 * Checks the numbered predefined tables and the segment lists that some of them are drawn from.
 * Most cases create a VXLut, let a generator fill it for one type number and an image description,
 * then compare entries read back per channel. The expected values pin down integer rounding, the
 * exact entry where a line starts, and which segment wins at a shared end. Several cases reuse one
 * table for successive types, so the order of the calls inside them matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundations/processing/lut/PredefinedLutSegments.h"
#include "foundations/processing/lut/VXPredefinedLut.h"

using namespace velor::processing;

namespace {

// Reads one channel from entry 0 to its end. A failed read is reported but does not stop the test,
// and the vector then still has its full length.
std::vector<int32_t> Entries(const VXLut& lut, uint32_t channel)
{
  std::vector<int32_t> values(lut.Entries());
  EXPECT_TRUE(lut.GetEntries(0, values.data(), lut.Entries(), channel));
  return values;
}

// Uses a fresh generator for each call, so no type carries over from the previous one. A refused
// type ends the call before Compute can touch the target.
bool ComputeType(int32_t type, VXLut& target, const VXBuffer2DInfo& image)
{
  VXPredefinedLut generator;
  return generator.SetType(&type) && generator.Compute(&target, &image);
}

TEST(PredefinedLut, SegmentListsHaveTheirLengths)
{
  // Indexed by type - 3, so type 3 expects 13 segments and type 6 expects 7.
  const size_t lengths[] = {13, 11, 5, 7};
  for (int32_t type = 3; type <= 6; ++type) {
    size_t count = 0;
    ASSERT_NE(PredefinedSegmentsOf(type, &count), nullptr);
    EXPECT_EQ(count, lengths[type - 3]) << "type " << type;
  }
  // Starts at 1 so that the 0 checked below must have been written by the refusing call.
  size_t count = 1;
  EXPECT_EQ(PredefinedSegmentsOf(2, &count), nullptr);
  EXPECT_EQ(count, 0u);
}

TEST(PredefinedLut, TypesAcceptedAndRefused)
{
  VXPredefinedLut generator;
  const int32_t zero = 0;
  const int32_t tooHigh = 39;
  const int32_t twenty = 20;
  EXPECT_FALSE(generator.SetType(&zero));
  EXPECT_FALSE(generator.SetType(&tooHigh));
  // Both refusals leave the type at 0; a refused number is not stored.
  EXPECT_EQ(generator.GetType(), 0);
  ASSERT_TRUE(generator.SetType(&twenty));
  const VXBuffer2DInfo image(4, 4, 1, 8, true);
  VXLut target;
  ASSERT_TRUE(target.Create(8, 8, 1, true));
  EXPECT_FALSE(generator.Compute(&target, &image)) << "accepted type without a table";

  VXCustomLut none(0);
  const uint32_t bits = 8;
  const uint32_t channels = 1;
  EXPECT_FALSE(none.CreateTable(&target, &bits, &channels));
  EXPECT_FALSE(none.Compute(&target, &image));
  VXCustomLut some(5);
  ASSERT_TRUE(some.CreateTable(&target, &bits, &channels));
  EXPECT_EQ(some.GetChannelCount(&image), 1u);
}

TEST(PredefinedLut, NegativeIdentityAndUnchanged)
{
  const VXBuffer2DInfo image(4, 4, 1, 12, true);
  VXLut target;
  ASSERT_TRUE(target.Create(12, 12, 1, false));
  ASSERT_TRUE(ComputeType(2, target, image));
  const auto negative = Entries(target, 0);
  for (int32_t i = 0; i < 4096; ++i) {
    ASSERT_EQ(negative[i], 4095 - i);
  }
  // Type 7 succeeds without writing. Running it on the negative shows this: had it written the
  // identity, entry 0 would be 0 instead of 4095.
  ASSERT_TRUE(ComputeType(7, target, image));
  EXPECT_EQ(Entries(target, 0), negative);
  ASSERT_TRUE(ComputeType(1, target, image));
  EXPECT_EQ(Entries(target, 0)[1234], 1234);
}

TEST(PredefinedLut, BlueTintOnEightTwelveAndSixteenBitTables)
{
  const VXBuffer2DInfo image8(4, 4, 3, 8, true);
  VXLut table8;
  ASSERT_TRUE(table8.Create(8, 8, 3, false));
  ASSERT_TRUE(ComputeType(5, table8, image8));
  const auto red = Entries(table8, 0);
  for (int32_t k = 0; k <= 16; ++k) {
    ASSERT_EQ(red[k], 0) << k;
  }
  for (int32_t k = 16; k < 256; ++k) {
    // Rounded to nearest with slope 239/240: k = 136 gives (120 x 239 + 120) / 240 = 120, and k =
    // 255 gives 57241 / 240 = 238, one short of the 239 that lies past the table.
    ASSERT_EQ(red[k], ((k - 16) * 239 + 120) / 240) << k;
  }
  EXPECT_EQ(Entries(table8, 1), red);
  // (0, 255, 0, 255) is a line that reaches 255 one past the last entry.
  EXPECT_EQ(Entries(table8, 2)[200], 199);
  EXPECT_EQ(Entries(table8, 2)[255], 254);

  const VXBuffer2DInfo image16(4, 4, 3, 16, true);
  VXLut table16;
  ASSERT_TRUE(table16.Create(16, 16, 3, false));
  ASSERT_TRUE(ComputeType(5, table16, image16));
  const auto deep = Entries(table16, 0);
  EXPECT_EQ(deep[4111], 0);
  EXPECT_EQ(deep[4112], 0); // x0 = 16 x 65535 / 255
  EXPECT_GT(deep[4113], 0);
  // The line reaches 239 x 65535 / 255 = 61423 one past the last entry.
  EXPECT_EQ(deep[65535], 61422);

  // At 12 bits 255 does not divide 4095: x0 = 16 x 4095 / 255 = 256.94 is truncated to 256, so
  // the line starts at entry 256 and 257 is already above it (rounding would start it at 257).
  const VXBuffer2DInfo image12(4, 4, 3, 12, true);
  VXLut table12;
  ASSERT_TRUE(table12.Create(12, 12, 3, false));
  ASSERT_TRUE(ComputeType(5, table12, image12));
  const auto mid = Entries(table12, 0);
  EXPECT_EQ(mid[255], 0);
  EXPECT_EQ(mid[256], 0);
  EXPECT_GT(mid[257], 0);
}

TEST(PredefinedLut, FalseColourTablesAndTheirSharedEnds)
{
  const VXBuffer2DInfo grey(4, 4, 1, 8, true);
  VXLut table;
  // Created with one channel on purpose: the false colours need three, so Compute has to replace
  // the table.
  ASSERT_TRUE(table.Create(8, 8, 1, true));
  ASSERT_TRUE(ComputeType(3, table, grey));
  EXPECT_EQ(table.Channels(), 3u) << "re-created with three channels";
  EXPECT_EQ(table.OutputBits(), 8u);
  const auto red = Entries(table, 0);
  EXPECT_EQ(red[0], 0);
  EXPECT_EQ(red[64], 255); // end of the first segment overwritten by the second's start
  EXPECT_EQ(red[128], 168);
  EXPECT_EQ(red[192], 0);
  const auto blue = Entries(table, 2);
  EXPECT_EQ(blue[3], 1);
  EXPECT_EQ(blue[4], 1);
  EXPECT_EQ(blue[5], 0);
  EXPECT_EQ(blue[255], 255); // a constant segment

  // A three-channel table is reused as it is, its depths unchanged.
  const VXBuffer2DInfo deep(4, 4, 1, 12, true);
  ASSERT_TRUE(ComputeType(6, table, deep));
  EXPECT_EQ(table.InputBits(), 8u);
  const auto tint = Entries(table, 0);
  EXPECT_EQ(tint[0], 1);
  EXPECT_EQ(tint[78], 59);
  EXPECT_EQ(tint[79], 60);
  EXPECT_EQ(tint[255], 254);
  ASSERT_TRUE(ComputeType(4, table, grey));
  EXPECT_EQ(Entries(table, 1)[224], 255);
  EXPECT_EQ(Entries(table, 2)[88], 0);
}

TEST(PredefinedLut, SegmentsOutsideTheTableFail)
{
  VXLut table;
  ASSERT_TRUE(table.Create(8, 8, 1, false));
  const LutSegment beyond{0, 255, 9, 0, 255, 8, 0}; // a 9-bit position scale on 256 entries
  EXPECT_FALSE(ApplyLutSegments(&table, &beyond, 1));
  // The last field is the channel, and this table has only channel 0.
  const LutSegment otherChannel{0, 255, 8, 0, 255, 8, 1};
  EXPECT_FALSE(ApplyLutSegments(&table, &otherChannel, 1));
  // A falling line, so entry 0 must become 255. It also shows that the table still accepts
  // segments after two failed calls.
  const LutSegment fine{0, 255, 8, 255, 0, 8, 0};
  ASSERT_TRUE(ApplyLutSegments(&table, &fine, 1));
  EXPECT_EQ(Entries(table, 0)[0], 255);
}

} // namespace
