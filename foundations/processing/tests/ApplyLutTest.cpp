#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

struct Combination
{
  const char* name;
  uint32_t sourceBits;
  uint32_t lutIn;
  uint32_t lutOut;
  uint32_t destinationBits;
};

// One combination per container triple (source / destination / table), with depths that make
// the shifts matter where the containers allow it.
const Combination kCombinations[] = {
    {"s8_d8_t8", 8, 8, 8, 8},     {"s8_d8_t16", 8, 8, 12, 8},      {"s8_d16_t8", 8, 8, 8, 12},
    {"s8_d16_t16", 8, 8, 16, 16}, {"s16_d8_t8", 16, 16, 8, 8},     {"s16_d8_t16", 12, 12, 12, 8},
    {"s16_d16_t8", 12, 8, 8, 12}, {"s16_d16_t16", 12, 12, 12, 12},
};

// Listed test names and messages show the combination's name, not its bytes.
void PrintTo(const Combination& c, std::ostream* os)
{
  *os << c.name;
}

uint32_t Shift(uint32_t value, int32_t shift)
{
  return shift >= 0 ? value >> shift : value << -shift;
}

class ApplyLutContainers : public testing::TestWithParam<Combination>
{
protected:
  void SetUp() override
  {
    const Combination& c = GetParam();
    ASSERT_TRUE(lut_.Create(c.lutIn, c.lutOut, 3, false));
    std::mt19937 random(c.sourceBits * 100 + c.destinationBits);
    std::vector<int32_t> values(lut_.Entries());
    for (uint32_t ch = 0; ch < 3; ++ch) {
      for (int32_t& v : values) {
        v = static_cast<int32_t>(random() % (1u << c.lutOut));
      }
      ASSERT_TRUE(lut_.SetEntries(0, values.data(), lut_.Entries(), ch));
    }
  }

  // What a sample must become through table channel `channel`.
  uint32_t Expected(uint32_t sample, uint32_t channel) const
  {
    const Combination& c = GetParam();
    int32_t entry = 0;
    const uint32_t index = Shift(sample, static_cast<int32_t>(c.sourceBits - c.lutIn));
    EXPECT_TRUE(lut_.GetEntry(index, &entry, channel));
    return Shift(static_cast<uint32_t>(entry), static_cast<int32_t>(c.lutOut - c.destinationBits));
  }

  std::unique_ptr<VXImage> Source(uint32_t channels) const
  {
    const Combination& c = GetParam();
    auto image = testimages::Make(37, 5, channels, c.sourceBits);
    std::mt19937 random(7);
    testimages::FillWith(*image, [&](uint32_t, int32_t, int32_t) {
      return static_cast<uint32_t>(random() % (1u << c.sourceBits));
    });
    return image;
  }

  VXLut lut_;
};

TEST_P(ApplyLutContainers, MapsEveryPlaneThroughItsChannel)
{
  const Combination& c = GetParam();
  auto source = Source(3);
  // A destination larger than the source: only the source's region is written.
  auto target = testimages::Make(40, 6, 3, c.destinationBits);
  testimages::FillWith(*target, [](uint32_t, int32_t, int32_t) { return 5u; });
  ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), target.get(), &lut_));
  for (uint32_t p = 0; p < 3; ++p) {
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        const uint32_t expected =
            (x < 37 && y < 5) ? Expected(testimages::Get(*source, p, x, y), p) : 5u;
        ASSERT_EQ(testimages::Get(*target, p, x, y), expected) << p << " " << x << " " << y;
      }
    }
  }
}

