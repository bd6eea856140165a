// Copy, fill and frame kernels, plane statistics (against numpy), blends (exhaustive for 8-bit
// samples), thresholds and sample type conversions of the generic kernel set.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

using namespace velor::imaging;

namespace {

// A stray write of this very value would go unnoticed, so the checks rely on kernels producing
// other bytes.
constexpr uint8_t kGuard = 0xA5;

// A plane of w x h samples whose rows are padded by pad samples; the padding and a tail hold a
// guard byte so that writes outside the rows show.
template <class T>
struct Plane
{
  int32_t w;
  int32_t h;
  // In bytes, while w and h count samples.
  int32_t stride;
  std::vector<uint8_t> bytes;

  // The pad counts samples and the stride bytes. A uint16_t plane of 7 x 5 with pad 3 has a stride
  // of (7 + 3) * 2 = 20 and 5 * 20 + 32 = 132 bytes, the last 32 being the tail.
  Plane(int32_t width, int32_t height, int32_t pad = 3)
      : w(width), h(height), stride(static_cast<int32_t>((width + pad) * sizeof(T))),
        bytes(static_cast<size_t>(stride) * static_cast<size_t>(height) + 32, kGuard)
  {
  }
  T* Data() { return reinterpret_cast<T*>(bytes.data()); }
  // The row offset is added in bytes before the cast, and x then steps in samples. Nothing checks
  // the range.
  T& At(int32_t x, int32_t y) { return reinterpret_cast<T*>(bytes.data() + y * stride)[x]; }
  // Writes the samples alone, so the guard bytes in the padding survive and PaddingIntact still
  // holds afterwards.
  void Fill(std::function<T(int32_t, int32_t)> f)
  {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        At(x, y) = f(x, y);
      }
    }
  }
  bool PaddingIntact() const
  {
    const size_t rowBytes = static_cast<size_t>(w) * sizeof(T);
    for (int32_t y = 0; y < h; ++y) {
      // With a pad of 0 this loop has nothing to visit, and the tail alone guards the plane.
      for (size_t b = rowBytes; b < static_cast<size_t>(stride); ++b) {
        if (bytes[y * stride + b] != kGuard) {
          return false;
        }
      }
    }
    // The tail begins right after the last row's padding and catches writes that run past the
    // final row.
    for (size_t b = static_cast<size_t>(stride) * h; b < bytes.size(); ++b) {
      if (bytes[b] != kGuard) {
        return false;
      }
    }
    return true;
  }
};

// googletest builds a new fixture object for each test, so no test sees a tools_ that another one
// has used.
class PlaneKernelsTest : public testing::Test
{
protected:
  BufferToolsGeneric tools_{false};
};

TEST_F(PlaneKernelsTest, CopyAndFillRespectStrides)
{
  Plane<uint16_t> source(7, 5);
  source.Fill([](int32_t x, int32_t y) { return static_cast<uint16_t>(1000 * y + x); });
  // A pad of 2 gives a stride of 18 against the source's 20, so a copy that used one stride for
  // both planes would drift by a row's difference.
  Plane<uint16_t> target(7, 5, 2);
  ASSERT_TRUE(tools_.Copy16u(source.Data(), target.Data(), 7, 5, source.stride, target.stride));
  // The last sample is 1000 * 4 + 6, and it sits where errors in row stepping have added up.
  EXPECT_EQ(target.At(6, 4), 4006);
  EXPECT_TRUE(target.PaddingIntact());
  // A stride of 1 is shorter than the 14-byte row and would otherwise be refused, so equal
  // addresses must be recognised before the strides are checked.
  EXPECT_TRUE(tools_.Copy16u(source.Data(), source.Data(), 7, 5, 1, 1)) << "same address";

  // Packed rows copy as one block.
  std::vector<uint8_t> packed(12), packedCopy(12, 0);
  for (size_t i = 0; i < packed.size(); ++i) {
    packed[i] = static_cast<uint8_t>(i * 7);
  }
  // Both strides equal the width of 4, so the three rows lie end to end as 12 bytes.
  ASSERT_TRUE(tools_.Copy8u(packed.data(), packedCopy.data(), 4, 3, 4, 4));
  EXPECT_EQ(packed, packedCopy);

  // An odd width leaves a remainder for a fill that writes several samples at once.
  Plane<uint16_t> odd(5, 3);
  ASSERT_TRUE(tools_.Set16u(odd.Data(), 5, 3, 0x1234, odd.stride));
  EXPECT_EQ(odd.At(4, 2), 0x1234);
  EXPECT_TRUE(odd.PaddingIntact());
  Plane<uint8_t> bytes(6, 2, 0);
  ASSERT_TRUE(tools_.Set8u(bytes.Data(), 6, 2, 9, bytes.stride));
  EXPECT_EQ(bytes.At(5, 1), 9);
  EXPECT_TRUE(bytes.PaddingIntact());
}

