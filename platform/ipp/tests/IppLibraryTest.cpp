// The image-primitive library on its own: documented results on small planes, argument
// errors, the integer extremes against a plain scan, the median network against a full sort, the
// separable convolution against direct sums, and the version hooks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppTestHooks.h"

namespace {

// Checks that the five domains report 6.1, that the hooks can change a version and hide a domain,
// and that a reset undoes both. The default versions are read before any hook is used.
TEST(IppLibraryTest, VersionsAndHooks)
{
  const IppLibraryVersion* (*queries[])() = {ippiGetLibVersion, ippjGetLibVersion,
                                             ippcvGetLibVersion, ippccGetLibVersion,
                                             ippsGetLibVersion};
  for (auto query : queries) {
    const IppLibraryVersion* v = query();
    // This has to be an assertion that stops the test, because the next lines dereference the
    // pointer.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major, 6);
    EXPECT_EQ(v->minor, 1);
  }
  ippTestSetVersion(IPP_TEST_DOMAIN_IPPCV, 6, 0);
  EXPECT_EQ(ippcvGetLibVersion()->minor, 0);
  ippTestSetDomainPresent(IPP_TEST_DOMAIN_IPPI, 0);
  EXPECT_EQ(ippTestIsDomainPresent(IPP_TEST_DOMAIN_IPPI), 0);
  // The hook settings outlive the call that makes them, so they are reset here; the checks that
  // follow show that both the version and the missing domain came back.
  ippTestReset();
  EXPECT_EQ(ippcvGetLibVersion()->minor, 1);
  EXPECT_EQ(ippTestIsDomainPresent(IPP_TEST_DOMAIN_IPPI), 1);
  EXPECT_EQ(ippStaticInit(), ippStsNoErr);
}

// Passes one bad argument at a time and expects its particular status. The plane is filled with 7
// beforehand and compared at the end, so a call that wrote before refusing would show up.
TEST(IppLibraryTest, ArgumentErrorsWriteNothing)
{
  uint8_t plane[16];
  std::memset(plane, 7, sizeof(plane));
  EXPECT_EQ(ippiSet_8u_C1R(1, nullptr, 4, {4, 4}), ippStsNullPtrErr);
  EXPECT_EQ(ippiSet_8u_C1R(1, plane, 4, {0, 4}), ippStsSizeErr);
  EXPECT_EQ(ippiSet_8u_C1R(1, plane, 0, {4, 4}), ippStsStepErr);
  // The lower threshold 9 lies above the upper threshold 3. If the call went ahead, samples of 7
  // would be below 9 and be replaced by 0, which the final loop would catch.
  EXPECT_EQ(ippiThreshold_LTValGTVal_8u_C1IR(plane, 4, {4, 4}, 9, 0, 3, 0), ippStsThresholdErr);
  const int32_t kernel[1] = {1};
  EXPECT_EQ(ippiFilter_8u_C1R(plane, 4, plane, 4, {1, 1}, kernel, {1, 1}, {0, 0}, 0),
            ippStsDivisorErr);
  // The columns of a 3 x 3 mask run from 0 to 2, so an anchor at column 3 is just outside.
  EXPECT_EQ(ippiFilterMin_8u_C1R(plane, 4, plane, 4, {1, 1}, {3, 3}, {3, 1}), ippStsAnchorErr);
  int32_t size = 0;
  EXPECT_EQ(ippiResizeGetBufSize({0, 0, 4, 4}, {0, 0, 2, 2}, 1, 3, &size), ippStsInterpolationErr);
  for (uint8_t v : plane) {
    EXPECT_EQ(v, 7);
  }
}

// The integer extremes read one pass of sixteen bytes at a time: against a plain scan, at every
// width from 1 to 40 and odd heights, with the row padding beyond the width holding values
// that would win if they were read, and 16-bit samples on both sides of 0x8000.
template <class T>
void CheckExtremes(IppStatus (*minMax)(const T*, int32_t, IppiSize, T*, T*),
                   IppStatus (*min)(const T*, int32_t, IppiSize, T*),
                   IppStatus (*max)(const T*, int32_t, IppiSize, T*))
{
  // The fixed seed gives the same planes on each run, so a failure can be repeated. The expected
  // extremes come from a scalar scan of the same plane, and the combined call and the two single
  // ones are all held to it.
  std::mt19937 random(23);
  const T top = std::numeric_limits<T>::max();
  for (int32_t height : {1, 3, 7}) {
    for (int32_t width = 1; width <= 40; ++width) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      // Nine extra samples per row are enough for the padding to hold both zeros and the type's
      // maximum, whatever the width.
      const int32_t pitch = width + 9;
      std::vector<T> plane(static_cast<size_t>(pitch) * height);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < pitch; ++x) {
          // Keeps 8-bit samples between 63 and 189, and 16-bit ones between 16383 and 49149. The
          // padding values 0 and the maximum therefore beat any real sample, so a read past the
          // width changes the result.
          T value = static_cast<T>(top / 4 + random() % (top / 2));
          if (sizeof(T) == 2 && random() % 3 == 0) {
            // Gives 0x7ff0 to 0x800f, close to 0x8000 on both sides. A signed comparison without
            // the bias would order these wrongly.
            value = static_cast<T>(0x7ff0 + random() % 32);
          }
          plane[static_cast<size_t>(y) * pitch + x] = x < width ? value : (x % 2 ? top : 0);
        }
      }
      // The scan starts from the opposite ends of the type, so the first sample replaces both
      // unless it already equals them.
      T lo = top;
      T hi = 0;
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          lo = std::min(lo, plane[static_cast<size_t>(y) * pitch + x]);
          hi = std::max(hi, plane[static_cast<size_t>(y) * pitch + x]);
        }
      }
      // The library takes row steps in bytes, while pitch counts samples, so the two differ for
      // 16-bit planes.
      const int32_t step = pitch * static_cast<int32_t>(sizeof(T));
      T gotLo = 0;
      T gotHi = 0;
      ASSERT_EQ(minMax(plane.data(), step, {width, height}, &gotLo, &gotHi), ippStsNoErr);
      EXPECT_EQ(gotLo, lo);
      EXPECT_EQ(gotHi, hi);
      T only = 0;
      ASSERT_EQ(min(plane.data(), step, {width, height}, &only), ippStsNoErr);
      EXPECT_EQ(only, lo);
      ASSERT_EQ(max(plane.data(), step, {width, height}, &only), ippStsNoErr);
      EXPECT_EQ(only, hi);
    }
  }
  // The error cases use a single variable as the plane. A null source, a null output and a zero
  // width must each be refused with their own status.
  T out = 0;
  EXPECT_EQ(minMax(nullptr, 4, {1, 1}, &out, &out), ippStsNullPtrErr);
  EXPECT_EQ(min(&out, 4, {1, 1}, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(max(&out, 4, {0, 1}, &out), ippStsSizeErr);
}

TEST(IppLibraryTest, IntegerExtremesMatchAPlainScan)
{
  // Runs the same check for both sample types, because each has its own RowExtremes with a
  // different vector width and, for 16 bits, the bias.
  CheckExtremes<Ipp8u>(ippiMinMax_8u_C1R, ippiMin_8u_C1R, ippiMax_8u_C1R);
  CheckExtremes<Ipp16u>(ippiMinMax_16u_C1R, ippiMin_16u_C1R, ippiMax_16u_C1R);
}

// Rounding of the scaled forms is to nearest with ties to even; saturation at the type's ends.
TEST(IppLibraryTest, ScaledArithmeticRoundsHalfToEven)
{
  // Each case expects value times constant, divided by 2^scale. ScaleRound shows the tie rule: for
  // 5 and scale 1 the quotient is 2 with remainder 1, exactly half, and 2 is even, so it stays;
  // for 7 the quotient 3 is odd and goes up to 4.
  struct Case
  {
    uint8_t value;
    uint8_t constant;
    int32_t scale;
    uint8_t expected;
  };
  const Case cases[] = {
      {3, 1, 1, 2},       // 1.5 -> 2
      {5, 1, 1, 2},       // 2.5 -> 2
      {7, 1, 1, 4},       // 3.5 -> 4
      {255, 255, 0, 255}, // saturates
      {200, 3, 2, 150},   // 600 / 4
  };
  for (const Case& c : cases) {
    uint8_t out = 0;
    // A failed call would leave out at 0 and make the next comparison misleading, so the status is
    // asserted first.
    ASSERT_EQ(ippiMulC_8u_C1RSfs(&c.value, 1, c.constant, &out, 1, {1, 1}, c.scale), 0);
    EXPECT_EQ(out, c.expected) << int(c.value) << " x " << int(c.constant) << " >> " << c.scale;
  }
}

TEST(IppLibraryTest, FloatConversionRoundsAndSaturates)
{
  // Ties go to the even neighbour: 254.5 gives 254, 2.5 gives 2 and 3.5 gives 4. Negative values
  // and NaN give 0. The values of 1e12 either way lie outside the 32-bit integer range, so they
  // must still end at the proper limit. Seventeen samples leave one over after a group of sixteen.
  const float in[] = {-3.7f, 254.5f, 255.5f, 1e12f, 2.5f,   3.5f,   -0.5f, NAN, 0.49f,
                      1.5f,  100.0f, 7.5f,   8.5f,  300.0f, -1e12f, 0.5f,  9.5f};
  const uint8_t expected8[] = {0, 254, 255, 255, 2, 4, 0, 0, 0, 2, 100, 8, 8, 255, 0, 0, 10};
  uint8_t out8[17] = {};
  ASSERT_EQ(ippiConvert_32f8u_C1R(in, sizeof(in), out8, sizeof(out8), {17, 1}, ippRndNear), 0);
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(out8[i], expected8[i]) << i;
  }
  // The same floats go to signed and unsigned 16 bits, where the limits differ. 32767.5 rounds to
  // the even 32768, which is kept as unsigned but saturates to 32767 as signed; -0.6 gives -1 as
  // signed and 0 as unsigned. NaN gives the lowest value of each type.
  const float wide[] = {40000.0f, -1e12f, NAN, -2.5f, 70000.0f, 65535.4f, 1.5f, 32767.5f, -0.6f};
  int16_t out16s[9] = {};
  uint16_t out16u[9] = {};
  ASSERT_EQ(ippiConvert_32f16s_C1R(wide, sizeof(wide), out16s, sizeof(out16s), {9, 1}, ippRndNear),
            0);
  ASSERT_EQ(ippiConvert_32f16u_C1R(wide, sizeof(wide), out16u, sizeof(out16u), {9, 1}, ippRndNear),
            0);
  const int16_t e16s[] = {32767, -32768, -32768, -2, 32767, 32767, 2, 32767, -1};
  const uint16_t e16u[] = {40000, 0, 0, 0, 65535, 65535, 2, 32768, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(out16s[i], e16s[i]) << i;
    EXPECT_EQ(out16u[i], e16u[i]) << i;
  }
}