TEST_P(ApplyLutContainers, OnePlaneIntoThreePlanesWithOneChannel)
{
  const Combination& c = GetParam();
  VXLut single;
  ASSERT_TRUE(single.Create(c.lutIn, c.lutOut, 1, false));
  ASSERT_TRUE(CopyTableChannel(&lut_, 1, &single, 0));
  lut_.Release();
  ASSERT_TRUE(single.CopyTo(lut_));
  auto source = Source(1);
  auto target = testimages::Make(37, 5, 3, c.destinationBits);
  ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), target.get(), &lut_));
  for (uint32_t p = 0; p < 3; ++p) {
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        ASSERT_EQ(testimages::Get(*target, p, x, y), Expected(testimages::Get(*source, 0, x, y), 0))
            << p << " " << x << " " << y;
      }
    }
  }
}

// A plane with more samples than its container has values goes through a table of every value
// at once: the same result as sample by sample, on an odd size, with samples above the declared
// depth (which take the last entry) among them.
TEST_P(ApplyLutContainers, PlaneLargerThanItsContainerMapsAsSampleBySample)
{
  const Combination& c = GetParam();
  const uint32_t container = c.sourceBits <= 8 ? 8 : 16;
  const int32_t width = 293;
  const int32_t height = 227;
  auto source = testimages::Make(width, height, 1, c.sourceBits);
  std::mt19937 random(11);
  testimages::FillWith(*source, [&](uint32_t, int32_t x, int32_t) {
    const uint32_t bits = x % 5 == 0 ? container : c.sourceBits;
    return static_cast<uint32_t>(random() % (1u << bits));
  });
  auto target = testimages::Make(width, height, 1, c.destinationBits);
  ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), target.get(), &lut_));
  const uint32_t last = lut_.Entries() - 1;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t sample = testimages::Get(*source, 0, x, y);
      uint32_t index = Shift(sample, static_cast<int32_t>(c.sourceBits - c.lutIn));
      index = index > last ? last : index;
      int32_t entry = 0;
      ASSERT_TRUE(lut_.GetEntry(index, &entry, 0));
      const uint32_t expected =
          Shift(static_cast<uint32_t>(entry), static_cast<int32_t>(c.lutOut - c.destinationBits)) &
          ((1u << (c.destinationBits <= 8 ? 8 : 16)) - 1);
      ASSERT_EQ(testimages::Get(*target, 0, x, y), expected) << sample << " at " << x << " " << y;
    }
  }
}

// An image can only be mapped onto itself at its own depth: the combinations whose source and
// destination depths agree.
class ApplyLutInPlace : public ApplyLutContainers
{
};

TEST_P(ApplyLutInPlace, MapsTheImageOntoItself)
{
  auto image = Source(3);
  auto original = Source(3);
  ASSERT_TRUE(ApplyLut(testimages::Tools(), image.get(), image.get(), &lut_));
  for (uint32_t p = 0; p < 3; ++p) {
    for (int32_t x = 0; x < 37; ++x) {
      ASSERT_EQ(testimages::Get(*image, p, x, 4), Expected(testimages::Get(*original, p, x, 4), p));
    }
  }
}

std::string CombinationName(const testing::TestParamInfo<Combination>& info)
{
  return info.param.name;
}

std::vector<Combination> SameDepthCombinations()
{
  std::vector<Combination> result;
  for (const Combination& c : kCombinations) {
    if (c.sourceBits == c.destinationBits) {
      result.push_back(c);
    }
  }
  return result;
}

INSTANTIATE_TEST_SUITE_P(AllContainers, ApplyLutContainers, testing::ValuesIn(kCombinations),
                         CombinationName);
INSTANTIATE_TEST_SUITE_P(SameDepth, ApplyLutInPlace, testing::ValuesIn(SameDepthCombinations()),
                         CombinationName);