// Each set of margins runs through four forms: copying the frame from a source and filling it with
// a constant, in 8 and 16 bits. Samples inside the frame must keep the destination's earlier value
// of 0.
TEST_F(PlaneKernelsTest, BorderFrames)
{
  struct Case
  {
    // Thickness of the strip along each side, in samples. A negative margin counts as 0, and one
    // larger than the plane is cut to its size.
    int32_t left, right, top, bottom;
    const char* frame; // 4 x 4, 'x' where the destination takes the source
  };
  const Case cases[] = {
      {1, 1, 1, 1,
       "xxxx"
       "x..x"
       "x..x"
       "xxxx"},
      {0, 2, 0, 1,
       "..xx"
       "..xx"
       "..xx"
       "xxxx"},
      {-3, 1, 1, -1,
       "xxxx"
       "...x"
       "...x"
       "...x"},
      {1, 1, 2, 2,
       "xxxx"
       "xxxx"
       "xxxx"
       "xxxx"}, // covers the plane: whole copy
      {9, 0, 0, 0,
       "xxxx"
       "xxxx"
       "xxxx"
       "xxxx"}, // clamped to the width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.top << " " << c.bottom);
    // All planes are built again for each form, so no form can pass on what an earlier one wrote.
    for (int form = 0; form < 4; ++form) {
      Plane<uint8_t> src8(4, 4);
      // The + 1 keeps every source sample above 0, so a copied sample always differs from an
      // untouched one.
      src8.Fill([](int32_t x, int32_t y) { return static_cast<uint8_t>(10 * y + x + 1); });
      Plane<uint8_t> dst8(4, 4, 1);
      dst8.Fill([](int32_t, int32_t) { return uint8_t{0}; });
      Plane<uint16_t> src16(4, 4);
      src16.Fill([](int32_t x, int32_t y) { return static_cast<uint16_t>(1000 * y + x + 1); });
      Plane<uint16_t> dst16(4, 4, 2);
      dst16.Fill([](int32_t, int32_t) { return uint16_t{0}; });
      bool done = false;
      switch (form) {
      case 0:
        done = tools_.CopyBorder8u(src8.Data(), dst8.Data(), 4, 4, c.left, c.right, c.top, c.bottom,
                                   src8.stride, dst8.stride);
        break;
      case 1:
        done = tools_.CopyBorder16u(src16.Data(), dst16.Data(), 4, 4, c.left, c.right, c.top,
                                    c.bottom, src16.stride, dst16.stride);
        break;
      case 2:
        // 200 is above 127 and the 60000 below is above 32767, so a fill value treated as signed
        // on its way to the plane would show if it were clamped.
        done = tools_.SetBorder8u(dst8.Data(), 4, 4, c.left, c.right, c.top, c.bottom, 200,
                                  dst8.stride);
        break;
      default:
        done = tools_.SetBorder16u(dst16.Data(), 4, 4, c.left, c.right, c.top, c.bottom, 60000,
                                   dst16.stride);
        break;
      }
      ASSERT_TRUE(done) << form;
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
          // The picture is stored row by row: column 3 of row 1 is character 1 * 4 + 3 = 7.
          const bool inFrame = c.frame[y * 4 + x] == 'x';
          int32_t expected = 0;
          int32_t got = 0;
          if (form == 0) {
            expected = inFrame ? src8.At(x, y) : 0;
            got = dst8.At(x, y);
          } else if (form == 1) {
            expected = inFrame ? src16.At(x, y) : 0;
            got = dst16.At(x, y);
          } else if (form == 2) {
            expected = inFrame ? 200 : 0;
            got = dst8.At(x, y);
          } else {
            expected = inFrame ? 60000 : 0;
            got = dst16.At(x, y);
          }
          EXPECT_EQ(got, expected) << "form " << form << " at " << x << "," << y;
        }
      }
      EXPECT_TRUE(dst8.PaddingIntact());
      EXPECT_TRUE(dst16.PaddingIntact());
    }
  }
}

// The margins on an axis add up to the window's size less one, the remaining sample being the one
// the window is placed on.
TEST_F(PlaneKernelsTest, MarginRules)
{
  const FrameMargins w4 = WindowMargins(4, 5);
  // A width of 4 cannot be split evenly, and the extra sample goes to the right: 1 + 1 + 2 = 4.
  // The height of 5 splits into 2 + 1 + 2.
  EXPECT_EQ(w4.left, 1);
  EXPECT_EQ(w4.right, 2);
  EXPECT_EQ(w4.top, 2);
  EXPECT_EQ(w4.bottom, 2);
  struct Case
  {
    int32_t anchor, left, right;
  };
  // For a size of 5, an anchor from 0 to 4 leaves that many samples before it and 4 - anchor after
  // it, so 3 gives 3 and 1. Both -1 and 5 lie outside that range and fall back to the centre, 2
  // and 2.
  for (const Case& c : {Case{0, 0, 4}, Case{-1, 2, 2}, Case{5, 2, 2}, Case{3, 3, 1}}) {
    const FrameMargins m = KernelMargins(5, 5, c.anchor, c.anchor);
    EXPECT_EQ(m.left, c.left) << c.anchor;
    EXPECT_EQ(m.right, c.right) << c.anchor;
    // Size and anchor are the same on both axes, so top must equal left and bottom must equal
    // right.
    EXPECT_EQ(m.top, c.left) << c.anchor;
    EXPECT_EQ(m.bottom, c.right) << c.anchor;
  }
}

