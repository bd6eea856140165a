// The first cephalometric kernel, its correction steps and its filter on synthetic exposures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_CEPHV1Filter.h"
#include "foundations/processing/filters/CephalometricV1.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/SpikeRemoval.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/CephalometricExposure.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Tools;

std::unique_ptr<VXImage> Ceph(int32_t w, int32_t h, uint32_t bits, bool bright)
{
  return testimages::CephExposure(w, h, bits, bright);
}

// Scans plane 0 only and starts from 0, so an image without samples gives 0.
uint32_t MaxOf(const VXBuffer2D& b)
{
  uint32_t m = 0;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    for (int32_t x = 0; x < b.GetWidth(); ++x) {
      m = std::max(m, Get(b, 0, x, y));
    }
  }
  return m;
}

// Runs both supported types over four depths and both brightness levels. The window low..high and
// the work image are separate results of the kernel, so each is checked against the depth's
// maximum.
TEST(CephV1Kernel, LinearAndOptimAtEveryDepth)
{
  for (uint32_t bits : {11u, 12u, 14u, 16u}) {
    for (int32_t type : {24, 25}) {
      for (bool bright : {true, false}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, type " << type << ", bright " << bright);
        auto input = Ceph(230, 250, bits, bright);
        VXImage work;
        ASSERT_TRUE(work.AllocateAs(*input, 0));
        uint32_t low = 0;
        uint32_t high = 0;
        // Starts false so that the true expected below can only have been set by the kernel.
        bool useWork = false;
        ASSERT_TRUE(CephV1Kernel(Tools(), type, input.get(), &work, low, high, useWork, 0, 1000));
        EXPECT_TRUE(useWork);
        EXPECT_LE(low, high);
        EXPECT_LE(high, (1u << bits) - 1);
        EXPECT_LE(MaxOf(work), (1u << bits) - 1);
      }
    }
  }
}

TEST(CephV1Kernel, OtherTypesFailAndLeaveTheFlag)
{
  auto input = Ceph(230, 250, 12, true);
  VXImage work;
  ASSERT_TRUE(work.AllocateAs(*input, 0));
  // 26 and 27 are refused here although the filter accepts them: the filter swaps in type 24
  // before the kernel is reached, and the kernel itself has no such fallback.
  for (int32_t type : {26, 27, 0, 28}) {
    // Non-zero start values make a reset to zero visible; low has to come back as 7 from a refused
    // call.
    uint32_t low = 7;
    uint32_t high = 9;
    bool useWork = false;
    EXPECT_FALSE(CephV1Kernel(Tools(), type, input.get(), &work, low, high, useWork, 0, 1000));
    EXPECT_FALSE(useWork);
    EXPECT_EQ(low, 7u);
  }
}

TEST(CephV1Kernel, FlatExposureIsCorrectedNotDropped)
{
  // Nothing for the spike removal to change is a success, not a dropped exposure.
  auto input = Make(64, 48, 1, 12);
  testimages::FillWith(*input, [](uint32_t, int32_t, int32_t) { return 1500u; });
  VXImage work;
  ASSERT_TRUE(work.AllocateAs(*input, 0));
  // The correction step is run by itself first, so a failure on flat input is pinned to that step
  // before the whole kernel is tried on the same images.
  ASSERT_TRUE(CephGeometryCorrection(Tools(), 0, input.get(), &work));
  uint32_t low = 0;
  uint32_t high = 0;
  bool useWork = false;
  EXPECT_TRUE(CephV1Kernel(Tools(), 24, input.get(), &work, low, high, useWork, 0, 1000));
}

TEST(RadialGainCorrection, DarkestSampleKeepsZeroOrOne)
{
  // Equal distances at each pixel leave the differences between results to the samples alone. The
  // 1200 entries also serve the 8 x 8 image below, which needs only 64 of them.
  const std::vector<double> distances(40 * 30, 10.0);
  for (bool withZero : {false, true}) {
    auto image = Make(40, 30, 1, 12);
    testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
      // Samples run from 100 at the top left to 100 + 39 * 50 + 29 = 2079, well inside 12 bits, so
      // reaching 4095 below proves that the result was stretched. The optional single zero sits at
      // (3, 4).
      return (withZero && x == 3 && y == 4) ? 0u : static_cast<uint32_t>(100 + x * 50 + y);
    });
    ASSERT_TRUE(RadialGainCorrection(Tools(), distances.data(), 40, 30, 0, image.get()));
    uint32_t lowest = 4095;
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        lowest = std::min(lowest, Get(*image, 0, x, y));
      }
    }
    // Without a zero sample the darkest result is 1, not 0, which keeps 0 for samples that were
    // zero on input.
    EXPECT_EQ(lowest, withZero ? 0u : 1u);
    EXPECT_EQ(MaxOf(*image), 4095u);
  }
  // Equal ratios give a defined result instead of a division by zero.
  auto flat = Make(8, 8, 1, 12);
  // With one value and one distance there is no spread to stretch; the defined result is the
  // maximum, 4095, checked at two places.
  testimages::FillWith(*flat, [](uint32_t, int32_t, int32_t) { return 300u; });
  ASSERT_TRUE(RadialGainCorrection(Tools(), distances.data(), 8, 8, 0, flat.get()));
  EXPECT_EQ(Get(*flat, 0, 3, 3), 4095u);
  EXPECT_EQ(Get(*flat, 0, 0, 7), 4095u);
}