// The selection network must give the exact rank for every mask size it serves.
TEST(IppLibraryTest, MedianNetworkMatchesSortedRank)
{
  // Compares the median filter with a full sort of each window, for square masks from 1 x 1 to 8 x
  // 8 and for both sample widths.
  std::mt19937 rng(11);
  for (int32_t n = 1; n <= 8; ++n) {
    const int32_t w = 40;
    const int32_t h = n + 3;
    std::vector<uint16_t> src(static_cast<size_t>(w * h));
    for (auto& v : src) {
      // Odd mask sizes draw from the whole 16-bit range, even ones only from 0 to 6.
      v = static_cast<uint16_t>(rng() % (n % 2 ? 65536 : 7)); // few values: many ties
    }
    // Only positions where the whole mask fits are filtered. With w = 40 and n = 3 that is 38
    // columns, and h = n + 3 leaves four rows for any n.
    const int32_t ow = w - n + 1;
    const int32_t oh = h - n + 1;
    std::vector<uint16_t> dst(static_cast<size_t>(ow * oh));
    ASSERT_EQ(
        ippiFilterMedian_16u_C1R(src.data(), w * 2, dst.data(), ow * 2, {ow, oh}, {n, n}, {0, 0}),
        0);
    std::vector<uint8_t> src8(src.size());
    std::vector<uint8_t> dst8(dst.size());
    for (size_t i = 0; i < src.size(); ++i) {
      src8[i] = static_cast<uint8_t>(src[i] >> 8);
    }
    ASSERT_EQ(ippiFilterMedian_8u_C1R(src8.data(), w, dst8.data(), ow, {ow, oh}, {n, n}, {0, 0}),
              0);
    for (int32_t y = 0; y < oh; ++y) {
      for (int32_t x = 0; x < ow; ++x) {
        std::vector<uint16_t> win;
        std::vector<uint8_t> win8;
        for (int32_t j = 0; j < n; ++j) {
          for (int32_t i = 0; i < n; ++i) {
            // With the anchor at {0, 0} the window begins at the destination position itself and
            // extends right and down.
            win.push_back(src[static_cast<size_t>((y + j) * w + x + i)]);
            win8.push_back(src8[static_cast<size_t>((y + j) * w + x + i)]);
          }
        }
        std::sort(win.begin(), win.end());
        std::sort(win8.begin(), win8.end());
        // For an even number of samples this is the upper of the two middle ones: a 2 x 2 mask
        // takes index 2 of the four sorted values.
        ASSERT_EQ(dst[static_cast<size_t>(y * ow + x)], win[win.size() / 2]) << n;
        ASSERT_EQ(dst8[static_cast<size_t>(y * ow + x)], win8[win8.size() / 2]) << n;
      }
    }
  }
}

