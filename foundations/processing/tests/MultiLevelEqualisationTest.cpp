// The multi-level equalisation: sizes, padding, rescale, histogram border and deep images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/MultiLevelEqualisation.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Tools;

// A skull-like synthetic exposure: a bright ellipse with a darker band and a ramp.
std::unique_ptr<VXImage> Exposure(int32_t width, int32_t height, uint32_t bits)
{
  auto image = testimages::Make(width, height, 1, bits);
  const uint32_t top = (1u << bits) - 1;
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    const double dx = (x - width / 2) / (0.4 * width);
    const double dy = (y - height / 2) / (0.45 * height);
    const double r = dx * dx + dy * dy;
    double v = 0.15 + 0.1 * x / width;
    if (r < 1.0) {
      v = 0.55 + 0.3 * (1.0 - r) + ((x / 7 + y / 5) % 3) * 0.03;
    }
    return std::min(top, static_cast<uint32_t>(v * top));
  });
  return image;
}

struct Range
{
  uint32_t low = 0xffffffffu;
  uint32_t high = 0;
};

Range RangeOf(const VXBuffer2D& b)
{
  Range r;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    for (int32_t x = 0; x < b.GetWidth(); ++x) {
      r.low = std::min(r.low, testimages::Get(b, 0, x, y));
      r.high = std::max(r.high, testimages::Get(b, 0, x, y));
    }
  }
  return r;
}

bool Ceph(const VXBuffer2D& src, VXBuffer2D& dst, VXHistogram& h, int32_t levels, int32_t border,
          int32_t factor = 2)
{
  return EqualiseCeph(&src, Tools(), &dst, &h, levels, 300, 60, factor, 7, 100, border, 0);
}

TEST(MultiLevelEqualisation, ResultSpansTheFullRangeAtEveryDepth)
{
  struct Case
  {
    uint32_t bits;
    int32_t width;
    int32_t height;
    int32_t factor = 2;
  };
  // 300 x 200 with four levels is padded to 304 x 208 and cropped back. The 14-bit 640 x 480
  // result spans far fewer values than it has samples and is rescaled through a table of them;
  // 400 x 300 by factor 3 is padded to 405 x 324, every level an odd number of samples wide.
  for (const Case c : {Case{8, 300, 200}, Case{11, 300, 200}, Case{12, 64, 48}, Case{14, 300, 200},
                       Case{14, 640, 480}, Case{14, 400, 300, 3}, Case{16, 80, 64}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " x " << c.height);
    auto src = Exposure(c.width, c.height, c.bits);
    auto dst = testimages::Make(c.width, c.height, 1, c.bits);
    VXHistogram h;
    ASSERT_TRUE(h.CreateForBuffer(*src));
    ASSERT_TRUE(Ceph(*src, *dst, h, 4, 0, c.factor));
    const Range r = RangeOf(*dst);
    EXPECT_EQ(r.low, 0u);
    EXPECT_EQ(r.high, (1u << c.bits) - 1);
    uint32_t total = 0;
    ASSERT_TRUE(h.Total(&total, 0));
    EXPECT_EQ(total, static_cast<uint32_t>(c.width * c.height));
  }
}

TEST(MultiLevelEqualisation, HistogramLeavesTheBorderOut)
{
  // An odd number of columns inside the border; 14-bit samples are worked in 32-bit sums.
  for (const uint32_t bits : {12u, 14u}) {
    SCOPED_TRACE(bits);
    auto src = Exposure(241, 224, bits);
    auto dst = testimages::Make(241, 224, 1, bits);
    VXHistogram h;
    ASSERT_TRUE(h.CreateForBuffer(*src));
    ASSERT_TRUE(Ceph(*src, *dst, h, 3, 100));
    uint32_t total = 0;
    ASSERT_TRUE(h.Total(&total, 0));
    EXPECT_EQ(total, 41u * 24u);
    EXPECT_EQ(RangeOf(*dst).high, (1u << bits) - 1);
    // The histogram is that of the samples inside the border.
    std::vector<uint32_t> inside(1u << bits, 0);
    for (int32_t y = 100; y < 124; ++y) {
      for (int32_t x = 100; x < 141; ++x) {
        ++inside[testimages::Get(*dst, 0, x, y)];
      }
    }
    const uint32_t* counts = h.GetCountPointer(0, 0);
    ASSERT_NE(counts, nullptr);
    EXPECT_TRUE(std::equal(inside.begin(), inside.end(), counts));
  }
}

