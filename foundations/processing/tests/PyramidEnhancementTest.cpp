// The Laplacian pyramid, its level processor and the enhancement filters built on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundations/processing/filters/Algorithm_EnhanceFilter.h"
#include "foundations/processing/filters/CArr.h"
#include "foundations/processing/filters/CPyramid.h"
#include "foundations/processing/filters/InfosBCG.h"
#include "foundations/processing/filters/InfosEnhanceFilter.h"
#include "foundations/processing/filters/MultiResolutionAnalysis.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Tools;
using velor::processing::PyramidLevelParameters;
using velor::processing::PyramidLevelRecord;

// Builds a repeatable test picture: the same size, depth and seed give the same samples. A bright
// disc of radius width / 4 lies on a background that brightens to the right. At 8 bits the disc is
// 191 plus noise of 0 to 15, plus the plane index.
std::unique_ptr<VXImage> Radiograph(int32_t width, int32_t height, uint32_t channels, uint32_t bits,
                                    uint32_t seed)
{
  auto image = testimages::Make(width, height, channels, bits);
  std::mt19937 random(seed);
  const uint32_t top = (1u << bits) - 1;
  testimages::FillWith(*image, [&](uint32_t p, int32_t x, int32_t y) {
    // Soft shapes with sharp edges and noise.
    const bool inside = (x - width / 2) * (x - width / 2) + (y - height / 3) * (y - height / 3) <
                        (width / 4) * (width / 4);
    // The ramp multiplies before it divides; x / 400 alone would be 0 for the widths used here.
    const uint32_t level = inside ? top * 3 / 4 : top / 5 + static_cast<uint32_t>(x) * top / 400;
    // Each sample advances the generator, so the noise depends on the order in which FillWith
    // visits them, and planes get different noise. The minimum keeps the sum inside the bit depth.
    return std::min(top, level + static_cast<uint32_t>(random() % (top / 16 + 1)) + p);
  });
  return image;
}

// Takes its extent from the first buffer, so the second must be at least as large. Samples are
// compared as 32-bit values and the first difference ends the search.
bool SameSamples(const VXBuffer2D& a, const VXBuffer2D& b)
{
  for (uint32_t p = 0; p < a.GetChannels(); ++p) {
    for (int32_t y = 0; y < a.GetHeight(); ++y) {
      for (int32_t x = 0; x < a.GetWidth(); ++x) {
        if (testimages::Get(a, p, x, y) != testimages::Get(b, p, x, y)) {
          return false;
        }
      }
    }
  }
  return true;
}

TEST(EnhanceFilter, LevelCurveHasGainUpToTheThresholdThenUnitSlope)
{
  CPyramid node;
  C2DArr<float> values;
  ASSERT_TRUE(values.Allocate(4, 1, 1, nullptr));
  // One value below the threshold, one on it, one above it, and that last one mirrored to show
  // that the curve treats the sign symmetrically.
  const float in[4] = {10.0f, 25.0f, 40.0f, -40.0f};
  std::copy(in, in + 4, values.Row(0));
  ASSERT_TRUE(node.LoadFromArray(values));
  PyramidLevelParameters p;
  p.t1 = 0.0f;
  p.t2 = 25.0f;
  // g1 and g2 are equal, so the expected values do not depend on which side of t1 a sample falls.
  p.g1 = 3.0f;
  p.g2 = 3.0f;
  p.g3 = 1.0f;
  EnhanceFilter filter;
  filter.ProcessLevel(&node, p);
  const float* out = node.GetData()->Row(0);
  EXPECT_FLOAT_EQ(out[0], 30.0f);
  EXPECT_FLOAT_EQ(out[1], 75.0f);
  // Above t2 only the excess runs at g3: 25 x 3 + (40 - 25) x 1 = 90.
  EXPECT_FLOAT_EQ(out[2], 90.0f);
  EXPECT_FLOAT_EQ(out[3], -90.0f);
}