TEST(IppLibraryTest, QuarterTurnWithRotateShiftAndBound)
{
  // The rows are 1 2 3 and 4 5 6. Six distinct values let the result show the direction of the
  // turn: 90 degrees gives the rows 3 6, 2 5, 1 4, which is counterclockwise as displayed, and 270
  // degrees the reverse turn.
  const uint8_t src[6] = {1, 2, 3, 4, 5, 6}; // 3 x 2
  struct Case
  {
    double angle;
    uint8_t expected[6];
  };
  const Case cases[] = {{90.0, {3, 6, 2, 5, 1, 4}}, {270.0, {4, 1, 5, 2, 6, 3}}};
  for (const Case& c : cases) {
    double xs = 0.0;
    double ys = 0.0;
    double bound[2][2];
    // The shift must be computed first, since the bound is that of the source rectangle after
    // rotation with this shift.
    ASSERT_EQ(ippiGetRotateShift(1, 1, c.angle, &xs, &ys), 0);
    ASSERT_EQ(ippiGetRotateBound({0, 0, 3, 2}, bound, c.angle, xs, ys), 0);
    // Subtracting the corner of the bound moves the turned image to the origin, so it fills the 2
    // x 3 destination, whose width and height are swapped against the source.
    xs -= bound[0][0];
    ys -= bound[0][1];
    uint8_t dst[6] = {};
    ASSERT_EQ(ippiRotate_8u_C1R(src, {3, 2}, 3, {0, 0, 3, 2}, dst, 2, {0, 0, 2, 3}, c.angle, xs, ys,
                                IPPI_INTER_NN),
              0);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), std::vector<uint8_t>(c.expected, c.expected + 6))
        << c.angle;
  }
}