// numpy computes the reference statistics of the same seeded planes.
TEST_F(PlaneKernelsTest, StatisticsEqualNumpy)
{
  velor::testing::TempSystemRoot folder;
  // ddof=0 divides by the number of samples, not by one less, and the range count includes both
  // bounds. The kernels are held to the same definitions.
  const auto script = folder.Write("stats.py", R"(
import sys, numpy
path, dtype, w, h, low, high = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
a = numpy.fromfile(path, dtype=dtype).reshape(h, w).astype(numpy.float64)
print(repr(a.mean()), repr(a.std(ddof=0)), int(a.min()), int(a.max()), int(((a >= low) & (a <= high)).sum()))
)");
  struct Case
  {
    bool sixteen;
    int32_t w, h;
    uint32_t seed;
    // Cuts the random values to a range: 0x0F leaves 0 to 15, which makes the single value 3
    // common enough to count.
    uint32_t mask;
    int32_t low, high;
  };
  // The sizes include a single column and a single row. The last case has bounds outside the
  // 16-bit range, -5 to 70000, so all of its samples must count; bounds cut to 16 bits would give
  // another answer.
  const Case cases[] = {
      {false, 37, 23, 1, 0xFF, 50, 180},   {false, 1, 9, 2, 0xFF, 0, 255},
      {false, 64, 64, 3, 0x0F, 3, 3},      {true, 61, 17, 4, 0xFFFF, 1000, 40000},
      {true, 128, 33, 5, 0x0FFF, 0, 2047}, {true, 3, 1, 6, 0xFFFF, -5, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.sixteen ? "16u " : "8u ") << c.w << "x" << c.h);
    // The C++ standard fixes the output of mt19937 for a given seed, so a failing case gives the
    // same plane again on any platform.
    std::mt19937 random(c.seed);
    // Python gets packed rows, because reshape(h, w) leaves no room for padding, while the kernels
    // get padded planes with the same values.
    std::vector<uint16_t> packed16(static_cast<size_t>(c.w) * c.h);
    std::vector<uint8_t> packed8(packed16.size());
    Plane<uint8_t> p8(c.w, c.h, 5);
    Plane<uint16_t> p16(c.w, c.h, 5);
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) {
        // Drawn once per sample and stored in all four places, which keeps the reference and the
        // tested plane identical.
        const uint32_t v = random() & c.mask;
        packed16[y * c.w + x] = static_cast<uint16_t>(v);
        packed8[y * c.w + x] = static_cast<uint8_t>(v);
        p16.At(x, y) = static_cast<uint16_t>(v);
        p8.At(x, y) = static_cast<uint8_t>(v);
      }
    }
    const auto data = folder.Path() / "plane.raw";
    if (c.sixteen) {
      velor::testing::WriteFileBytes(data, packed16.data(), packed16.size() * 2);
    } else {
      velor::testing::WriteFileBytes(data, packed8.data(), packed8.size());
    }
    const velor::testing::ProgramResult run = velor::testing::RunPython(
        script, {data.string(), c.sixteen ? "<u2" : "u1", std::to_string(c.w), std::to_string(c.h),
                 std::to_string(c.low), std::to_string(c.high)});
    const std::string& out = run.output;
    ASSERT_TRUE(run.Succeeded()) << out;
    std::istringstream parse(out);
    double mean = 0, std = 0;
    int32_t min = 0, max = 0, count = 0;
    // The fields are read in the order the script prints them.
    parse >> mean >> std >> min >> max >> count;
    // The stream turns false if any field failed to parse, so unexpected text ends the test and is
    // shown.
    ASSERT_TRUE(parse) << out;

    float gotMean = 0, gotStd = 0, meanOnly = 0;
    int32_t gotCount = 0, gotMin = 0, gotMax = 0, mmMin = 0, mmMax = 0;
    if (c.sixteen) {
      ASSERT_TRUE(tools_.MeanStdDev16u(p16.Data(), c.w, c.h, gotMean, gotStd, p16.stride));
      meanOnly = tools_.Mean16u(p16.Data(), c.w, c.h, p16.stride);
      gotCount = tools_.CountInRange16u(p16.Data(), c.w, c.h, c.low, c.high, p16.stride);
      // The kernels write extremes in the sample type; they are widened below so that both depths
      // share one set of comparisons.
      uint16_t lo = 0, hi = 0, a = 0, b = 0;
      ASSERT_TRUE(tools_.Min16u(p16.Data(), c.w, c.h, lo, p16.stride));
      ASSERT_TRUE(tools_.Max16u(p16.Data(), c.w, c.h, hi, p16.stride));
      ASSERT_TRUE(tools_.MinMax16u(p16.Data(), c.w, c.h, a, b, p16.stride));
      gotMin = lo, gotMax = hi, mmMin = a, mmMax = b;
    } else {
      ASSERT_TRUE(tools_.MeanStdDev8u(p8.Data(), c.w, c.h, gotMean, gotStd, p8.stride));
      meanOnly = tools_.Mean8u(p8.Data(), c.w, c.h, p8.stride);
      gotCount = tools_.CountInRange8u(p8.Data(), c.w, c.h, c.low, c.high, p8.stride);
      uint8_t lo = 0, hi = 0, a = 0, b = 0;
      ASSERT_TRUE(tools_.Min8u(p8.Data(), c.w, c.h, lo, p8.stride));
      ASSERT_TRUE(tools_.Max8u(p8.Data(), c.w, c.h, hi, p8.stride));
      ASSERT_TRUE(tools_.MinMax8u(p8.Data(), c.w, c.h, a, b, p8.stride));
      gotMin = lo, gotMax = hi, mmMin = a, mmMax = b;
    }
    // Single-precision results of double-precision sums: equal to numpy's rounded to float.
    EXPECT_EQ(gotMean, static_cast<float>(mean));
    // Mean and MeanStdDev must give the very same float, not merely close ones.
    EXPECT_EQ(meanOnly, static_cast<float>(mean));
    // The allowance grows with the value but never drops below 1e-6, so it also works for a spread
    // near 0. At a deviation of 50 it is 5.1e-5.
    EXPECT_NEAR(gotStd, std, 1e-6 * (1.0 + std));
    EXPECT_EQ(gotCount, count);
    EXPECT_EQ(gotMin, min);
    EXPECT_EQ(gotMax, max);
    // The combined search has to agree with the separate minimum and maximum.
    EXPECT_EQ(mmMin, min);
    EXPECT_EQ(mmMax, max);
  }
}

TEST_F(PlaneKernelsTest, StatisticsEdgeValues)
{
  const uint8_t three[] = {1, 2, 4};
  // 7 / 3 has a fraction, so a mean taken in integers would give 2 and fail.
  EXPECT_FLOAT_EQ(tools_.Mean8u(three, 3, 1, 3), 2.3333333f);
  // The mean is 510 / 4 = 127.5 and each sample lies 127.5 from it, so the deviation is 127.5 as
  // well. Dividing by 3 in place of 4 would give about 147.2.
  const uint8_t halves[] = {0, 0, 255, 255};
  float mean = 0, sd = 0;
  ASSERT_TRUE(tools_.MeanStdDev8u(halves, 4, 1, mean, sd, 4));
  EXPECT_FLOAT_EQ(mean, 127.5f);
  EXPECT_FLOAT_EQ(sd, 127.5f);
  // Taking the squared mean from the mean of the squares can round to just below 0, whose square
  // root is not a number. Seven is no power of two, so a reciprocal of the count would be inexact
  // too.
  const uint16_t flat[] = {4095, 4095, 4095, 4095, 4095, 4095, 4095};
  ASSERT_TRUE(tools_.MeanStdDev16u(flat, 7, 1, mean, sd, 14));
  EXPECT_EQ(sd, 0.0f) << "a constant plane has no spread, never not-a-number";

  // The bounds are compared at full width: cut to 8 bits, -5 and 300 would become 251 and 44 and
  // be out of order.
  EXPECT_EQ(tools_.CountInRange8u(halves, 4, 1, -5, 300, 4), 4);
  // Reversed bounds answer -1, which cannot be mistaken for a count of 0.
  EXPECT_EQ(tools_.CountInRange8u(halves, 4, 1, 10, 9, 4), -1);

  // Read as signed, 65535 would be -1, and a signed comparison would pick 2.
  const uint16_t peak[] = {1, 65535, 2};
  uint16_t top = 0;
  ASSERT_TRUE(tools_.Max16u(peak, 3, 1, top, 6));
  EXPECT_EQ(top, 65535);

  const float inf = std::numeric_limits<float>::infinity();
  const float floats[] = {-1.5f, 2.0f, 0.25f, -FLT_MAX, -inf, FLT_MAX, inf};
  float lo = 0, hi = 0;
  // Width 3 takes in the finite values alone; the extremes behind them must not leak into the
  // result.
  ASSERT_TRUE(tools_.MinMax32f(floats, 3, 1, lo, hi, 12));
  EXPECT_EQ(lo, -1.5f);
  EXPECT_EQ(hi, 2.0f);
  // All seven samples now count. -FLT_MAX comes just before -inf, and FLT_MAX just before inf, so
  // a search that took the finite limits for final would stop too early.
  ASSERT_TRUE(tools_.Min32f(floats, 7, 1, lo, 28));
  EXPECT_EQ(lo, -inf) << "an infinity after the lowest finite value still counts";
  ASSERT_TRUE(tools_.Max32f(floats, 7, 1, hi, 28));
  EXPECT_EQ(hi, inf);
}