// An image's declared depth (a file's stored bits) can be smaller than what its samples hold:
// such samples take the table's last entry instead of reading past it, whether the plane goes
// through a loop or, without shifts, through the kernel.
TEST(ApplyLutBounds, SamplesAboveTheDeclaredDepthTakeTheLastEntry)
{
  struct Case
  {
    const char* name;
    uint32_t tableBits;
    uint32_t destinationBits;
    bool inPlace;
  };
  const Case cases[] = {
      {"12 to 8 bits, loop", 12, 8, false},
      {"12 to 12 bits, kernel", 12, 12, false},
      {"12 to 12 bits in place, kernel", 12, 12, true},
      {"10-bit table, shifted by 2", 10, 10, false},
  };
  const uint32_t samples[] = {0, 4095, 4096, 65535};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VXLut lut; // the negative: entry 0 is the maximum, the last entry 0
    ASSERT_TRUE(lut.Create(c.tableBits, c.destinationBits, 1, false));
    ASSERT_TRUE(lut.FillInverseRamp(0));
    auto source = testimages::Make(4, 2, 1, 12);
    testimages::FillWith(*source, [&](uint32_t, int32_t x, int32_t) { return samples[x]; });
    auto separate = testimages::Make(4, 2, 1, c.destinationBits);
    VXImage* target = c.inPlace ? source.get() : separate.get();
    ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), target, &lut));
    for (int32_t y = 0; y < 2; ++y) {
      EXPECT_EQ(testimages::Get(*target, 0, 0, y), (1u << c.destinationBits) - 1);
      for (int32_t x = 1; x < 4; ++x) {
        EXPECT_EQ(testimages::Get(*target, 0, x, y), 0u) << samples[x];
      }
    }
  }
}

// The edge between kernel and loop: a largest sample exactly one past the table (the entry
// count) has no entry of its own and must still take the last one.
TEST(ApplyLutBounds, LargestSampleEqualToTheEntryCountTakesTheLastEntry)
{
  for (const uint32_t bits : {12u, 10u}) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << " bits" << (inPlace ? ", in place" : ""));
      VXLut lut;
      ASSERT_TRUE(lut.Create(bits, bits, 1, false));
      ASSERT_TRUE(lut.FillInverseRamp(0));
      const uint32_t entries = 1u << bits;
      auto source = testimages::Make(2, 2, 1, bits);
      testimages::FillWith(*source,
                           [&](uint32_t, int32_t x, int32_t) { return x == 0 ? 0 : entries; });
      auto separate = testimages::Make(2, 2, 1, bits);
      VXImage* target = inPlace ? source.get() : separate.get();
      ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), target, &lut));
      for (int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(testimages::Get(*target, 0, 0, y), entries - 1);
        EXPECT_EQ(testimages::Get(*target, 0, 1, y), 0u);
      }
    }
  }
}

TEST(ApplyLutBounds, ShallowSourceIsShiftedUpToTheTable)
{
  VXLut lut; // 16-in identity read by a 12-bit source: index = sample << 4
  ASSERT_TRUE(lut.Create(16, 8, 1, false));
  ASSERT_TRUE(lut.FillRamp(0));
  auto source = testimages::Make(2, 1, 1, 12);
  testimages::Set(*source, 0, 0, 0, 8);    // index 128 -> 1
  testimages::Set(*source, 0, 1, 0, 4095); // index 65520 -> 255
  auto target = testimages::Make(2, 1, 1, 8);
  ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), target.get(), &lut));
  EXPECT_EQ(testimages::Get(*target, 0, 0, 0), 1u);
  EXPECT_EQ(testimages::Get(*target, 0, 1, 0), 255u);
}

TEST(ApplyLutBounds, RefusesWhatItCannotMap)
{
  BufferTools* tools = testimages::Tools();
  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, true));
  VXLut empty;
  auto source = testimages::Make(8, 8, 1, 8);
  auto target = testimages::Make(8, 8, 1, 8);
  auto small = testimages::Make(7, 8, 1, 8);
  auto wide = testimages::Make(8, 8, 1, 32);
  VXBuffer2D emptyView; // no planes, no size
  VXBuffer2D zeroWidth;
  ASSERT_TRUE(source->GetSubBuffer(zeroWidth, 0, 0, 0, 8));

  EXPECT_FALSE(ApplyLut(nullptr, source.get(), target.get(), &lut));
  EXPECT_FALSE(ApplyLut(tools, source.get(), target.get(), nullptr));
  EXPECT_FALSE(ApplyLut(tools, source.get(), target.get(), &empty));
  EXPECT_FALSE(ApplyLut(tools, source.get(), small.get(), &lut));
  EXPECT_FALSE(ApplyLut(tools, source.get(), wide.get(), &lut));
  EXPECT_FALSE(ApplyLut(tools, wide.get(), target.get(), &lut));
  EXPECT_FALSE(ApplyLut(tools, &emptyView, target.get(), &lut));
  EXPECT_FALSE(ApplyLut(tools, &zeroWidth, target.get(), &lut));
}

} // namespace