TEST(IppLibraryTest, LookUpLevelsAndPalette)
{
  // One small source serves the lookup, the palette and the histogram. It has a sample on each of
  // the first two levels and two samples, 5 and 250, beyond the last.
  const uint8_t src[4] = {0, 1, 5, 250};
  const int32_t values[3] = {10, 20, 20};
  const int32_t levels[3] = {0, 1, 2};
  uint8_t dst[4] = {};
  // Value 0 falls in the first interval and becomes 10, value 1 in the second and becomes 20.
  // Samples 5 and 250 lie above the last level and are copied unchanged.
  ASSERT_EQ(ippiLUT_8u_C1R(src, 4, dst, 4, {4, 1}, values, levels, 3), 0);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{10, 20, 5, 250}));
  uint8_t table[4] = {9, 8, 7, 6};
  // Two bits are used per index: 5 is 101 in binary and selects entry 1, while 250 ends in 10 and
  // selects entry 2.
  ASSERT_EQ(ippiLUTPalette_8u_C1R(src, 4, dst, 4, {4, 1}, table, 2), 0);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{9, 8, 8, 7}))
      << "only the low bits index the palette";
  // Three levels make two bins. Starting them at -1 shows that the call clears them instead of
  // adding to what is there; samples 5 and 250 belong to no bin, so only two of the four are
  // counted.
  int32_t hist[2] = {-1, -1};
  ASSERT_EQ(ippiHistogramRange_8u_C1R(src, 4, {4, 1}, hist, levels, 3), 0);
  EXPECT_EQ(hist[0], 1);
  EXPECT_EQ(hist[1], 1);
}

} // namespace

namespace {

// Direct sums of the whole kernel (turned a half turn around its anchor), truncated toward zero
// and saturated, against the separable passes on both vector paths: symmetric and asymmetric
// taps, zero taps at the ends, negative taps, every way of dividing, anchors off the centre.
template <class T>
std::vector<T> DirectFilter(const std::vector<T>& padded, int32_t stride, int32_t w, int32_t h,
                            int32_t margin, const std::vector<int32_t>& kernel, IppiSize ks,
                            IppiPoint anchor, int32_t divisor)
{
  // Computes the reference result with the full two-dimensional kernel in 64 bits, so that nothing
  // is rounded or clipped before the end.
  std::vector<T> out(static_cast<size_t>(w * h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int64_t sum = 0;
      for (int32_t j = 0; j < ks.height; ++j) {
        for (int32_t i = 0; i < ks.width; ++i) {
          // The offsets are subtracted, which turns the kernel by 180 degrees. With anchor 1 and
          // three taps, tap 0 reads the sample one to the right and tap 2 the one to the left. The
          // margin keeps these coordinates inside the padded plane.
          const int32_t sy = y + margin + anchor.y - j;
          const int32_t sx = x + margin + anchor.x - i;
          sum += static_cast<int64_t>(kernel[static_cast<size_t>(j * ks.width + i)]) *
                 padded[static_cast<size_t>(sy * stride + sx)];
        }
      }
      // Integer division drops the fraction toward zero, so -7 / 3 gives -2. Saturation comes
      // after it; clamping the sum first would give other results for large sums with a divisor.
      sum /= divisor;
      const int64_t lo = std::numeric_limits<T>::min();
      const int64_t hi = std::numeric_limits<T>::max();
      out[static_cast<size_t>(y * w + x)] = static_cast<T>(std::clamp(sum, lo, hi));
    }
  }
  return out;
}

template <class T, class F>
void CheckSeparable(F filter, std::mt19937& rng)
{
  // Row and column taps are kept apart here and multiplied out below, so each kernel handed to the
  // filter is separable by construction.
  struct Case
  {
    std::vector<int32_t> row;
    std::vector<int32_t> column;
    IppiPoint anchor;
    int32_t divisor;
  };
  const Case cases[] = {
      {{1, 4, 6, 4, 1}, {1, 4, 6, 4, 1}, {2, 2}, 256},
      {{1, 4, 6, 4, 1}, {1, 4, 6, 4, 1}, {0, 4}, 256},
      {{1, 2, 1}, {1, 2, 1}, {1, 1}, 16},
      {{1, 6, 15, 20, 15, 6, 1}, {1, 6, 15, 20, 15, 6, 1}, {3, 3}, 4096},
      {{1, 2, 3}, {2, 0, 1}, {1, 1}, 1},
      {{-1, 0, 1}, {1, 2, 1}, {1, 1}, 3},
      {{3, -2, 3}, {-1, 5, -1}, {2, 0}, 7},
      {{0, 1, 2, 1, 0}, {1, 1}, {4, 1}, 5},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {4, 4}, 81},
      {{2, 7, 1, 8}, {1, 3, 3, 1}, {1, 2}, 64},
  };
  // 203 is odd, so a row never divides evenly into vector registers and the end of each row is
  // tested as well.
  const int32_t w = 203;
  const int32_t h = 13;
  // The kernels listed above reach at most four samples from the anchor, so a margin of nine keeps
  // all reads inside the plane.
  const int32_t margin = 9;
  const int32_t stride = w + 2 * margin;
  std::vector<T> padded(static_cast<size_t>(stride * (h + 2 * margin)));
  for (auto& v : padded) {
    // The cast keeps the low bits of the generator's output, so all values of the type can occur,
    // negative ones included for int16_t.
    v = static_cast<T>(rng());
  }
  for (const Case& c : cases) {
    const IppiSize ks{static_cast<int32_t>(c.row.size()), static_cast<int32_t>(c.column.size())};
    std::vector<int32_t> kernel;
    // The column runs in the outer loop because the kernel is stored row by row. Row 1, 2, 3 with
    // column 2, 0, 1 gives 2 4 6, 0 0 0, 1 2 3.
    for (int32_t j : c.column) {
      for (int32_t i : c.row) {
        kernel.push_back(j * i);
      }
    }
    const auto expected =
        DirectFilter(padded, stride, w, h, margin, kernel, ks, c.anchor, c.divisor);
    // The expected plane is computed once and both vector paths must match it exactly, not merely
    // agree with each other.
    for (int32_t avx2 : {0, 1}) {
      ippTestAllowAvx2(avx2);
      std::vector<T> out(expected.size());
      // The source pointer skips the top and left margins, because the filter reads samples before
      // and after the region it is given.
      ASSERT_EQ(filter(padded.data() + margin * stride + margin, stride * int32_t(sizeof(T)),
                       out.data(), w * int32_t(sizeof(T)), IppiSize{w, h}, kernel.data(), ks,
                       c.anchor, c.divisor),
                ippStsNoErr);
      EXPECT_EQ(out, expected) << "taps " << c.row.size() << "x" << c.column.size() << " divisor "
                               << c.divisor << " avx2 " << avx2;
    }
  }
  // Restores the default path choice, which would otherwise carry over into later tests.
  ippTestReset();
}