TEST(BuildLevelTable, PresetsAndTheirShapes)
{
  PyramidLevelRecord table[6];
  ASSERT_TRUE(BuildLevelTable(1, nullptr, table, 6));
  EXPECT_FLOAT_EQ(table[0].gain, 2.8f);
  EXPECT_FLOAT_EQ(table[5].gain, 2.2f);
  // Numbers 5 and 99 give the same table as preset 0, so an unknown preset falls back instead of
  // failing. Only 6 is special: it takes its gains from the caller and fails without them.
  for (const int32_t preset : {0, 5, 99}) {
    ASSERT_TRUE(BuildLevelTable(preset, nullptr, table, 6));
    const float expected[6] = {0.8f, 5.0f, 4.0f, 3.0f, 2.0f, 1.3f};
    for (int32_t i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(table[i].gain, expected[i]) << preset;
      EXPECT_FLOAT_EQ(table[i].threshold, i == 0 ? 10.0f : 25.0f);
      EXPECT_FLOAT_EQ(table[i].factor, 1.0f);
      EXPECT_FLOAT_EQ(table[i].lowerThreshold, 0.0f);
      EXPECT_FLOAT_EQ(table[i].cap, 1.0f);
    }
  }
  EXPECT_FALSE(BuildLevelTable(6, nullptr, table, 6));
  const float gains[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(BuildLevelTable(6, gains, table, 6));
  EXPECT_FLOAT_EQ(table[3].gain, 4.0f);
}

TEST(CPyramid, DecomposesA64SquareDownToOneSample)
{
  auto image = Radiograph(64, 64, 1, 8, 1);
  CPyramidEx root;
  ASSERT_TRUE(root.LoadBuffer(Tools(), image.get(), 0));
  std::vector<int32_t> sizes;
  CMRANode* node = &root;
  // Six halvings take 64 down to 1. The width is noted before stepping down, and the child may be
  // followed only after Decompose has made it.
  for (int32_t level = 0; level < 6; ++level) {
    ASSERT_TRUE(node->Decompose());
    sizes.push_back(node->GetWidth());
    node = node->GetChild();
  }
  // The loop records the six parents; the last child is added here to make seven sizes.
  sizes.push_back(node->GetWidth());
  EXPECT_EQ(sizes, (std::vector<int32_t>{64, 32, 16, 8, 4, 2, 1}));
  EXPECT_EQ(node->GetHeight(), 1);
  // Rebuilding the levels gives the image back.
  std::vector<CMRANode*> levels;
  // Stops before the coarsest node, which has no child to be rebuilt from.
  for (CMRANode* n = &root; n->GetChild() != nullptr; n = n->GetChild()) {
    levels.push_back(n);
  }
  // Coarsest first: each node is rebuilt from its child, so the child must already hold its own
  // rebuilt samples rather than its details.
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    ASSERT_TRUE((*it)->Reconstruct());
  }
  auto back = testimages::Make(64, 64, 1, 8);
  ASSERT_TRUE(root.StoreBuffer(Tools(), back.get()));
  EXPECT_TRUE(SameSamples(*image, *back));
}

TEST(CPyramid, CopyFromCopiesTheWholeChain)
{
  // Sides are halved rounding up: 70 x 66 becomes 35 x 33 and then 18 x 17, which is where the 35
  // and 17 below come from.
  auto image = Radiograph(70, 66, 1, 12, 2);
  CPyramidEx root;
  ASSERT_TRUE(root.LoadBuffer(Tools(), image.get(), 2));
  ASSERT_TRUE(root.Decompose());
  ASSERT_TRUE(root.GetChild()->Decompose());
  CPyramid copy;
  ASSERT_TRUE(copy.CopyFrom(root));
  EXPECT_EQ(copy.GetFilterIndex(), 2);
  ASSERT_NE(copy.GetChild(), nullptr);
  ASSERT_NE(copy.GetChild()->GetChild(), nullptr);
  // The copied child must point to the copy; a parent pointer taken over from the source would tie
  // the two chains together.
  EXPECT_EQ(copy.GetChild()->GetParent(), &copy);
  EXPECT_EQ(copy.GetChild()->GetWidth(), 35);
  EXPECT_EQ(copy.GetChild()->GetChild()->GetHeight(), 17);
  EXPECT_EQ(copy.GetChild()->GetData()->Row(5)[7], root.GetChild()->GetData()->Row(5)[7]);
}