TEST(MultiLevelEqualisation, FailsWhenTheLevelsDoNotFit)
{
  VXHistogram h;
  // Eight levels of factor 2 need 256 rows.
  auto bone = Exposure(300, 250, 12);
  auto boneOut = testimages::Make(300, 250, 1, 12);
  ASSERT_TRUE(h.CreateForBuffer(*bone));
  EXPECT_FALSE(Ceph(*bone, *boneOut, h, 8, 0));
  auto narrow = Exposure(15, 40, 12);
  auto narrowOut = testimages::Make(15, 40, 1, 12);
  EXPECT_FALSE(Ceph(*narrow, *narrowOut, h, 4, 0));
  auto mismatched = testimages::Make(16, 40, 1, 12);
  EXPECT_FALSE(Ceph(*narrow, *mismatched, h, 1, 0));
  EXPECT_FALSE(
      EqualiseCeph(narrow.get(), Tools(), narrowOut.get(), &h, 1, 300, 60, 0, 7, 100, 0, 0));
  EXPECT_FALSE(
      EqualiseCeph(narrow.get(), nullptr, narrowOut.get(), &h, 1, 300, 60, 2, 7, 100, 0, 0));
}

TEST(MultiLevelEqualisation, ConstantImageStaysConstant)
{
  for (uint32_t bits : {12u, 16u}) {
    auto src = testimages::Make(64, 64, 1, bits);
    testimages::FillWith(*src, [](uint32_t, int32_t, int32_t) { return 1234u; });
    auto dst = testimages::Make(64, 64, 1, bits);
    VXHistogram h;
    ASSERT_TRUE(h.CreateForBuffer(*src));
    ASSERT_TRUE(Ceph(*src, *dst, h, 4, 0));
    const Range r = RangeOf(*dst);
    EXPECT_EQ(r.low, r.high);
  }
}

TEST(MultiLevelEqualisation, LevelCurveStretchesTheWindow)
{
  std::vector<int32_t> table(101, -1);
  FillLevelCurve(table.data(), 100, 20, 60, 1.0);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[20], 0);
  EXPECT_EQ(table[40], 50);
  EXPECT_EQ(table[60], 100);
  EXPECT_EQ(table[61], 100);
  EXPECT_EQ(table[100], 100);
  for (int32_t v = 21; v <= 60; ++v) {
    EXPECT_GE(table[v], table[v - 1]) << v;
    EXPECT_NEAR(table[v], (v - 20) * 100 / 40, 1) << v;
  }
  // A one-value window is a step and fills every entry.
  std::vector<int32_t> step(11, -1);
  FillLevelCurve(step.data(), 10, 4, 4, 2.0);
  EXPECT_EQ(step[3], 0);
  EXPECT_EQ(step[4], 5);
  EXPECT_EQ(step[5], 10);
  EXPECT_EQ(std::count(step.begin(), step.end(), -1), 0);
}

// Equalising through a source map gives what equalising the mapped plane gives, histogram
// included: 12-bit samples (worked in 16 bits), deep ones whose mapped samples stay within the
// maximum (inputs kept in 16 bits, the map's bound taken or checked) and 14-bit ones mapped past
// it (inputs worked in 32 bits); samples past the map's last entry take that entry.
// The destination may be the source itself, a plane apart from it or one overlapping it: the
// result and its histogram are the same, as for a destination whose rows lie far apart. 16-bit
// samples are worked in 32-bit sums, 12-bit ones in 16-bit sums; 65 x 65 over six levels is
// padded to 128 x 128, whose sums do not fit in it.
TEST(MultiLevelEqualisation, DestinationMayBeTheSourceOrApartOrOverlapping)
{
  struct Case
  {
    uint32_t bits;
    int32_t width;
    int32_t height;
    int32_t levels;
  };
  for (const Case c : {Case{16, 131, 97, 4}, Case{12, 131, 97, 4}, Case{16, 65, 65, 6},
                       Case{8, 131, 97, 3}, Case{14, 97, 131, 5}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " x " << c.height);
    auto src = Exposure(c.width, c.height, c.bits);
    const int32_t stride = src->GetStride();
    auto equalised = [&](VXBuffer2D& from, VXBuffer2D& to, std::vector<uint32_t>& samples,
                         std::vector<uint32_t>& counts) {
      VXHistogram h;
      ASSERT_TRUE(h.CreateForBuffer(*src));
      ASSERT_TRUE(Ceph(from, to, h, c.levels, 2));
      samples.clear();
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          samples.push_back(testimages::Get(to, 0, x, y));
        }
      }
      const uint32_t* row = h.GetCountPointer(0, 0);
      counts.assign(row, row + h.Bins());
    };
    std::vector<uint32_t> apartSamples;
    std::vector<uint32_t> apartCounts;
    auto dst = testimages::Make(c.width, c.height, 1, c.bits);
    equalised(*src, *dst, apartSamples, apartCounts);

    std::vector<uint32_t> samples;
    std::vector<uint32_t> counts;
    auto same = testimages::Make(c.width, c.height, 1, c.bits);
    ASSERT_TRUE(src->CopyTo(*same));
    equalised(*same, *same, samples, counts);
    EXPECT_EQ(samples, apartSamples);
    EXPECT_EQ(counts, apartCounts);

    // The source in the first rows of a block, the destination one row further down.
    std::vector<uint64_t> block((static_cast<size_t>(stride) * (c.height + 1) + 7) / 8);
    auto* base = reinterpret_cast<uint8_t*>(block.data());
    VXBuffer2D lower(c.width, c.height, 1, c.bits, stride, true);
    VXBuffer2D upper(c.width, c.height, 1, c.bits, stride, true);
    ASSERT_TRUE(lower.SetPlane(base, 0));
    ASSERT_TRUE(upper.SetPlane(base + stride, 0));
    ASSERT_TRUE(src->CopyTo(lower));
    equalised(lower, upper, samples, counts);
    EXPECT_EQ(samples, apartSamples);
    EXPECT_EQ(counts, apartCounts);

    // A destination apart whose rows lie three rows' bytes apart, and the source so spaced in
    // place: the equalisation's working rows kept there must survive the result's rows.
    const int32_t wideStride = 3 * stride;
    std::vector<uint64_t> spaced((static_cast<size_t>(wideStride) * c.height + 7) / 8);
    VXBuffer2D far(c.width, c.height, 1, c.bits, wideStride, true);
    ASSERT_TRUE(far.SetPlane(reinterpret_cast<uint8_t*>(spaced.data()), 0));
    equalised(*src, far, samples, counts);
    EXPECT_EQ(samples, apartSamples);
    EXPECT_EQ(counts, apartCounts);
    ASSERT_TRUE(src->CopyTo(far));
    equalised(far, far, samples, counts);
    EXPECT_EQ(samples, apartSamples);
    EXPECT_EQ(counts, apartCounts);
  }
}