TEST(IppLibraryTest, SeparableConvolutionMatchesDirectSums)
{
  std::mt19937 rng(23);
  // The instances share one generator, so each type works on different data. Signed 16-bit planes
  // add negative samples and saturation at the lower end.
  CheckSeparable<uint8_t>(ippiFilter_8u_C1R, rng);
  CheckSeparable<uint16_t>(ippiFilter_16u_C1R, rng);
  CheckSeparable<int16_t>(ippiFilter_16s_C1R, rng);
}

// The 3 x 3 median's row chunks on a plane wider than one chunk: the exact rank everywhere,
// chunk seams included, on both vector paths; the 5 x 5 likewise.
TEST(IppLibraryTest, WideMedianMatchesSortedRank)
{
  std::mt19937 rng(31);
  const int32_t w = 2600;
  const int32_t h = 9; // an odd number of destination rows: rows go in pairs, the last alone
  std::vector<uint16_t> src16(static_cast<size_t>(w * h));
  std::vector<uint8_t> src8(src16.size());
  for (size_t i = 0; i < src16.size(); ++i) {
    src16[i] = static_cast<uint16_t>(rng());
    src8[i] = static_cast<uint8_t>(rng());
  }
  // With nine source rows, a 3 x 3 mask gives seven destination rows and a 5 x 5 mask five, both
  // odd as intended.
  for (int32_t n : {3, 5}) {
    const int32_t ow = w - n + 1;
    const int32_t oh = h - n + 1;
    for (int32_t avx2 : {0, 1}) {
      ippTestAllowAvx2(avx2);
      std::vector<uint16_t> d16(static_cast<size_t>(ow * oh));
      std::vector<uint8_t> d8(d16.size());
      ASSERT_EQ(ippiFilterMedian_16u_C1R(src16.data(), w * 2, d16.data(), ow * 2, {ow, oh}, {n, n},
                                         {0, 0}),
                ippStsNoErr);
      ASSERT_EQ(ippiFilterMedian_8u_C1R(src8.data(), w, d8.data(), ow, {ow, oh}, {n, n}, {0, 0}),
                ippStsNoErr);
      for (int32_t y = 0; y < oh; ++y) {
        for (int32_t x = 0; x < ow; ++x) {
          std::vector<uint16_t> win16;
          std::vector<uint8_t> win8;
          for (int32_t j = 0; j < n; ++j) {
            for (int32_t i = 0; i < n; ++i) {
              win16.push_back(src16[static_cast<size_t>((y + j) * w + x + i)]);
              win8.push_back(src8[static_cast<size_t>((y + j) * w + x + i)]);
            }
          }
          // Only the middle rank is needed, index 4 of 9 or 12 of 25. A partial selection puts the
          // right value there without a full sort, which matters with thousands of windows per
          // row.
          std::nth_element(win16.begin(), win16.begin() + n * n / 2, win16.end());
          std::nth_element(win8.begin(), win8.begin() + n * n / 2, win8.end());
          ASSERT_EQ(d16[static_cast<size_t>(y * ow + x)], win16[static_cast<size_t>(n * n / 2)])
              << n << " " << x << " " << y << " avx2 " << avx2;
          ASSERT_EQ(d8[static_cast<size_t>(y * ow + x)], win8[static_cast<size_t>(n * n / 2)])
              << n << " " << x << " " << y << " avx2 " << avx2;
        }
      }
    }
  }
  ippTestReset();
}