TEST(PyramidRows, ShortRowsFollowTheirOwnRules)
{
  const float in[2] = {4.0f, 8.0f};
  float out[3] = {};
  // The length given is that of the output. Two outputs come from a single input, so both repeat 4
  // and the 8 is ignored.
  ExpandRow(out, in, 2, 0);
  EXPECT_EQ(out[0], 4.0f);
  EXPECT_EQ(out[1], 4.0f);
  ExpandRow(out, in, 3, 1);
  // e0 = 0.75, e1 = 0.5, e2 = 0.125, e3 = 0
  EXPECT_FLOAT_EQ(out[0], 0.125f * 12.0f + 0.75f * 4.0f);
  EXPECT_FLOAT_EQ(out[1], 0.5f * 12.0f);
  EXPECT_FLOAT_EQ(out[2], 0.125f * 12.0f + 0.75f * 8.0f);
  // A constant row stays constant through reduce and expand.
  const float flat[7] = {5, 5, 5, 5, 5, 5, 5};
  float half[4] = {};
  float full[7] = {};
  // Seven samples reduce to (7 + 1) / 2 = 4 and expand back to 7, so the borders are covered as
  // well: weights there that did not sum to one would show as a value other than 5.
  ReduceRow(half, flat, 7, 0);
  ExpandRow(full, half, 7, 0);
  for (float v : full) {
    EXPECT_FLOAT_EQ(v, 5.0f);
  }
}

// One level by the row rule applied along every row and then along every column, one column
// at a time: the decomposition and the reconstruction must give exactly these floats.
struct RowByRowLevel
{
  // All three planes are indexed [y][x]. The child has half the sides, rounded up; the detail and
  // the rebuilt plane have the sides of the input.
  std::vector<std::vector<float>> child;
  std::vector<std::vector<float>> detail;
  std::vector<std::vector<float>> rebuilt;
};

// Serves as the plain reference for one pyramid level: reduce rows, reduce columns, expand
// columns, expand rows, then subtract and add back. The order is part of the result, because float
// sums taken in another order can round differently. The plane must have at least one row, since
// the width is read from the first.
RowByRowLevel RowByRow(const std::vector<std::vector<float>>& plane, int32_t filterIndex)
{
  const auto h = static_cast<int32_t>(plane.size());
  const auto w = static_cast<int32_t>(plane[0].size());
  // Odd sides round up, so 13 gives 7 and the last sample keeps a place in the child.
  const int32_t hw = (w + 1) / 2;
  const int32_t hh = (h + 1) / 2;
  std::vector<std::vector<float>> half(static_cast<size_t>(h), std::vector<float>(hw));
  for (int32_t y = 0; y < h; ++y) {
    ReduceRow(half[y].data(), plane[y].data(), w, filterIndex);
  }
  RowByRowLevel level;
  level.child.assign(static_cast<size_t>(hh), std::vector<float>(hw));
  std::vector<float> column(static_cast<size_t>(h));
  std::vector<float> reduced(static_cast<size_t>(h));
  // Each column is gathered into a contiguous run because ReduceRow works on rows. Only the first
  // hh values of the result are used.
  for (int32_t x = 0; x < hw; ++x) {
    for (int32_t y = 0; y < h; ++y) {
      column[y] = half[y][x];
    }
    ReduceRow(reduced.data(), column.data(), h, filterIndex);
    for (int32_t y = 0; y < hh; ++y) {
      level.child[y][x] = reduced[y];
    }
  }
  // The expanded child, column by column and then row by row.
  std::vector<std::vector<float>> expanded(static_cast<size_t>(h), std::vector<float>(w));
  std::vector<float> gathered(static_cast<size_t>(h));
  // Sized for the longer side, though the column pass below fills only h values.
  std::vector<float> out(static_cast<size_t>(std::max(w, h)));
  for (int32_t x = 0; x < hw; ++x) {
    for (int32_t y = 0; y < hh; ++y) {
      gathered[y] = level.child[y][x];
    }
    ExpandRow(out.data(), gathered.data(), h, filterIndex);
    for (int32_t y = 0; y < h; ++y) {
      // The half-width plane is reused: its reduced rows are no longer needed once the child
      // exists, so the expanded columns replace them.
      half[y][x] = out[y];
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    ExpandRow(expanded[y].data(), half[y].data(), w, filterIndex);
  }
  level.detail = plane;
  level.rebuilt.assign(static_cast<size_t>(h), std::vector<float>(w));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      level.detail[y][x] = plane[y][x] - expanded[y][x];
      // Adds the expanded value back to the rounded difference instead of copying the input. The
      // sum can differ from the input in its last bits, and the reconstruction is held to this
      // sum.
      level.rebuilt[y][x] = level.detail[y][x] + expanded[y][x];
    }
  }
  return level;
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, and no tolerance is allowed.
// Only the extent of the nested vectors is compared, so padding at the end of the array's rows
// does not matter.
bool SameFloats(const C2DArr<float>& a, const std::vector<std::vector<float>>& b)
{
  for (size_t y = 0; y < b.size(); ++y) {
    for (size_t x = 0; x < b[y].size(); ++x) {
      if (std::memcmp(&a.Row(static_cast<int32_t>(y))[x], &b[y][x], sizeof(float)) != 0) {
        return false;
      }
    }
  }
  return true;
}