// The gain passes with AVX2 and AVX-512 (those this processor runs) against the scalar rule,
// distances computed and from a table, over widths 1..33, odd and even heights (the rows sharing
// their gains pair up about the middle), both depths, with zero samples and samples above the top.
TEST(RadialGainCorrection, WidePassesMatchTheScalarRule)
{
  std::vector<VectorWidth> widths;
  if (__builtin_cpu_supports("avx2") != 0) {
    widths.push_back(VectorWidth::Avx2);
  }
  if (WidestVectors() == VectorWidth::Avx512) {
    widths.push_back(VectorWidth::Avx512);
  }
  if (widths.empty()) {
    // GTEST_SKIP leaves the test at once, so the loops below run with at least one vector width to
    // compare.
    GTEST_SKIP() << "no AVX2";
  }
  for (uint32_t bits : {8u, 12u, 16u}) {
    for (int32_t h : {1, 2, 3, 7, 8, 19}) {
      for (int32_t w = 1; w <= 33; ++w) {
        std::vector<double> table(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < table.size(); ++i) {
          // Table values run from 0.25 to at most 1899.25, so no distance is zero. They jump back
          // at the modulus: entry 51 is 1887.25 and entry 52 is 24.25.
          table[i] = static_cast<double>((i * 37) % 1900) + 0.25;
        }
        // The null entry selects distances computed by the function; the other passes the table.
        const double* const sources[] = {nullptr, table.data()};
        for (const double* distances : sources) {
          SCOPED_TRACE(testing::Message() << bits << " bits " << w << " x " << h << " table "
                                          << (distances != nullptr));
          auto scalar = Make(w, h, 1, bits);
          testimages::FillWith(*scalar, [&](uint32_t, int32_t x, int32_t y) {
            // Unsigned multiplication wraps by definition, so this gives the same scattered
            // pattern on each run. At 12 bits the container still allows up to 65535, which is how
            // samples above 4095 arise.
            const uint32_t v = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) >> 7;
            const uint32_t container = bits <= 8 ? 255u : 65535u;
            return (x + y) % 5 == 0 ? 0u : v % (container + 1);
          });
          auto source = Make(w, h, 1, bits);
          // The gain is applied in place, so the untouched samples must be saved before the scalar
          // pass overwrites them. Each vector width then starts from a fresh copy of them.
          ASSERT_TRUE(scalar->CopyTo(*source));
          ASSERT_TRUE(RadialGainPlane(distances, w, h, 0, scalar.get(), VectorWidth::Scalar));
          for (VectorWidth width : widths) {
            SCOPED_TRACE(testing::Message() << "width " << static_cast<int32_t>(width));
            auto wide = Make(w, h, 1, bits);
            ASSERT_TRUE(source->CopyTo(*wide));
            ASSERT_TRUE(RadialGainPlane(distances, w, h, 0, wide.get(), width));
            for (int32_t y = 0; y < h; ++y) {
              for (int32_t x = 0; x < w; ++x) {
                ASSERT_EQ(Get(*wide, 0, x, y), Get(*scalar, 0, x, y)) << x << "," << y;
              }
            }
          }
        }
      }
    }
  }
}