// A 3 x 3 median on a plane larger than the caches, which asks for the next source rows ahead
// as it goes: the plane must equal the same median taken in bands of a few rows, on an odd width
// and an odd number of rows, on both vector paths, with the destination aligned and not.
template <class T, class Call>
void CheckLargeMedian3(Call call, std::mt19937& rng)
{
  // Both sizes are one or a few past a round number, so rows and row pairs end in a remainder. The
  // source is two columns and two rows larger, as a 3 x 3 window needs.
  const int32_t ow = 8193;
  const int32_t oh = 1027;
  const int32_t ss = (ow + 2) * static_cast<int32_t>(sizeof(T));
  // Rounds the destination step up to a multiple of 64 bytes: 8193 bytes become 8256. Every row
  // then has the same alignment as the first.
  const int32_t ds = (ow * static_cast<int32_t>(sizeof(T)) + 63) / 64 * 64;
  std::vector<T> src(static_cast<size_t>(ss / static_cast<int32_t>(sizeof(T))) * (oh + 2));
  for (T& v : src) {
    v = static_cast<T>(rng() % 5000); // ties and every order
  }
  const size_t count = static_cast<size_t>(ds) * static_cast<size_t>(oh) / sizeof(T);
  // Room to place the plane at a 64-byte boundary, or one sample past it.
  std::vector<T> storage(count + 128);
  // Moves ahead one sample at a time to a 64-byte boundary, at most 63 steps for bytes. The 128
  // spare samples cover this and the extra sample of the unaligned run.
  T* aligned = storage.data();
  while (reinterpret_cast<uintptr_t>(aligned) % 64 != 0) {
    ++aligned;
  }
  std::vector<T> banded(count);
  constexpr int32_t kBand = 7;
  // Each band starts at the source row matching its first destination row and reads two rows
  // beyond its last, so neighbouring bands join without a gap. 1027 rows make 146 bands of seven
  // and a last one of five.
  for (int32_t y = 0; y < oh; y += kBand) {
    const int32_t rows = std::min(kBand, oh - y);
    // The banded plane is made once, before the path is switched, and is the expected result for
    // all four runs below.
    ASSERT_EQ(call(src.data() + static_cast<size_t>(y) * (ss / sizeof(T)), ss,
                   banded.data() + static_cast<size_t>(y) * (ds / sizeof(T)), ds,
                   IppiSize{ow, rows}, IppiSize{3, 3}, IppiPoint{0, 0}),
              ippStsNoErr);
  }
  for (int32_t avx2 : {0, 1}) {
    ippTestAllowAvx2(avx2);
    for (T* plane : {aligned, aligned + 1}) {
      // Clearing the storage removes the previous run's output, which could otherwise hide rows
      // that this run failed to write.
      std::fill(storage.begin(), storage.end(), T{0});
      ASSERT_EQ(call(src.data(), ss, plane, ds, IppiSize{ow, oh}, IppiSize{3, 3}, IppiPoint{0, 0}),
                ippStsNoErr);
      for (int32_t y = 0; y < oh; ++y) {
        const size_t at = static_cast<size_t>(y) * (ds / sizeof(T));
        // Only the ow samples of each row are compared; the padding up to the step is not part of
        // the result.
        ASSERT_TRUE(std::equal(plane + at, plane + at + ow, banded.data() + at))
            << "row " << y << " avx2 " << avx2 << " aligned " << (plane == aligned);
      }
    }
  }
  ippTestReset();
}

TEST(IppLibraryTest, LargeMedian3MatchesBands)
{
  std::mt19937 rng(41);
  CheckLargeMedian3<uint8_t>(ippiFilterMedian_8u_C1R, rng);
  CheckLargeMedian3<uint16_t>(ippiFilterMedian_16u_C1R, rng);
}

// The 3 x 3 median, minimum and maximum (ranks 4, 0 and 8 of the window) on their register
// kernels against the exact rank where their edges lie: widths below, at and just past one
// register of either vector path (8 and 16 lanes of 16 bits, 16 and 32 of 8 bits), where the
// last register of a row overlaps the one before it; one and two rows and odd counts;
// destinations at a register boundary and one sample off; ties (few values).
template <class T, class Call>
void CheckRank3Edges(Call call, int32_t rank, std::mt19937& rng)
{
  // The widths surround 8, 16, 32 and 64, and go down to 1, where no register can be filled.
  const int32_t widths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 34, 47, 63, 64, 65, 97};
  const int32_t heights[] = {1, 2, 3, 4, 5};
  constexpr int32_t kSize = static_cast<int32_t>(sizeof(T));
  for (int32_t ow : widths) {
    for (int32_t oh : heights) {
      const int32_t w = ow + 2;
      std::vector<T> src(static_cast<size_t>(w * (oh + 2)));
      for (T& v : src) {
        // Odd widths use random values over the whole type; even widths use only 0 to 4, so that
        // windows are full of ties.
        v = static_cast<T>(ow % 2 != 0 ? rng() : rng() % 5);
      }
      std::vector<T> expected(static_cast<size_t>(ow * oh));
      for (int32_t y = 0; y < oh; ++y) {
        for (int32_t x = 0; x < ow; ++x) {
          T win[9];
          for (int32_t k = 0; k < 9; ++k) {
            // Walks the 3 x 3 window with one counter: k / 3 is the row and k % 3 the column, so k
            // = 5 is row 1, column 2.
            win[k] = src[static_cast<size_t>((y + k / 3) * w + x + k % 3)];
          }
          std::nth_element(win, win + rank, win + 9);
          expected[static_cast<size_t>(y * ow + x)] = win[rank];
        }
      }
      // Rows of the destination padded to 64 bytes, so that every row has the plane's offset.
      const int32_t ds = (ow * kSize + 63) / 64 * 64;
      // The 64 spare samples allow up to 63 steps to the boundary plus the one-sample offset of
      // the second placement.
      std::vector<T> storage(static_cast<size_t>(ds / kSize * oh + 64));
      T* aligned = storage.data();
      while (reinterpret_cast<uintptr_t>(aligned) % 64 != 0) {
        ++aligned;
      }
      for (int32_t avx2 : {0, 1}) {
        ippTestAllowAvx2(avx2);
        for (T* plane : {aligned, aligned + 1}) {
          std::fill(storage.begin(), storage.end(), T{0});
          ASSERT_EQ(call(src.data(), w * kSize, plane, ds, IppiSize{ow, oh}, IppiSize{3, 3},
                         IppiPoint{0, 0}),
                    ippStsNoErr);
          for (int32_t y = 0; y < oh; ++y) {
            const T* row = plane + static_cast<size_t>(y) * static_cast<size_t>(ds / kSize);
            // Checks row by row, so that the message names the first wrong row together with the
            // size, path and alignment.
            ASSERT_TRUE(std::equal(row, row + ow, expected.data() + static_cast<size_t>(y * ow)))
                << "rank " << rank << " " << ow << " x " << oh << " row " << y << " avx2 " << avx2
                << " aligned " << (plane == aligned);
          }
        }
      }
    }
  }
  ippTestReset();
}