// Every 8-bit operand and weight combination against the formula.
TEST_F(PlaneKernelsTest, Blend8uExhaustive)
{
  // k is the weight of x in 256ths, and 128 rounds to nearest. For x 200, y 100 and k 128: (100 *
  // 128 + 128) >> 8 = 50, giving 150. A negative difference relies on an arithmetic shift, which
  // rounds down.
  auto formula = [](int32_t x, int32_t y, int32_t k) { return y + (((x - y) * k + 128) >> 8); };
  // Columns carry the upper operand and rows the weight, so one call covers 65536 pairs for one
  // value of b. The four planes have different pads, hence strides of 259, 261, 257 and 258 that
  // cannot be swapped unnoticed.
  Plane<uint8_t> a(256, 256);
  a.Fill([](int32_t x, int32_t) { return static_cast<uint8_t>(x); });
  Plane<uint8_t> weights(256, 256, 5);
  weights.Fill([](int32_t, int32_t y) { return static_cast<uint8_t>(y); });
  Plane<uint8_t> b(256, 256, 1);
  Plane<uint8_t> d(256, 256, 2);
  for (int32_t yv = 0; yv < 256; ++yv) {
    b.Fill([yv](int32_t, int32_t) { return static_cast<uint8_t>(yv); });
    ASSERT_TRUE(tools_.BlendPlanes8u(a.Data(), b.Data(), weights.Data(), d.Data(), 256, 256,
                                     a.stride, b.stride, weights.stride, d.stride));
    for (int32_t k = 0; k < 256; ++k) {
      for (int32_t x = 0; x < 256; ++x) {
        // A plain comparison keeps some 16.8 million checks cheap; the test framework is entered
        // on a mismatch alone.
        if (d.At(x, k) != formula(x, yv, k)) {
          FAIL() << "x " << x << " y " << yv << " k " << k << " gave " << int(d.At(x, k));
        }
      }
    }
    // The constant forms for the same operands: b as a constant, then a constant over b.
    const uint8_t yc = static_cast<uint8_t>(yv);
    ASSERT_TRUE(tools_.BlendPlaneOverConst8u(a.Data(), yc, weights.Data(), d.Data(), 256, 256,
                                             a.stride, weights.stride, d.stride));
    // Column 200 and row 77 mean operand 200 with weight 77. The preceding call has already proved
    // the formula for these operands, so one sample suffices to tie the constant form to it.
    ASSERT_EQ(d.At(200, 77), formula(200, yv, 77));
    // Counts down from 255 to 0 as yv rises, so every constant occurs once. Plane a is the lower
    // operand here, which is why x stands second in the formula below.
    const uint8_t xc = static_cast<uint8_t>(255 - yv);
    ASSERT_TRUE(tools_.BlendConstOverPlane8u(xc, a.Data(), weights.Data(), d.Data(), 256, 256,
                                             a.stride, weights.stride, d.stride));
    // 255 is a multiple of both 17 and 3, so the coarse steps still reach the extremes 0 and 255
    // of weight and operand.
    for (int32_t k = 0; k < 256; k += 17) {
      for (int32_t x = 0; x < 256; x += 3) {
        ASSERT_EQ(d.At(x, k), formula(255 - yv, x, k)) << x << " " << k;
      }
    }
    const uint8_t kc = static_cast<uint8_t>(yv);
    // The weights plane now serves as the lower operand, holding its row number, and yv is the
    // weight. At column 13 and row 91 the operands are therefore 13 and 91.
    ASSERT_TRUE(tools_.BlendPlanesConstWeight8u(a.Data(), weights.Data(), kc, d.Data(), 256, 256,
                                                a.stride, weights.stride, d.stride));
    // For a weight of 0 the formula also gives 91, as 128 >> 8 is 0, so a kernel may copy there
    // without changing the result.
    const int32_t expected = kc == 0 ? 91 : formula(13, 91, kc);
    ASSERT_EQ(d.At(13, 91), expected);
  }
  EXPECT_TRUE(d.PaddingIntact());
  // A weight of 255 is not a full 256, so neither end is reached: (65025 + 128) >> 8 is 254, and
  // from the other side (-65025 + 128) >> 8 is -254, which leaves 1.
  EXPECT_EQ(formula(255, 0, 255), 254);
  EXPECT_EQ(formula(0, 255, 255), 1);
}