TEST(CPyramid, LevelsEqualTheRowRuleAppliedRowByRowAndColumnByColumn)
{
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(-300.0f, 4000.0f);
  // Odd and even sides, the short rows' own rules (2 and 3) and sides under the kernel's reach.
  const int32_t shapes[][2] = {{2, 2}, {3, 2}, {2, 3},   {3, 3},   {5, 4},
                               {4, 7}, {9, 6}, {13, 11}, {64, 33}, {37, 64}};
  for (int32_t filterIndex : {0, 1, 2}) {
    for (const auto& shape : shapes) {
      SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + " kernel " +
                   std::to_string(filterIndex));
      std::vector<std::vector<float>> plane(static_cast<size_t>(shape[1]),
                                            std::vector<float>(static_cast<size_t>(shape[0])));
      C2DArr<float> array;
      ASSERT_TRUE(array.Allocate(shape[0], shape[1], 1, nullptr));
      for (int32_t y = 0; y < shape[1]; ++y) {
        for (int32_t x = 0; x < shape[0]; ++x) {
          // One draw goes to both containers, so the reference and the node start from identical
          // floats.
          plane[y][x] = array.Row(y)[x] = value(random);
        }
      }
      const RowByRowLevel expected = RowByRow(plane, filterIndex);
      CPyramid node;
      ASSERT_TRUE(node.LoadFromArray(array));
      // Set before Decompose, which filters with this kernel; the reference above used the same
      // index.
      node.SetFilterIndex(filterIndex);
      ASSERT_TRUE(node.Decompose());
      ASSERT_NE(node.GetChild(), nullptr);
      EXPECT_TRUE(SameFloats(*node.GetChild()->GetData(), expected.child));
      // The node's own plane now holds the details in place of the input. This check must come
      // before Reconstruct, which overwrites them.
      EXPECT_TRUE(SameFloats(*node.GetData(), expected.detail));
      ASSERT_TRUE(node.Reconstruct());
      EXPECT_TRUE(SameFloats(*node.GetData(), expected.rebuilt));
    }
  }
}

TEST(EnhanceByPyramid, UnitGainsGiveTheIdentity)
{
  // The depth also serves as the seed. No gains are set, so the filter runs with its initial ones,
  // and the odd sides 97 and 71 make the halving round up.
  for (const uint32_t bits : {8u, 12u, 16u}) {
    auto input = Radiograph(97, 71, 1, bits, bits);
    auto output = testimages::Make(97, 71, 1, bits);
    Algorithm_EnhanceFilterForTuning filter(Tools());
    ASSERT_TRUE(filter.Apply(input.get(), output.get()));
    EXPECT_TRUE(SameSamples(*input, *output)) << bits;
  }
}