TEST(MultiLevelEqualisation, SourceMapGivesTheMappedPlanesResult)
{
  struct Case
  {
    uint32_t bits;
    int32_t levels;
    int32_t border;
    bool bounded;
    uint32_t past; // how far the largest entries pass the maximum
  };
  const Case cases[] = {
      {12, 3, 0, false, 0},
      {16, 5, 4, true, 0},
      {16, 4, 0, false, 0},
      {14, 3, 2, false, 300},
  };
  for (const Case& c : cases) {
    auto input = Exposure(131, 97, c.bits);
    const uint32_t top = (1u << c.bits) - 1;
    // A falling map with a ripple over the lower part of the range and a short last entry.
    const uint16_t last = static_cast<uint16_t>(top - 5);
    std::vector<uint16_t> entries(static_cast<size_t>(last) + 1);
    for (uint32_t v = 0; v <= last; ++v) {
      const uint32_t ripple = (v * 7919u) % 23u;
      entries[v] = static_cast<uint16_t>(std::min(top + c.past, top - v * 3 / 4 + ripple));
    }
    testimages::Set(*input, 0, 3, 4, top);
    SourceMap map;
    map.entries = entries.data();
    map.last = last;
    map.bounded = c.bounded;
    auto mapped = testimages::Make(131, 97, 1, c.bits);
    for (int32_t y = 0; y < 97; ++y) {
      for (int32_t x = 0; x < 131; ++x) {
        testimages::Set(*mapped, 0, x, y,
                        entries[std::min<uint32_t>(testimages::Get(*input, 0, x, y), last)]);
      }
    }
    VXImage viaMap;
    VXImage viaPlane;
    ASSERT_TRUE(viaMap.AllocateAs(*input, 0));
    ASSERT_TRUE(viaPlane.AllocateAs(*input, 0));
    VXHistogram mapHistogram;
    VXHistogram planeHistogram;
    ASSERT_TRUE(mapHistogram.CreateForBuffer(*input));
    ASSERT_TRUE(planeHistogram.CreateForBuffer(*input));
    ASSERT_TRUE(EqualiseCeph(input.get(), Tools(), &viaMap, &mapHistogram, c.levels, 300, 60, 2, 7,
                             100, c.border, 0, &map))
        << c.bits << "-bit";
    ASSERT_TRUE(EqualiseCeph(mapped.get(), Tools(), &viaPlane, &planeHistogram, c.levels, 300, 60,
                             2, 7, 100, c.border, 0))
        << c.bits << "-bit";
    for (int32_t y = 0; y < 97; ++y) {
      for (int32_t x = 0; x < 131; ++x) {
        ASSERT_EQ(testimages::Get(viaMap, 0, x, y), testimages::Get(viaPlane, 0, x, y))
            << c.bits << "-bit at " << x << "," << y;
      }
    }
    for (uint32_t bin = 0; bin < mapHistogram.Bins(); ++bin) {
      ASSERT_EQ(mapHistogram.GetCountPointer(0, 0)[bin], planeHistogram.GetCountPointer(0, 0)[bin])
          << c.bits << "-bit bin " << bin;
    }
  }
}

} // namespace
