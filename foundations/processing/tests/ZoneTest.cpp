/*
 * Checks the triangular zones that cut the corners off an image and the histograms that leave them
 * out. A builder turns corner legs and a region into triangles, a triangle hands its rows as
 * horizontal runs to a line scanner, and a scanner can subtract those runs from a histogram that
 * was counted first. The tests follow that path from geometry to runs to counts, and end with the
 * rectangle helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/tests/TestImages.h"
#include "foundations/processing/zones/CutCornersZoneBuilder.h"
#include "foundations/processing/zones/VXZoneScannerExcludeHistogram.h"

using namespace velor::processing;

namespace {

// Keeps the runs in the order they arrive, including those of length 0. It always returns true, so
// a scan that fails does so because of the zone. Runs pile up over several scans unless the caller
// clears them.
struct RecordingScanner : VXLineScanner
{
  bool ScanRun(int32_t x, int32_t y, int32_t length) override
  {
    runs.emplace_back(x, y, length);
    return true;
  }
  std::vector<std::tuple<int32_t, int32_t, int32_t>> runs;
};

VXBuffer2D Described(int32_t width, int32_t height)
{
  return VXBuffer2D(width, height, 1, 8, 0, true);
}

TEST(CutCornersZoneBuilder, TrianglesSeenFromTheRegion)
{
  // The legs are measured from the corners of this image, not from those of the region passed to
  // Build.
  const VXBuffer2D image = Described(1000, 800);
  CutCornersZoneBuilder builder(&image);
  const CornerLegs legs{100, 100};
  const CornerLegs none{};

  ASSERT_EQ(builder.Build(VXRect(0, 0, 1000, 800), legs, none, none, none), 1);
  // This reference is read again after later builds: the builder updates its triangles in place.
  const VXZoneRectTriangle& topLeft = builder.GetTriangle(VXZoneRectTriangle::TOP_LEFT);
  EXPECT_EQ(std::make_tuple(topLeft.x, topLeft.y, topLeft.width, topLeft.height),
            std::make_tuple(0, 0, 100, 100));
  RecordingScanner scanner;
  ASSERT_TRUE(builder.GetZones()[0]->Scan(&scanner));
  ASSERT_EQ(scanner.runs.size(), 100u);
  EXPECT_EQ(scanner.runs[0], std::make_tuple(0, 0, 100));
  EXPECT_EQ(scanner.runs[99], std::make_tuple(0, 99, 1));

  // From inside the region the cut line is nearer the corner.
  ASSERT_EQ(builder.Build(VXRect(30, 30, 900, 700), legs, none, none, none), 1);
  EXPECT_EQ(topLeft.width, 40);
  EXPECT_EQ(topLeft.height, 40);
  EXPECT_EQ(builder.Build(VXRect(150, 150, 500, 500), legs, none, none, none), 0)
      << "the region lies beyond the cut";
  // A corner that is not cut has its size reset, so nothing remains from the previous build.
  EXPECT_EQ(topLeft.width, 0);

  // The right corners stop one column short of the region's right edge.
  ASSERT_EQ(builder.Build(VXRect(0, 0, 1000, 800), none, legs, none, legs), 2);
  const VXZoneRectTriangle& topRight = builder.GetTriangle(VXZoneRectTriangle::TOP_RIGHT);
  // 1000 - 1 - 100 = 899.
  EXPECT_EQ(topRight.x, 899);
  // The scanner still holds the 100 runs of the top left corner, which would break the check
  // below.
  scanner.runs.clear();
  ASSERT_TRUE(topRight.GetCorner() == VXZoneRectTriangle::TOP_RIGHT);
  ASSERT_TRUE(builder.GetZones()[0]->Scan(&scanner));
  for (const auto& [x, y, length] : scanner.runs) {
    // Each run ends before column 999, however long it is, so the slanted side is the left one.
    ASSERT_EQ(x + length, 999) << "row " << y;
  }
  const VXZoneRectTriangle& bottomRight = builder.GetTriangle(VXZoneRectTriangle::BOTTOM_RIGHT);
  // The bottom edge is treated like the right one: 800 - 1 - 100 = 699.
  EXPECT_EQ(std::make_tuple(bottomRight.x, bottomRight.y), std::make_tuple(899, 699));
  EXPECT_EQ(
      builder.Build(VXRect(0, 0, 1000, 800), CornerLegs{100, 0}, CornerLegs{-5, 100}, none, none),
      0)
      << "a leg of 0 or less cuts nothing";
}

TEST(ZoneScan, RunsOfEveryCornerAndRefusals)
{
  struct Case
  {
    int32_t corner;
    std::tuple<int32_t, int32_t, int32_t> firstRun;
    std::tuple<int32_t, int32_t, int32_t> lastRun;
  };
  // Box (10, 20, 4, 3): q = (1 + 4 i) / 3 = 0, 1, 3 for rows 0, 1, 2.
  const Case cases[] = {
      {VXZoneRectTriangle::TOP_LEFT, {10, 20, 4}, {10, 22, 1}},
      {VXZoneRectTriangle::TOP_RIGHT, {10, 20, 4}, {13, 22, 1}},
      {VXZoneRectTriangle::BOTTOM_LEFT, {10, 20, 0}, {10, 22, 3}},
      {VXZoneRectTriangle::BOTTOM_RIGHT, {14, 20, 0}, {11, 22, 3}},
  };
  // Top corners give runs of 4 - q, so 4, 3, 1, and bottom corners runs of q, so 0, 1, 3. Right
  // corners keep their right end at 14, so their start moves: 14 - 1 = 13 and 14 - 3 = 11 in the
  // last row.
  for (const Case& c : cases) {
    VXZoneRectTriangle zone(c.corner);
    zone.x = 10;
    zone.y = 20;
    zone.width = 4;
    zone.height = 3;
    RecordingScanner scanner;
    ASSERT_TRUE(zone.Scan(&scanner));
    ASSERT_EQ(scanner.runs.size(), 3u);
    EXPECT_EQ(scanner.runs.front(), c.firstRun) << "corner " << c.corner;
    EXPECT_EQ(scanner.runs.back(), c.lastRun) << "corner " << c.corner;
  }
  // The box has a proper size, so the refusal can only come from the unknown corner number.
  VXZoneRectTriangle bad(9);
  bad.width = bad.height = 3;
  RecordingScanner scanner;
  EXPECT_FALSE(bad.Scan(&scanner));
  // Only the width is set; a triangle without height is refused instead of giving no runs.
  VXZoneRectTriangle flat(VXZoneRectTriangle::TOP_LEFT);
  flat.width = 3;
  EXPECT_FALSE(flat.Scan(&scanner));
  VXZone base;
  EXPECT_FALSE(base.Scan(&scanner));
}

TEST(ZoneScannerExcludeHistogram, ClipsRunsAndNeverGoesBelowZero)
{
  auto image = testimages::Make(8, 2, 1, 16);
  // Sample n in reading order holds 16 n, and the shift by 4 turns that into bin n. Each of the 16
  // samples thus has its own bin with a count of 1.
  testimages::FillWith(*image, [](uint32_t, int32_t x, int32_t y) { return 16u * (y * 8 + x); });
  VXHistogram histogram;
  ASSERT_TRUE(histogram.Create(12, 1)); // 16 - 12: every sample shifted by 4
  // The counts must be there before the scanner runs, since it only takes samples away.
  ASSERT_TRUE(ComputeHistogram(testimages::Tools(), image.get(), &histogram));
  VXZoneScannerExcludeHistogram scanner(image.get(), &histogram);
  ASSERT_TRUE(scanner.ScanRun(-3, 0, 5)); // columns 0 and 1 of row 0
  ASSERT_TRUE(scanner.ScanRun(6, 1, 10)); // columns 6 and 7 of row 1
  ASSERT_TRUE(scanner.ScanRun(0, 2, 8));  // below the buffer
  ASSERT_TRUE(scanner.ScanRun(8, 0, 8));  // right of it
  ASSERT_TRUE(scanner.ScanRun(-9, 0, 5)); // ends before it
  ASSERT_TRUE(scanner.ScanRun(0, 0, 1));  // bin 0 again: already 0, stays 0
  uint32_t total = 0;
  ASSERT_TRUE(histogram.Total(&total, 0));
  // 16 samples less two from each of the two runs that reach the image. The other runs must not
  // change the total.
  EXPECT_EQ(total, 12u);
  const uint32_t* counts = histogram.GetCountPointer(0, 0);
  EXPECT_EQ(counts[0], 0u);
  EXPECT_EQ(counts[1], 0u);
  // Column 2 lies just past the first clipped run and has to keep its count.
  EXPECT_EQ(counts[2], 1u);
  EXPECT_EQ(counts[14], 0u);
  EXPECT_EQ(counts[15], 0u);
}

// With legs (100, 100) a top corner of a constant image takes 100 + 99 + ... + 1 = 5050 samples and
// a bottom corner, which starts one row higher, 0 + 1 + ... + 99 = 4950; from a region 30 pixels
// in, 820 and 780.
TEST(HistogramWithCutCorners, CountsEverythingButTheFourCorners)
{
  auto image = testimages::Make(300, 200, 1, 8);
  testimages::FillWith(*image, [](uint32_t, int32_t, int32_t) { return 7u; });
  VXHistogram histogram;
  ASSERT_TRUE(histogram.CreateForBuffer(*image));
  const CornerLegs legs{100, 100};
  BufferTools* tools = testimages::Tools();
  ASSERT_TRUE(
      HistogramWithCutCorners(tools, image.get(), legs, legs, legs, legs, VXRect(), &histogram));
  uint32_t count = 0;
  ASSERT_TRUE(histogram.GetCount(7, &count, 0));
  // 60000 - 10100 - 9900 = 40000.
  EXPECT_EQ(count, 300u * 200u - 2u * 5050u - 2u * 4950u);

  ASSERT_TRUE(HistogramWithCutCorners(tools, image.get(), legs, legs, legs, legs,
                                      VXRect(30, 30, 240, 140), &histogram));
  ASSERT_TRUE(histogram.GetCount(7, &count, 0));
  // 33600 - 1640 - 1560 = 30400. The same histogram is used again and the count is exact, so each
  // call starts from zero instead of adding to the last.
  EXPECT_EQ(count, 240u * 140u - 2u * 820u - 2u * 780u);

  // A region reaching past the image is clipped to it; no corners: the plain histogram.
  const CornerLegs none{};
  ASSERT_TRUE(HistogramWithCutCorners(tools, image.get(), none, none, none, none,
                                      VXRect(250, 150, 500, 500), &histogram));
  ASSERT_TRUE(histogram.GetCount(7, &count, 0));
  // Columns 250 to 299 and rows 150 to 199 remain of the region.
  EXPECT_EQ(count, 50u * 50u);

  EXPECT_FALSE(HistogramWithCutCorners(tools, image.get(), none, none, none, none,
                                       VXRect(400, 0, 10, 10), &histogram))
      << "a region outside the image";
  // Never created, so it has no bins to count into.
  VXHistogram empty;
  EXPECT_FALSE(
      HistogramWithCutCorners(tools, image.get(), none, none, none, none, VXRect(), &empty));
  EXPECT_FALSE(
      HistogramWithCutCorners(nullptr, image.get(), none, none, none, none, VXRect(), &histogram));
}

TEST(ZoneRectangles, EmptinessBufferRectsAndRoiViews)
{
  EXPECT_TRUE(IsEmpty(VXRect(0, 0, 0, 5)));
  EXPECT_FALSE(IsEmpty(VXRect(0, 0, 1, 1)));
  // A negative width becomes 0 while the origin and the height stay as they are.
  const VXRect clamped = ClampedRect(VXRect(3, 4, -2, 6));
  EXPECT_EQ(std::make_tuple(clamped.x, clamped.y, clamped.width, clamped.height),
            std::make_tuple(3, 4, 0, 6));
  auto image = testimages::Make(10, 6, 1, 8);
  const VXRect whole = RectOfBuffer(*image);
  EXPECT_EQ(std::make_tuple(whole.width, whole.height), std::make_tuple(10, 6));
  VXBuffer2D view;
  ASSERT_TRUE(GetRoiView(VXRect(5, 1, 20, 2), image.get(), &view, 1, 1));
  EXPECT_EQ(view.GetWidth(), 5);
  // The view points into the image's own memory, one row down and five samples in; at 8 bits a
  // sample is one byte, so 5 can be added directly. Its width is cut from 20 to the 5 columns
  // left.
  EXPECT_EQ(view.GetPlanePtr(0), image->GetPlanePtr(0) + image->GetStride() + 5);
  EXPECT_FALSE(GetRoiView(VXRect(20, 0, 5, 5), image.get(), &view, 1, 1));
}

} // namespace