// The filter makes the finest level row by row, without its plane and, when the level's curve
// takes every detail to zero, without the low-pass copy the details need: the samples are those
// of the whole-plane pyramid built, processed and rebuilt through its nodes, also with the
// destination over the source.
TEST(EnhanceByPyramid, RowByRowFinestLevelEqualsTheWholePlanePyramid)
{
  // The zero for the finest level removes its details altogether, while the other levels still
  // change the picture.
  const float vanishing[kPyramidLevels] = {0.0f, 1.7f, 2.2f, 0.9f, 1.4f, 1.1f};
  const float strong[kPyramidLevels] = {1.8f, 0.6f, 2.4f, 1.3f, 3.1f, 0.8f};
  const struct
  {
    int32_t preset;
    const float* gains;
  } settings[] = {{0, nullptr}, {1, nullptr},   {2, nullptr}, {3, nullptr},
                  {4, nullptr}, {6, vanishing}, {6, strong}};
  // No side is under 64, as a narrower image would only be copied and never reach the pyramid.
  const int32_t shapes[][2] = {{64, 64}, {97, 71}, {130, 67}, {65, 201}};
  for (const uint32_t bits : {8u, 12u, 16u}) {
    for (const auto& shape : shapes) {
      auto input = Radiograph(shape[0], shape[1], 1, bits, bits + static_cast<uint32_t>(shape[0]));
      for (const auto& setting : settings) {
        SCOPED_TRACE(std::to_string(bits) + "-bit " + std::to_string(shape[0]) + "x" +
                     std::to_string(shape[1]) + " preset " + std::to_string(setting.preset));
        CPyramidEx root;
        PyramidLevelRecord table[kPyramidLevels];
        EnhanceFilter levels;
        auto expected = testimages::Make(shape[0], shape[1], 1, bits);
        ASSERT_TRUE(root.LoadBuffer(Tools(), input.get(), 0));
        ASSERT_TRUE(BuildLevelTable(setting.preset, setting.gains, table, kPyramidLevels));
        // No level is decomposed or rebuilt here by hand: Run does both, so the root holds
        // finished samples when it is stored.
        ASSERT_TRUE(levels.Run(&root, kPyramidLevels, table));
        ASSERT_TRUE(root.StoreBuffer(Tools(), expected.get()));

        auto output = testimages::Make(shape[0], shape[1], 1, bits);
        ASSERT_TRUE(
            EnhanceByPyramid(Tools(), input.get(), output.get(), setting.preset, setting.gains));
        EXPECT_TRUE(SameSamples(*expected, *output));
        auto inPlace = testimages::Make(shape[0], shape[1], 1, bits);
        // The in-place run works on a copy because the same input serves all the settings of this
        // shape.
        ASSERT_TRUE(input->CopyTo(*inPlace));
        ASSERT_TRUE(
            EnhanceByPyramid(Tools(), inPlace.get(), inPlace.get(), setting.preset, setting.gains));
        EXPECT_TRUE(SameSamples(*expected, *inPlace));
      }
    }
  }
}

TEST(EnhanceByPyramid, SmallImagesAreCopiedAndChannelCountsChecked)
{
  // One column too narrow for enhancement, although the height would suffice. Preset 1 has gains
  // well above 1, so an enhanced result would not match the input.
  auto narrow = Radiograph(63, 100, 1, 8, 3);
  auto narrowOut = testimages::Make(63, 100, 1, 8);
  Algorithm_EnhanceFilter filter(Tools(), 1);
  ASSERT_TRUE(filter.Apply(narrow.get(), narrowOut.get()));
  EXPECT_TRUE(SameSamples(*narrow, *narrowOut));

  for (const uint32_t channels : {2u, 4u}) {
    auto input = Radiograph(64, 64, channels, 8, 4);
    auto output = testimages::Make(64, 64, channels, 8);
    Algorithm_EnhanceFilter f(Tools(), 1);
    EXPECT_FALSE(f.Apply(input.get(), output.get())) << channels;
  }
  // Three planes are enhanced one by one, each as its own one-plane image.
  auto colour = Radiograph(80, 64, 3, 8, 5);
  auto colourOut = testimages::Make(80, 64, 3, 8);
  ASSERT_TRUE(Algorithm_EnhanceFilter(Tools(), 2).Apply(colour.get(), colourOut.get()));
  VXBuffer2D plane;
  ASSERT_TRUE(colour->GetPlane(plane, 1));
  auto single = testimages::Make(80, 64, 1, 8);
  ASSERT_TRUE(Algorithm_EnhanceFilter(Tools(), 2).Apply(&plane, single.get()));
  VXBuffer2D outPlane;
  ASSERT_TRUE(colourOut->GetPlane(outPlane, 1));
  EXPECT_TRUE(SameSamples(*single, outPlane));
  // Guards the comparison above: two plain copies would also agree with each other, so the
  // enhanced plane has to differ from its source.
  EXPECT_FALSE(SameSamples(plane, outPlane));
}