// The spike removal against the general ring clamp it stands for (a ring of one, then, when
// that changed anything, a ring of two), with passes of every width this processor runs: every
// width 1..70 (past two blocks of 32 bytes and one of 64), small and odd heights, both depths,
// spikes up and down, and a flat plane that has nothing to remove.
TEST(RemoveSpikes, MatchesTheRingClampAtEverySize)
{
  // The scalar pass is in the list too, since the reference here is a separate function; the test
  // therefore has work to do without AVX2 and needs no skip.
  std::vector<VectorWidth> widths = {VectorWidth::Scalar};
  if (__builtin_cpu_supports("avx2") != 0) {
    widths.push_back(VectorWidth::Avx2);
  }
  if (WidestVectors() == VectorWidth::Avx512) {
    widths.push_back(VectorWidth::Avx512);
  }
  for (uint32_t bits : {8u, 16u}) {
    for (int32_t h : {1, 2, 3, 4, 5, 6, 7, 9, 17}) {
      for (int32_t w = 1; w <= 70; ++w) {
        for (bool flat : {false, true}) {
          const uint32_t top = (1u << bits) - 1;
          auto src = Make(w, h, 1, bits);
          testimages::FillWith(*src, [&](uint32_t, int32_t x, int32_t y) {
            if (flat) {
              return top / 3;
            }
            const uint32_t v = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) >> 9;
            // Spikes go to the top or to zero, and the rest stays in a middle band. At 8 bits that
            // band is 63 + (0..126), so 63..189, clear of both extremes.
            return v % 13 == 0 ? top : (v % 11 == 0 ? 0u : top / 4 + v % (top / 2));
          });
          auto expected = Make(w, h, 1, bits);
          // Both outputs start at 7, a value the source never holds, so a pixel written by one
          // routine and left alone by the other shows up as a mismatch.
          testimages::FillWith(*expected, [](uint32_t, int32_t, int32_t) { return 7u; });
          // The destination comes before the source here, while RemoveSpikesWith takes the source
          // first. The returned flag is compared as well as the samples.
          const bool reference = RingClampStep(Tools(), 0, expected.get(), src.get());
          for (VectorWidth width : widths) {
            SCOPED_TRACE(testing::Message() << bits << " bits " << w << " x " << h << " flat "
                                            << flat << " width " << static_cast<int32_t>(width));
            auto actual = Make(w, h, 1, bits);
            testimages::FillWith(*actual, [](uint32_t, int32_t, int32_t) { return 7u; });
            EXPECT_EQ(RemoveSpikesWith(0, src.get(), actual.get(), width), reference);
            for (int32_t y = 0; y < h; ++y) {
              for (int32_t x = 0; x < w; ++x) {
                ASSERT_EQ(Get(*actual, 0, x, y), Get(*expected, 0, x, y)) << x << "," << y;
              }
            }
          }
        }
      }
    }
  }
}

TEST(WindowCurveStep, BothStretchesFollowTheCurve)
{
  VXLut lut;
  ASSERT_TRUE(lut.CreateSquare(8, 1, false));
  // With a third argument of 0, entries outside the window take its nearer edge: 10 gives 50 and
  // 200 gives 150.
  ASSERT_TRUE(WindowCurveStep(0, &lut, 0, 50, 150, true));
  int32_t v = 0;
  ASSERT_TRUE(lut.GetEntry(10, &v, 0));
  EXPECT_EQ(v, 50);
  ASSERT_TRUE(lut.GetEntry(200, &v, 0));
  EXPECT_EQ(v, 150);
  ASSERT_TRUE(lut.GetEntry(100, &v, 0));
  // Entry 100 is halfway through the window, so t = 0.5 and the sum is 100 * (0.2475 + 0.0002) +
  // 0.5, truncated to 25. The expected entry is 50 + 25 = 75.
  EXPECT_EQ(
      v, 50 + static_cast<int32_t>(100 * (0.35 * std::sqrt(0.5) + 0.65 * std::pow(0.5, 12)) + 0.5));
  // The same table is filled again with the other stretch, which sends entries outside the window
  // to the ends of the range: 10 changes from 50 to 0, and 151, just past the window, becomes 255.
  ASSERT_TRUE(WindowCurveStep(0, &lut, 1, 50, 150, true));
  ASSERT_TRUE(lut.GetEntry(10, &v, 0));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(lut.GetEntry(151, &v, 0));
  EXPECT_EQ(v, 255);
  // Only the first argument differs from the accepted call above, so it alone causes the refusal.
  EXPECT_FALSE(WindowCurveStep(1, &lut, 1, 50, 150, true));
}

// The same checks as for the kernel's window, but on the final output, using the exposure that has
// the 0..6 pattern added to it.
TEST(CEPHV1Filter, EveryTypeSucceedsWithinTheWindow)
{
  // BONE and EDGES (26, 27) run the LINEAR kernel instead of failing every image.
  for (uint32_t bits : {11u, 12u, 14u, 16u}) {
    for (int32_t type : {24, 25, 26, 27}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, type " << type);
      auto input = Ceph(230, 250, bits, true);
      auto output = Make(230, 250, 1, bits);
      Algorithm_CEPHV1Filter filter(Tools(), type);
      ASSERT_TRUE(filter.Apply(input.get(), output.get()));
      EXPECT_EQ(filter.KernelType(), type >= 26 ? 24 : type);
      uint32_t top = 0;
      for (int32_t y = 0; y < 250; ++y) {
        for (int32_t x = 0; x < 230; ++x) {
          top = std::max(top, Get(*output, 0, x, y));
        }
      }
      EXPECT_LE(top, (1u << bits) - 1);
      // Rules out an output of nothing but zeros, which the bound above would let through.
      EXPECT_GT(top, 0u);
    }
  }
}

// Tries values on both sides of the range: 1000 and 1009 are refused, and 1008 is the highest
// accepted.
TEST(CEPHV1Filter, ModeAcceptsOnlyItsRange)
{
  Algorithm_CEPHV1Filter filter(Tools(), 24);
  EXPECT_FALSE(filter.SetMode(1000));
  EXPECT_FALSE(filter.SetMode(1009));
  EXPECT_TRUE(filter.SetMode(1008));
  EXPECT_EQ(filter.GetMode(), 1008);
  auto input = Ceph(64, 64, 12, true);
  EXPECT_FALSE(filter.Apply(input.get(), nullptr));
}

} // namespace