// Seeded 16-bit operands through all four forms, every width from 1 to 19 (blocks of eight,
// four, two and the single sample), in place on the first operand.
TEST_F(PlaneKernelsTest, Blend16uSeededAndInPlace)
{
  // The largest product, 65535 * 255 = 16711425, fits easily in 32 bits, so no wider type is
  // needed.
  auto formula = [](int32_t x, int32_t y, int32_t k) {
    return static_cast<uint16_t>(y + (((x - y) * k + 128) >> 8));
  };
  // (16711425 + 128) >> 8 = 65279, which is 256 short of the operand because 255 is not full
  // weight.
  EXPECT_EQ(formula(65535, 0, 255), 65279);
  std::mt19937 random(20240601);
  for (int32_t w = 1; w <= 19; ++w) {
    const int32_t h = 3;
    // Different pads give each plane its own stride, so a mixed-up stride argument changes the
    // result.
    Plane<uint16_t> a(w, h), b(w, h, 1), d(w, h, 2);
    Plane<uint8_t> k(w, h, 4);
    // The generator is captured by reference, so the planes and constants draw successive values
    // from one sequence.
    a.Fill([&](int32_t, int32_t) { return static_cast<uint16_t>(random()); });
    b.Fill([&](int32_t, int32_t) { return static_cast<uint16_t>(random()); });
    k.Fill([&](int32_t, int32_t) { return static_cast<uint8_t>(random()); });
    const uint16_t ac = static_cast<uint16_t>(random());
    const uint16_t bc = static_cast<uint16_t>(random());
    // Setting the low bit keeps the weight from being 0, which would be a plain copy of b and
    // leave the blend untested.
    const uint8_t kc = static_cast<uint8_t>(random() | 1);

    ASSERT_TRUE(tools_.BlendConstOverPlane16u(ac, b.Data(), k.Data(), d.Data(), w, h, b.stride,
                                              k.stride, d.stride));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        ASSERT_EQ(d.At(x, y), formula(ac, b.At(x, y), k.At(x, y))) << w;
      }
    }
    ASSERT_TRUE(tools_.BlendPlaneOverConst16u(a.Data(), bc, k.Data(), d.Data(), w, h, a.stride,
                                              k.stride, d.stride));
    // The last sample of the last row is the one a width that does not fill a block leaves to the
    // remainder code.
    ASSERT_EQ(d.At(w - 1, h - 1), formula(a.At(w - 1, h - 1), bc, k.At(w - 1, h - 1)));
    ASSERT_TRUE(tools_.BlendPlanesConstWeight16u(a.Data(), b.Data(), kc, d.Data(), w, h, a.stride,
                                                 b.stride, d.stride));
    ASSERT_EQ(d.At(w - 1, 1), formula(a.At(w - 1, 1), b.At(w - 1, 1), kc));

    // A full copy, since the next call overwrites its own first operand; the formula needs the
    // values from before.
    Plane<uint16_t> before = a;
    // Plane a is both source and destination with the same stride. A kernel must read a block of a
    // before it writes that block.
    ASSERT_TRUE(tools_.BlendPlanes16u(a.Data(), b.Data(), k.Data(), a.Data(), w, h, a.stride,
                                      b.stride, k.stride, a.stride));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        ASSERT_EQ(a.At(x, y), formula(before.At(x, y), b.At(x, y), k.At(x, y))) << w;
      }
    }
    EXPECT_TRUE(a.PaddingIntact());
    EXPECT_TRUE(d.PaddingIntact());
  }
}

TEST_F(PlaneKernelsTest, BlendShortcuts)
{
  Plane<uint8_t> a(5, 2), b(5, 2), d(5, 2);
  a.Fill([](int32_t x, int32_t) { return static_cast<uint8_t>(x); });
  b.Fill([](int32_t x, int32_t) { return static_cast<uint8_t>(100 + x); });
  // Without weights the result is the lower operand, as if each weight were 0, and the stride of
  // the missing plane may be 0.
  ASSERT_TRUE(tools_.BlendPlanes8u(a.Data(), b.Data(), nullptr, d.Data(), 5, 2, a.stride, b.stride,
                                   0, d.stride));
  EXPECT_EQ(d.At(4, 1), 104) << "no weights: copy of B";
  // The constant is the lower operand in this form, so it fills the destination.
  ASSERT_TRUE(
      tools_.BlendPlaneOverConst8u(a.Data(), 42, nullptr, d.Data(), 5, 2, a.stride, 0, d.stride));
  EXPECT_EQ(d.At(4, 1), 42) << "no weights: the constant";
  // a16 keeps its guard bytes, samples of 0xA5A5, so any share of it in the result would move
  // 5003.
  Plane<uint16_t> a16(5, 2), b16(5, 2), d16(5, 2);
  b16.Fill([](int32_t x, int32_t) { return static_cast<uint16_t>(5000 + x); });
  ASSERT_TRUE(tools_.BlendPlanesConstWeight16u(a16.Data(), b16.Data(), 0, d16.Data(), 5, 2,
                                               a16.stride, b16.stride, d16.stride));
  EXPECT_EQ(d16.At(3, 0), 5003) << "weight 0: copy of B";
}

TEST_F(PlaneKernelsTest, ThresholdTables)
{
  uint8_t bytes[] = {9, 10, 200, 201, 0, 255};
  // Samples below 10 become 1 and samples above 200 become 2. Both bounds belong to the kept
  // range, so 10 and 200 stay while 9 and 201 change.
  ASSERT_TRUE(tools_.ThresholdInPlace8u(bytes, 6, 1, 10, 200, 1, 2, 6));
  const uint8_t expectedBytes[] = {1, 10, 200, 2, 1, 2};
  EXPECT_EQ(0, std::memcmp(bytes, expectedBytes, 6));

  // Only the low 8 bits of the bounds count: 256 + 10 is 10.
  uint8_t wrapped[] = {9, 11};
  // 266 is taken as 10, so the range is 10 to 10: 9 falls below and becomes 0, 11 falls above and
  // becomes 255. Compared at full width, 266 over 10 would be refused as reversed.
  ASSERT_TRUE(tools_.ThresholdInPlace8u(wrapped, 2, 1, 266, 10, 0, 255, 2));
  EXPECT_EQ(wrapped[0], 0);
  EXPECT_EQ(wrapped[1], 255);

  // The replacements equal the bounds, which turns the threshold into a clamp: 5000 and 4096 both
  // end at 4095.
  uint16_t clamp[] = {5000, 0, 4095, 4096};
  ASSERT_TRUE(tools_.ThresholdInPlace16u(clamp, 4, 1, 0, 4095, 0, 4095, 8));
  EXPECT_EQ(clamp[0], 4095);
  EXPECT_EQ(clamp[1], 0);
  EXPECT_EQ(clamp[3], 4095);

  // The replacement 9 occurs nowhere in the input, so a single replaced sample would be visible.
  uint16_t whole[] = {0, 65535, 7};
  ASSERT_TRUE(tools_.ThresholdInPlace16u(whole, 3, 1, 0, 65535, 9, 9, 6));
  EXPECT_EQ(whole[0], 0) << "the whole range leaves the plane untouched";
  uint8_t copy[6] = {};
  // With the whole range kept, the two-plane form still has to deliver the samples: it amounts to
  // a copy. The input is the plane left by the first threshold above.
  ASSERT_TRUE(tools_.Threshold8u(bytes, copy, 6, 1, 0, 255, 7, 7, 6, 6));
  EXPECT_EQ(0, std::memcmp(bytes, copy, 6));
  // Nothing wraps here, so 11 over 10 is truly reversed and refused.
  EXPECT_FALSE(tools_.ThresholdInPlace8u(bytes, 6, 1, 11, 10, 0, 0, 6));
  EXPECT_EQ(0, std::memcmp(bytes, expectedBytes, 6)) << "refused bounds write nothing";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Not-a-number compares false with both bounds and so passes through. The infinities do compare
  // and are replaced, and -1e-30 shows that the lower test is made on the exact value.
  const float floats[] = {nan, -1e-30f, 0.0f, 1.0f, 1.5f, inf, -inf, 0.5f};
  float out[8] = {};
  ASSERT_TRUE(tools_.Threshold32f(floats, out, 8, 1, 0.0f, 1.0f, -7.0f, 7.0f, 32, 32));
  EXPECT_TRUE(std::isnan(out[0])) << "not-a-number stays";
  EXPECT_EQ(out[1], -7.0f) << "tiny negative is below 0";
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[3], 1.0f);
  EXPECT_EQ(out[4], 7.0f);
  EXPECT_EQ(out[5], 7.0f);
  EXPECT_EQ(out[6], -7.0f);
  EXPECT_EQ(out[7], 0.5f);
  // A bound that is not a number is refused like reversed bounds, although a plain low > high test
  // would let it pass.
  EXPECT_FALSE(tools_.Threshold32f(floats, out, 8, 1, nan, 1.0f, 0, 0, 32, 32));
  EXPECT_FALSE(tools_.Threshold32f(floats, out, 8, 1, 2.0f, 1.0f, 0, 0, 32, 32));
  float inPlace[] = {-inf, inf, nan};
  // Strictly compared, -inf lies below -FLT_MAX and would become 0. These bounds are taken to mean
  // no limit at all, so infinities stay too.
  ASSERT_TRUE(tools_.ThresholdInPlace32f(inPlace, 3, 1, -FLT_MAX, FLT_MAX, 0, 0, 12));
  EXPECT_EQ(inPlace[0], -inf) << "the whole float range leaves the plane untouched";
}