TEST(IppLibraryTest, Rank3EdgesMatchSortedRank)
{
  // The rank passed in must match the filter: of nine sorted samples, 0 is the minimum, 4 the
  // median and 8 the maximum.
  std::mt19937 rng(43);
  CheckRank3Edges<uint8_t>(ippiFilterMedian_8u_C1R, 4, rng);
  CheckRank3Edges<uint16_t>(ippiFilterMedian_16u_C1R, 4, rng);
  CheckRank3Edges<uint8_t>(ippiFilterMin_8u_C1R, 0, rng);
  CheckRank3Edges<uint16_t>(ippiFilterMin_16u_C1R, 0, rng);
  CheckRank3Edges<uint8_t>(ippiFilterMax_8u_C1R, 8, rng);
  CheckRank3Edges<uint16_t>(ippiFilterMax_16u_C1R, 8, rng);
}

// The AVX2 and SSE2 paths of the rank filters give the same planes (when the processor has
// AVX2; otherwise both runs take the SSE2 path).
TEST(IppLibraryTest, VectorPathsAgree)
{
  std::mt19937 rng(5);
  const int32_t w = 203;
  const int32_t h = 9;
  std::vector<uint16_t> src16(static_cast<size_t>(w * h));
  std::vector<uint8_t> src8(src16.size());
  for (size_t i = 0; i < src16.size(); ++i) {
    src16[i] = static_cast<uint16_t>(rng());
    src8[i] = static_cast<uint8_t>(rng());
  }
  // Runs one filter on both sample widths and returns all output as one run of bytes, so a single
  // comparison covers the two planes.
  auto run = [&](int32_t which, int32_t n) {
    const int32_t ow = w - n + 1;
    const int32_t oh = h - n + 1;
    std::vector<uint16_t> d16(static_cast<size_t>(ow * oh));
    std::vector<uint8_t> d8(d16.size());
    const IppiSize roi{ow, oh};
    const IppiSize mask{n, n};
    switch (which) {
    case 0:
      ippiFilterMedian_16u_C1R(src16.data(), w * 2, d16.data(), ow * 2, roi, mask, {0, 0});
      ippiFilterMedian_8u_C1R(src8.data(), w, d8.data(), ow, roi, mask, {0, 0});
      break;
    case 1:
      ippiFilterMin_16u_C1R(src16.data(), w * 2, d16.data(), ow * 2, roi, mask, {0, 0});
      ippiFilterMin_8u_C1R(src8.data(), w, d8.data(), ow, roi, mask, {0, 0});
      break;
    case 2:
      ippiFilterMax_16u_C1R(src16.data(), w * 2, d16.data(), ow * 2, roi, mask, {0, 0});
      ippiFilterMax_8u_C1R(src8.data(), w, d8.data(), ow, roi, mask, {0, 0});
      break;
    default:
      ippiFilterBox_16u_C1R(src16.data(), w * 2, d16.data(), ow * 2, roi, mask, {0, 0});
      ippiFilterBox_8u_C1R(src8.data(), w, d8.data(), ow, roi, mask, {0, 0});
      break;
    }
    std::vector<uint8_t> bytes(d8);
    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(d16.data()),
                 reinterpret_cast<uint8_t*>(d16.data() + d16.size()));
    return bytes;
  };
  for (int32_t which = 0; which < 4; ++which) {
    // Sizes 3 and 5 are both run for each filter, since a path may treat them differently.
    for (int32_t n : {3, 5}) {
      ippTestAllowAvx2(0);
      const auto narrow = run(which, n);
      ippTestAllowAvx2(1);
      const auto wide = run(which, n);
      EXPECT_EQ(narrow, wide) << which << " " << n;
    }
  }
  // Conversions and mirrors, on rows whose length is not a multiple of any vector.
  std::vector<float> floats(src16.size());
  for (size_t i = 0; i < floats.size(); ++i) {
    // Yields multiples of one half from -2500 to 67499.5, so the conversion to 16 bits meets ties
    // and values beyond both ends. The remainder is cast to signed before 5000 is taken away, as
    // an unsigned difference would wrap.
    floats[i] = static_cast<float>(static_cast<int32_t>(rng() % 140000) - 5000) / 2.0f;
  }
  // One NaN inside the first row checks that both paths convert it to the same value.
  floats[7] = NAN;
  // Runs the conversions, mirrors and resizes under the current path setting and joins their
  // output bytes, so the caller only has to compare two vectors.
  auto others = [&]() {
    std::vector<uint16_t> a(src16.size());
    std::vector<float> b(src16.size());
    std::vector<uint16_t> c(src16.size());
    std::vector<uint8_t> d(src8.size());
    const IppiSize roi{w, h};
    ippiConvert_32f16u_C1R(floats.data(), w * 4, a.data(), w * 2, roi, ippRndNear);
    ippiConvert_16u32f_C1R(src16.data(), w * 2, b.data(), w * 4, roi);
    ippiMirror_16u_C1R(src16.data(), w * 2, c.data(), w * 2, roi, ippAxsVertical);
    ippiMirror_8u_C1R(src8.data(), w, d.data(), w, roi, ippAxsBoth);
    std::vector<uint8_t> bytes(d);
    uint8_t buffer[64];
    for (int32_t mode : {IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC}) {
      for (double factor : {2.0, 0.5, 1.37}) {
        // The sizes are cut to whole samples: 203 x 9 becomes 406 x 18, 101 x 4 and 278 x 12. The
        // factor 1.37 has no simple repeating pattern, unlike doubling and halving.
        const int32_t dw = static_cast<int32_t>(w * factor);
        const int32_t dh = static_cast<int32_t>(h * factor);
        std::vector<uint8_t> r8(static_cast<size_t>(dw * dh));
        std::vector<uint16_t> r16(r8.size());
        ippiResizeSqrPixel_8u_C1R(src8.data(), roi, w, {0, 0, w, h}, r8.data(), dw, {0, 0, dw, dh},
                                  factor, factor, 0, 0, mode, buffer);
        ippiResizeSqrPixel_16u_C1R(src16.data(), roi, w * 2, {0, 0, w, h}, r16.data(), dw * 2,
                                   {0, 0, dw, dh}, factor, factor, 0, 0, mode, buffer);
        bytes.insert(bytes.end(), r8.begin(), r8.end());
        const auto* p16 = reinterpret_cast<const uint8_t*>(r16.data());
        bytes.insert(bytes.end(), p16, p16 + r16.size() * 2);
      }
    }
    // Planes of different types are added as raw bytes, so the float results must match bit for
    // bit, not just within a tolerance.
    const auto append = [&bytes](const void* p, size_t n) {
      const auto* q = static_cast<const uint8_t*>(p);
      bytes.insert(bytes.end(), q, q + n);
    };
    append(a.data(), a.size() * 2);
    append(b.data(), b.size() * 4);
    append(c.data(), c.size() * 2);
    return bytes;
  };
  ippTestAllowAvx2(0);
  const auto narrow = others();
  ippTestAllowAvx2(1);
  EXPECT_EQ(narrow, others());
  ippTestReset();
}

} // namespace