TEST(EnhanceByPyramid, StrongGainsStayInsideTheBitDepth)
{
  auto input = Radiograph(128, 96, 1, 12, 6);
  // A 12-bit image with hard black and white blocks: overshoots are clamped, not wrapped.
  testimages::FillWith(*input, [](uint32_t, int32_t x, int32_t y) {
    // Blocks of 8 x 8 samples alternate between the two ends of the range, so any overshoot leaves
    // it. This replaces the whole radiograph.
    return ((x / 8 + y / 8) % 2) != 0 ? 4095u : 0u;
  });
  auto output = testimages::Make(128, 96, 1, 12);
  Algorithm_EnhanceFilter filter(Tools(), 0);
  ASSERT_TRUE(filter.Apply(input.get(), output.get()));
  uint32_t highest = 0;
  bool changed = false;
  for (int32_t y = 0; y < 96; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      highest = std::max(highest, testimages::Get(*output, 0, x, y));
      changed = changed || testimages::Get(*output, 0, x, y) != testimages::Get(*input, 0, x, y);
    }
  }
  // A missing clamp would show here in either direction: a sample above 4095 raises the maximum
  // directly, and a negative one wrapped to unsigned becomes a large number.
  EXPECT_EQ(highest, 4095u);
  // A plain copy would also reach 4095, so at least one sample must have changed.
  EXPECT_TRUE(changed);
}

TEST(EnhanceFilters, ParameterRecordsOfTheirOwnKindOnly)
{
  Algorithm_EnhanceFilter filter(Tools(), 1);
  InfosEnhanceFilter preset(3);
  InfosBCG other(5);
  // A record of another kind and a null pointer are both refused; the preset record is then
  // accepted and its number taken over.
  EXPECT_FALSE(filter.SetParameters(&other));
  EXPECT_FALSE(filter.SetParameters(nullptr));
  EXPECT_TRUE(filter.SetParameters(&preset));
  EXPECT_EQ(filter.GetPreset(), 3);

  Algorithm_EnhanceFilterForTuning tuning(Tools());
  EXPECT_EQ(tuning.GetPreset(), 6);
  EXPECT_EQ(tuning.GetGainCount(), 6);
  const float five[5] = {2, 2, 2, 2, 2};
  // Exactly six gains are needed. The refused five must leave the earlier gains alone, so the
  // first is still 1 and not 2.
  EXPECT_FALSE(tuning.SetGains(five, 5));
  EXPECT_FLOAT_EQ(tuning.GetGains()[0], 1.0f);
  const float six[6] = {0, 1.5f, 2, 2, 2, 2};
  InfosTunedEnhanceFilter record(six);
  EXPECT_FALSE(tuning.SetParameters(&preset));
  EXPECT_TRUE(tuning.SetParameters(&record));
  EXPECT_FLOAT_EQ(tuning.GetGains()[1], 1.5f);
}

TEST(PyramidArrays, ResizeAndSubArrays)
{
  CArr<float> array(3);
  array[0] = 1.0f;
  array[2] = 3.0f;
  // The flag asks for the old contents to be kept. Element 1 was never assigned and is therefore
  // not read; after the resize without the flag only the size is checked.
  ASSERT_TRUE(array.Resize(5, true));
  EXPECT_EQ(array.Size(), 5u);
  EXPECT_EQ(array[2], 3.0f);
  ASSERT_TRUE(array.Resize(2, false));
  EXPECT_EQ(array.Size(), 2u);

  C2DArr<float> grid;
  ASSERT_TRUE(grid.Allocate(6, 4, 16, nullptr)); // rows padded to 32 bytes
  EXPECT_EQ(reinterpret_cast<uint8_t*>(grid.Row(1)) - reinterpret_cast<uint8_t*>(grid.Row(0)), 32);
  grid.Row(2)[3] = 9.0f;
  // The bounds are left, top, right and bottom, with the last two exclusive: columns 2 to 4 and
  // rows 1 to 3. Grid row 2, column 3 is therefore row 1, column 1 of the part.
  auto shared = grid.CreateSubArray(2, 1, 5, 4, false);
  auto copied = grid.CreateSubArray(2, 1, 5, 4, true);
  ASSERT_TRUE(shared && copied);
  EXPECT_EQ(shared->Width(), 3);
  EXPECT_EQ(shared->Height(), 3);
  EXPECT_EQ(shared->Row(1)[1], 9.0f);
  EXPECT_EQ(copied->Row(1)[1], 9.0f);
  // Written after both parts exist: the shared one sees the 4, the copied one keeps the 9.
  grid.Row(2)[3] = 4.0f;
  EXPECT_EQ(shared->Row(1)[1], 4.0f);
  EXPECT_EQ(copied->Row(1)[1], 9.0f);
  // A right bound of 7 exceeds the width of 6; the request is refused, not clipped.
  EXPECT_EQ(grid.CreateSubArray(2, 1, 7, 4, false), nullptr);
}

} // namespace