TEST_F(PlaneKernelsTest, FloatConversionTables)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0. Adding 0.5 and
  // cutting off would fail on the last value, since 0.49999997 + 0.5 rounds to 1.0 in single
  // precision. 1e12 lies beyond int32_t, so it has to be limited before any cast.
  const std::vector<float> inputs = {
      -3.7f, 254.5f, 255.5f, 1e12f, 2.5f,     3.5f,   -0.5f,    0.5f,     1.5f,     nan,
      inf,   -inf,   -2.5f,  -3.5f, 40000.0f, -1e12f, 65534.5f, 65535.5f, 32766.5f, 0.49999997f};
  // Values are limited to 0 to 255, so 255.5 gives 255, and not-a-number gives 0.
  const std::vector<int32_t> to8u = {0,   254, 255, 255, 2,   4, 0,   0,   2,   0,
                                     255, 0,   0,   0,   255, 0, 255, 255, 255, 0};
  // The same 255.5 gives 256 here, the even neighbour, as the type has room for it. 65535.5 would
  // round to 65536 and is held at 65535.
  const std::vector<int32_t> to16u = {0,     254, 256, 65535, 2,     4, 0,     0,     2,     0,
                                      65535, 0,   0,   0,     40000, 0, 65534, 65535, 32766, 0};
  // Not-a-number gives the lowest value, -32768, and not 0 as in the unsigned types. Negative
  // halves go to even as well: -2.5 gives -2 and -3.5 gives -4.
  const std::vector<int32_t> to16s = {-4,    254,    256,    32767, 2,      4,  0,
                                      0,     2,      -32768, 32767, -32768, -2, -4,
                                      32767, -32768, 32767,  32767, 32766,  0};
  const int32_t n = static_cast<int32_t>(inputs.size());
  std::vector<uint8_t> out8(n);
  std::vector<uint16_t> out16(n);
  std::vector<int16_t> outS(n);
  // One row of 20 samples; strides are in bytes, so 80 for the floats and 20 for the 8-bit output.
  ASSERT_TRUE(tools_.Convert32f8u(inputs.data(), out8.data(), n, 1, n * 4, n));
  ASSERT_TRUE(tools_.Convert32f16u(inputs.data(), out16.data(), n, 1, n * 4, n * 2));
  ASSERT_TRUE(tools_.Convert32f16s(inputs.data(), outS.data(), n, 1, n * 4, n * 2));
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(out8[i], to8u[i]) << "8u of " << inputs[i];
    EXPECT_EQ(out16[i], to16u[i]) << "16u of " << inputs[i];
    EXPECT_EQ(outS[i], to16s[i]) << "16s of " << inputs[i];
  }
}

// The integer conversions over every input value.
TEST_F(PlaneKernelsTest, IntegerConversionsExhaustive)
{
  // All 65536 values laid out as a 256 x 256 plane, whose packed rows take 512 bytes in 16 bits
  // and 1024 as floats.
  std::vector<uint16_t> all16(65536);
  for (int32_t i = 0; i < 65536; ++i) {
    all16[i] = static_cast<uint16_t>(i);
  }
  std::vector<uint8_t> narrow(65536);
  ASSERT_TRUE(tools_.Convert16u8u(all16.data(), narrow.data(), 256, 256, 512, 256));
  std::vector<int16_t> flipped(65536);
  // Shifts the range by 32768, so 0 becomes -32768 and 65535 becomes 32767, keeping the order of
  // samples.
  ASSERT_TRUE(tools_.Convert16u16s(all16.data(), flipped.data(), 256, 256, 512, 512));
  std::vector<float> asFloat(65536);
  ASSERT_TRUE(tools_.Convert16u32f(all16.data(), asFloat.data(), 256, 256, 512, 1024));
  std::vector<uint16_t> back(65536);
  // Works on the output of the previous signed conversion, so the two must undo each other for
  // every value.
  ASSERT_TRUE(tools_.Convert16s16u(flipped.data(), back.data(), 256, 256, 512, 512));
  std::vector<float> signedFloat(65536);
  ASSERT_TRUE(tools_.Convert16s32f(flipped.data(), signedFloat.data(), 256, 256, 512, 1024));
  for (int32_t i = 0; i < 65536; ++i) {
    // Narrowing limits instead of dropping the high byte: 300 gives 255, not 44.
    ASSERT_EQ(narrow[i], i < 256 ? i : 255) << i;
    ASSERT_EQ(flipped[i], i - 32768) << i;
    ASSERT_EQ(back[i], i) << i;
    // A float holds each integer up to 2^24 exactly, so exact equality is right here.
    ASSERT_EQ(asFloat[i], static_cast<float>(i)) << i;
    ASSERT_EQ(signedFloat[i], static_cast<float>(i - 32768)) << i;
  }
  std::vector<uint8_t> all8(256);
  for (int32_t i = 0; i < 256; ++i) {
    all8[i] = static_cast<uint8_t>(i);
  }
  std::vector<int8_t> s8(256);
  std::vector<uint8_t> u8(256);
  std::vector<uint16_t> wide(256);
  std::vector<float> f8(256);
  ASSERT_TRUE(tools_.Convert8u8s(all8.data(), s8.data(), 16, 16, 16, 16));
  // Takes s8 from the call above, so the order of these two calls matters.
  ASSERT_TRUE(tools_.Convert8s8u(s8.data(), u8.data(), 16, 16, 16, 16));
  ASSERT_TRUE(tools_.Convert8u16u(all8.data(), wide.data(), 16, 16, 16, 32));
  ASSERT_TRUE(tools_.Convert8u32f(all8.data(), f8.data(), 16, 16, 16, 64));
  for (int32_t i = 0; i < 256; ++i) {
    // The 8-bit shift is 128: 0 becomes -128 and 255 becomes 127.
    ASSERT_EQ(s8[i], i - 128);
    ASSERT_EQ(u8[i], i);
    ASSERT_EQ(wide[i], i);
    ASSERT_EQ(f8[i], static_cast<float>(i));
  }
}