namespace {

// Doubling and halving run on vectors with fixed weights; the same source seen through a ROI
// that starts one column in takes the general per-sample taps. Both must give the same plane,
// on both vector paths, 8 and 16 bits, on rows of whole registers and a remainder.
template <class T, class Call>
void CheckResamplingPatterns(Call call, std::mt19937& rng)
{
  // The odd sizes leave a remainder in both directions: 141 x 13 doubles to 282 x 26 and halves to
  // 70 x 6.
  const int32_t w = 141;
  const int32_t h = 13;
  constexpr int32_t kSize = static_cast<int32_t>(sizeof(T));
  std::vector<T> shifted(static_cast<size_t>((w + 1) * h));
  for (auto& v : shifted) {
    v = static_cast<T>(rng());
  }
  std::vector<T> plain(static_cast<size_t>(w * h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Copies columns 1 onward, so that plain holds exactly the samples that shifted shows
      // through a region starting at column 1.
      plain[static_cast<size_t>(y * w + x)] = shifted[static_cast<size_t>(y * (w + 1) + x + 1)];
    }
  }
  struct Case
  {
    int32_t mode;
    double factor;
  };
  uint8_t buffer[64];
  for (int32_t avx2 : {0, 1}) {
    ippTestAllowAvx2(avx2);
    // Linear and cubic weights are each tried at doubling and halving, the two factors with fixed
    // weights.
    for (const Case& c : {Case{IPPI_INTER_LINEAR, 2.0}, Case{IPPI_INTER_CUBIC, 2.0},
                          Case{IPPI_INTER_CUBIC, 0.5}, Case{IPPI_INTER_LINEAR, 0.5}}) {
      const int32_t dw = static_cast<int32_t>(w * c.factor);
      const int32_t dh = static_cast<int32_t>(h * c.factor);
      std::vector<T> fast(static_cast<size_t>(dw * dh));
      std::vector<T> slow(fast.size());
      ASSERT_EQ(call(plain.data(), {w, h}, w * kSize, {0, 0, w, h}, fast.data(), dw * kSize,
                     {0, 0, dw, dh}, c.factor, c.factor, 0, 0, c.mode, buffer),
                0);
      // Column 0 of shifted is random and has no counterpart in plain. If the resize read across
      // the left edge of its region, the first columns could differ from those of the first call.
      ASSERT_EQ(call(shifted.data(), {w + 1, h}, (w + 1) * kSize, {1, 0, w, h}, slow.data(),
                     dw * kSize, {0, 0, dw, dh}, c.factor, c.factor, 0, 0, c.mode, buffer),
                0);
      EXPECT_EQ(fast, slow) << c.mode << " x" << c.factor << " avx2 " << avx2;
    }
  }
  ippTestReset();
}

TEST(IppLibraryTest, ResamplingPatternsMatchGeneralTaps)
{
  std::mt19937 rng(3);
  // Both sample widths share the generator, so the second run continues its sequence and works on
  // different samples.
  CheckResamplingPatterns<uint8_t>(ippiResizeSqrPixel_8u_C1R, rng);
  CheckResamplingPatterns<uint16_t>(ippiResizeSqrPixel_16u_C1R, rng);
}

} // namespace