// One pass through the composed table gives what two passes through an image in between give,
// for every sample value a source of its depth can hold and past it: shifts on either side of
// the intermediate image, its narrowing to its container and the second table's last entry.
TEST(ComposeThroughImage, OnePassEqualsTwoPassesThroughTheIntermediateImage)
{
  struct Case
  {
    const char* name;
    uint32_t sourceBits;
    uint32_t firstIn;
    uint32_t firstOut;
    uint32_t intermediateBits;
    uint32_t secondIn;
    uint32_t secondOut;
  };
  const Case cases[] = {
      {"16 through 16 to a ramp of 8", 16, 16, 16, 16, 16, 8},
      {"12 through 12 to a ramp of 16", 12, 12, 12, 12, 12, 16},
      {"12-bit table above 12-bit samples", 12, 12, 14, 12, 12, 8},
      {"10-bit table in a 16-bit intermediate", 16, 10, 10, 16, 16, 8},
      {"8-bit intermediate narrowed", 12, 12, 12, 8, 8, 8},
      {"second table shorter than the intermediate", 16, 16, 16, 16, 12, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(c.sourceBits + c.firstOut * 7 + c.secondOut * 31);
    VXLut first;
    VXLut second;
    ASSERT_TRUE(first.Create(c.firstIn, c.firstOut, 1, false));
    ASSERT_TRUE(second.Create(c.secondIn, c.secondOut, 1, false));
    for (VXLut* lut : {&first, &second}) {
      std::vector<int32_t> values(lut->Entries());
      for (int32_t& v : values) {
        v = static_cast<int32_t>(random() % (1u << lut->OutputBits()));
      }
      ASSERT_TRUE(lut->SetEntries(0, values.data(), lut->Entries(), 0));
    }
    // Every value of a 16-bit container, on rows of odd width.
    const int32_t width = 331;
    const int32_t height = (65536 + width - 1) / width;
    auto source = testimages::Make(width, height, 1, c.sourceBits);
    testimages::FillWith(*source, [&](uint32_t, int32_t x, int32_t y) {
      return static_cast<uint32_t>(y * width + x) & 0xFFFFu;
    });
    auto middle = testimages::Make(width, height, 1, c.intermediateBits);
    auto twice = testimages::Make(width, height, 1, c.secondOut);
    auto once = testimages::Make(width, height, 1, c.secondOut);
    VXLut composed;
    ASSERT_TRUE(ComposeThroughImage(first, c.intermediateBits, second, c.secondOut, composed));
    ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), middle.get(), &first));
    ASSERT_TRUE(ApplyLut(testimages::Tools(), middle.get(), twice.get(), &second));
    ASSERT_TRUE(ApplyLut(testimages::Tools(), source.get(), once.get(), &composed));
    int32_t differing = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        differing += testimages::Get(*once, 0, x, y) != testimages::Get(*twice, 0, x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }
  VXLut multi;
  VXLut one;
  VXLut composed;
  ASSERT_TRUE(multi.Create(12, 12, 3, true));
  ASSERT_TRUE(one.Create(12, 8, 1, true));
  EXPECT_FALSE(ComposeThroughImage(multi, 12, one, 8, composed));
  EXPECT_FALSE(ComposeThroughImage(one, 0, one, 8, composed));
}