// Null planes, empty sizes and strides shorter than a row: each operation answers as its
// failure (or, where an empty plane is legitimate work, as done) and writes nothing.
TEST_F(PlaneKernelsTest, RefusesBadArgumentsAndWritesNothing)
{
  // What an operation answers for a zero or negative size. Filling, copying, blending and
  // converting nothing counts as done; a statistic has no value without samples, and the
  // thresholds refuse as well.
  enum Answer
  {
    Fails,
    EmptyIsDone
  };
  // run(src, dst, w, h, stride): true when the operation reported success.
  using Run = std::function<bool(uint8_t*, uint8_t*, int32_t, int32_t, int32_t)>;
  struct Call
  {
    const char* name;
    Answer empty;
    // False where run ignores its first argument; a null source would then prove nothing and is
    // not tried.
    bool hasSource;
    Run run;
    // Comes last with a default, so that the statistics alone, which write to no plane, need to
    // spell it out.
    bool hasDestination = true;
  };
  auto u16 = [](uint8_t* p) { return reinterpret_cast<uint16_t*>(p); };
  auto f32 = [](uint8_t* p) { return reinterpret_cast<float*>(p); };
  // A second operand beside the first, null with it.
  auto next = [](auto* p) { return p == nullptr ? p : p + 1; };
  // Calls go through the BufferTools interface rather than the generic type.
  BufferTools& t = tools_;
  const std::vector<Call> calls = {
      {"Set8u", EmptyIsDone, false,
       [&](uint8_t*, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Set8u(d, w, h, 1, s);
       }},
      {"Set16u", EmptyIsDone, false,
       [&](uint8_t*, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Set16u(u16(d), w, h, 1, s);
       }},
      {"Copy8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Copy8u(a, d, w, h, s, s);
       }},
      {"Copy16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Copy16u(u16(a), u16(d), w, h, s, s);
       }},
      {"CopyBorder8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.CopyBorder8u(a, d, w, h, 1, 1, 1, 1, s, s);
       }},
      {"CopyBorder16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.CopyBorder16u(u16(a), u16(d), w, h, 1, 1, 1, 1, s, s);
       }},
      {"SetBorder8u", EmptyIsDone, false,
       [&](uint8_t*, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.SetBorder8u(d, w, h, 1, 1, 1, 1, 3, s);
       }},
      {"SetBorder16u", EmptyIsDone, false,
       [&](uint8_t*, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.SetBorder16u(u16(d), w, h, 1, 1, 1, 1, 3, s);
       }},
      {"CountInRange8u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         // A refusal is -1, and any count from 0 up is a success.
         return t.CountInRange8u(a, w, h, 0, 255, s) >= 0;
       },
       false},
      {"CountInRange16u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         return t.CountInRange16u(u16(a), w, h, 0, 65535, s) >= 0;
       },
       false},
      {"Mean8u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         // The mean has no status of its own, and a refusal shows as 0. This works because the
         // source samples do not average to 0: on a little-endian machine their bytes are 0, 0,
         // 64, 64, with a mean of 32.
         return t.Mean8u(a, w, h, s) != 0.0f;
       },
       false},
      {"Mean16u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         return t.Mean16u(u16(a), w, h, s) != 0.0f;
       },
       false},
      {"MeanStdDev8u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         float m = 0, sd = 0;
         return t.MeanStdDev8u(a, w, h, m, sd, s);
       },
       false},
      {"MeanStdDev16u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         float m = 0, sd = 0;
         return t.MeanStdDev16u(u16(a), w, h, m, sd, s);
       },
       false},
      {"Min8u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         uint8_t v = 0;
         return t.Min8u(a, w, h, v, s);
       },
       false},
      {"Max16u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         uint16_t v = 0;
         return t.Max16u(u16(a), w, h, v, s);
       },
       false},
      {"Min32f", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         float v = 0;
         return t.Min32f(f32(a), w, h, v, s);
       },
       false},
      {"Max32f", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         float v = 0;
         return t.Max32f(f32(a), w, h, v, s);
       },
       false},
      {"MinMax8u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         uint8_t lo = 0, hi = 0;
         return t.MinMax8u(a, w, h, lo, hi, s);
       },
       false},
      {"MinMax16u", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         uint16_t lo = 0, hi = 0;
         return t.MinMax16u(u16(a), w, h, lo, hi, s);
       },
       false},
      {"MinMax32f", Fails, true,
       [&](uint8_t* a, uint8_t*, int32_t w, int32_t h, int32_t s) {
         float lo = 0, hi = 0;
         return t.MinMax32f(f32(a), w, h, lo, hi, s);
       },
       false},
      {"BlendPlanes8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         // The operands a, a + 1 and a + 2 overlap, which is harmless as they are only read.
         return t.BlendPlanes8u(a, next(a), next(next(a)), d, w, h, s, s, s, s);
       }},
      {"BlendPlanes16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         // The weights are 8-bit even for 16-bit planes, so they are read from a itself as bytes.
         return t.BlendPlanes16u(u16(a), next(u16(a)), a, u16(d), w, h, s, s, s, s);
       }},
      {"BlendConstOverPlane8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.BlendConstOverPlane8u(9, a, next(a), d, w, h, s, s, s);
       }},
      {"BlendConstOverPlane16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.BlendConstOverPlane16u(9, u16(a), next(a), u16(d), w, h, s, s, s);
       }},
      {"BlendPlaneOverConst8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.BlendPlaneOverConst8u(a, 9, next(a), d, w, h, s, s, s);
       }},
      {"BlendPlaneOverConst16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.BlendPlaneOverConst16u(u16(a), 9, next(a), u16(d), w, h, s, s, s);
       }},
      {"BlendPlanesConstWeight8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         // A weight other than 0 keeps this from being the plain copy of the second operand.
         return t.BlendPlanesConstWeight8u(a, next(a), 77, d, w, h, s, s, s);
       }},
      {"BlendPlanesConstWeight16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.BlendPlanesConstWeight16u(u16(a), next(u16(a)), 77, u16(d), w, h, s, s, s);
       }},
      {"Threshold8u", Fails, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         // The bounds are in order, so a refusal can come only from the pointers, sizes or
         // strides.
         return t.Threshold8u(a, d, w, h, 10, 20, 0, 255, s, s);
       }},
      {"Threshold16u", Fails, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Threshold16u(u16(a), u16(d), w, h, 10, 20, 0, 255, s, s);
       }},
      {"Threshold32f", Fails, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Threshold32f(f32(a), f32(d), w, h, 0.0f, 1.0f, 5.0f, 6.0f, s, s);
       }},
      {"ThresholdInPlace8u", Fails, false,
       [&](uint8_t*, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.ThresholdInPlace8u(d, w, h, 10, 20, 0, 255, s);
       }},
      {"ThresholdInPlace16u", Fails, false,
       [&](uint8_t*, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.ThresholdInPlace16u(u16(d), w, h, 10, 20, 0, 255, s);
       }},
      {"ThresholdInPlace32f", Fails, false,
       [&](uint8_t*, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.ThresholdInPlace32f(f32(d), w, h, 0.0f, 1.0f, 5.0f, 6.0f, s);
       }},
      {"Convert8u16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         // One stride serves both planes. 64 bytes are ample for 4 samples of any type here, at
         // most 16 bytes.
         return t.Convert8u16u(a, u16(d), w, h, s, s);
       }},
      {"Convert16u8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert16u8u(u16(a), d, w, h, s, s);
       }},
      {"Convert8u8s", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert8u8s(a, reinterpret_cast<int8_t*>(d), w, h, s, s);
       }},
      {"Convert8s8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert8s8u(reinterpret_cast<int8_t*>(a), d, w, h, s, s);
       }},
      {"Convert16u16s", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert16u16s(u16(a), reinterpret_cast<int16_t*>(d), w, h, s, s);
       }},
      {"Convert16s16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert16s16u(reinterpret_cast<int16_t*>(a), u16(d), w, h, s, s);
       }},
      {"Convert8u32f", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert8u32f(a, f32(d), w, h, s, s);
       }},
      {"Convert16u32f", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert16u32f(u16(a), f32(d), w, h, s, s);
       }},
      {"Convert16s32f", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert16s32f(reinterpret_cast<int16_t*>(a), f32(d), w, h, s, s);
       }},
      {"Convert32f8u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert32f8u(f32(a), d, w, h, s, s);
       }},
      {"Convert32f16u", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert32f16u(f32(a), u16(d), w, h, s, s);
       }},
      {"Convert32f16s", EmptyIsDone, true,
       [&](uint8_t* a, uint8_t* d, int32_t w, int32_t h, int32_t s) {
         return t.Convert32f16s(f32(a), reinterpret_cast<int16_t*>(d), w, h, s, s);
       }},
  };
  // Source samples of 0x40 bytes: valid 8- and 16-bit samples and the float 3.0.
  alignas(16) uint8_t source[512];
  // memcpy stores the bit pattern without a float pointer into a byte array.
  for (size_t i = 0; i < sizeof(source); i += 4) {
    const float three = 3.0f;
    std::memcpy(source + i, &three, 4);
  }
  // The alignment lets the same buffer be viewed as 16-bit or float samples. With a stride of 64
  // it holds 8 rows, and the calls use 3.
  alignas(16) uint8_t destination[512];
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    std::memset(destination, kGuard, sizeof(destination));
    // A sound call works, so that the refusals below are refusals of the arguments.
    EXPECT_TRUE(call.run(source, destination, 4, 3, 64)) << "valid call";
    // The valid call has written samples, so the guard is laid down again before the refusals.
    std::memset(destination, kGuard, sizeof(destination));
    // Looks at the whole buffer by reference each time it is called, so one failed check shows a
    // write by any refused call since the guard was laid.
    auto untouched = [&] {
      for (uint8_t b : destination) {
        if (b != kGuard) {
          return false;
        }
      }
      return true;
    };
    if (call.hasDestination) {
      // The destination buffer is not passed here, so there is nothing to inspect afterwards.
      EXPECT_FALSE(call.run(source, nullptr, 4, 3, 64)) << "null destination";
    }
    if (call.hasSource) {
      EXPECT_FALSE(call.run(nullptr, destination, 4, 3, 64)) << "null source";
      EXPECT_TRUE(untouched());
    }
    // Even the narrowest row, 4 samples of 8 bits, needs 4 bytes, so a stride of 2 is too short
    // for every operation.
    EXPECT_FALSE(call.run(source, destination, 4, 3, 2)) << "stride shorter than a row";
    EXPECT_FALSE(call.run(source, destination, 4, 3, -64)) << "negative stride";
    EXPECT_TRUE(untouched());
    // The pointers and the stride are sound here, so the size alone decides the answer. A negative
    // width is expected to be treated like an empty one.
    for (const auto& [w, h] : {std::pair{0, 3}, std::pair{4, 0}, std::pair{-1, 3}}) {
      EXPECT_EQ(call.run(source, destination, w, h, 64), call.empty == EmptyIsDone)
          << "size " << w << "x" << h;
    }
    // An empty plane reported as done must leave the buffer alone just as a refusal does.
    EXPECT_TRUE(untouched());
  }
}

} // namespace
