// Portable kernel bodies held against outside references: OpenCV for the window filters,
// convolution, flips, rotations, mirrored frames and saturating arithmetic; numpy for histogram,
// look-up and even-window medians; scipy for the cosine transform.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/tests/KernelTestPlanes.h"
#include "foundations/imaging/tests/oracle/KernelOracle.h"

namespace {

using kerneltest::Oracle;
using kerneltest::TestPlane;

// Holds the portable kernels against an outside oracle in two phases, on random planes. A test
// runs a kernel at once, queues the matching oracle job with Add and keeps the number it returns;
// the comparison either goes into checks_ as a closure or follows RunChecks inline. RunChecks then
// runs the queued jobs in one go and calls the closures, so Result may be read only after it. The
// derived fixtures add case builders for one family of kernels and share the tools, the oracle and
// the random generator held here.
class GenericKernelsOracle : public ::testing::Test
{
protected:
  // Runs the oracle over every job added, then every deferred check.
  void RunChecks()
  {
    std::string log;
    // A failed run leaves RunChecks here, before the closures ask for results that do not exist;
    // the oracle's log becomes the failure message.
    ASSERT_TRUE(oracle_.Run(log)) << log;
    // An ASSERT inside a closure returns from that closure alone, so one failing case does not
    // hide the ones queued after it.
    for (auto& check : checks_) {
      check();
    }
  }

  // Moves a plane into shared ownership. The deferred checks run after the case builder has
  // returned, so they must hold their planes by a copied pointer; a plane local to the builder
  // would be gone by then.
  template <class T>
  std::shared_ptr<TestPlane<T>> Keep(TestPlane<T> plane)
  {
    return std::make_shared<TestPlane<T>>(std::move(plane));
  }

  BufferToolsGeneric tools_{false};
  Oracle oracle_;
  // Comparisons waiting for the oracle's results, called in the order they were added. They
  // capture this, so they are valid only while the fixture lives.
  std::vector<std::function<void()>> checks_;
  // The fixed seed makes a failure repeatable. GoogleTest builds a new fixture for each test, so
  // every test starts from the same sequence, and an extra draw in the middle of a test changes
  // the data of the cases after it.
  std::mt19937 rng_{20240611};
};

// Builds the JSON object that carries a job's parameters: the fields n = 3 and divisor = 1 become
// {"n": 3, "divisor": 1}. Names get quotes but values go in as they are, so a value must already
// be valid JSON, as Num and List produce. Nothing is escaped.
std::string Params(const std::vector<std::pair<std::string, std::string>>& fields)
{
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    out += (i ? ", \"" : "\"") + fields[i].first + "\": " + fields[i].second;
  }
  return out + "}";
}

std::string Num(int64_t v)
{
  return std::to_string(v);
}

// Formats integers as a JSON array: 5, -2, 3 becomes [5, -2, 3], and an empty vector gives [].
std::string List(const std::vector<int32_t>& values)
{
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    out += (i ? ", " : "") + std::to_string(values[i]);
  }
  return out + "]";
}

// ---------------------------------------------------------------- window filters

template <class T>
using WindowOp = bool (BufferTools::*)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                       const int32_t&, const int32_t&);

template <class T>
struct WindowFilter
{
  const char* name;
  WindowOp<T> op;
  // The oracle's name for the operation, which can differ from the kernel's: a minimum over a
  // window is an erosion, a maximum a dilation.
  const char* oracleOp;
  // What the kernel leaves where the window does not fit inside the plane: zeros when true, the
  // source samples when false. Only the range filter zeroes its frame.
  bool zeroFrame;
};

// Declared without a body: only the two specialisations below exist, so another sample type fails
// at link time. They must stay ahead of AddCases, which uses them.
template <class T>
std::vector<WindowFilter<T>> WindowFilters();
template <>
std::vector<WindowFilter<uint8_t>> WindowFilters()
{
  return {{"box", &BufferTools::FilterBox8u, "box", false},
          {"min", &BufferTools::FilterMin8u, "erode", false},
          {"max", &BufferTools::FilterMax8u, "dilate", false},
          {"median", &BufferTools::FilterMedian8u, "median", false},
          {"range", &BufferTools::FilterRange8u, "range", true}};
}
template <>
std::vector<WindowFilter<uint16_t>> WindowFilters()
{
  return {{"box", &BufferTools::FilterBox16u, "box", false},
          {"min", &BufferTools::FilterMin16u, "erode", false},
          {"max", &BufferTools::FilterMax16u, "dilate", false},
          {"median", &BufferTools::FilterMedian16u, "median", false},
          {"range", &BufferTools::FilterRange16u, "range", true}};
}

class WindowFiltersOracle : public GenericKernelsOracle
{
protected:
  // Runs the five filters at five window sizes on one random plane and queues a check for each
  // pair. A small maxValue fills the windows with ties, which matters most to the median.
  template <class T>
  void AddCases(int64_t maxValue)
  {
    auto src = Keep(TestPlane<T>(23, 17));
    src->Randomise(rng_, 0, maxValue);
    const std::string input = oracle_.Input(*src);
    for (int32_t n : {2, 3, 4, 5, 7}) {
      // The window reaches l samples before the current one and r after it, with l + r + 1 = n. An
      // odd size is centred (5 gives 2 and 2); an even one leans towards the higher index (4 gives
      // 1 and 2, 2 gives 0 and 1).
      const int32_t l = n - (n >> 1) - 1;
      const int32_t r = n >> 1;
      for (const WindowFilter<T>& f : WindowFilters<T>()) {
        auto dst = Keep(TestPlane<T>(23, 17));
        const bool ok =
            (tools_.*f.op)(src->Data(), dst->Data(), 23, 17, n, src->Stride(), dst->Stride());
        const size_t job = oracle_.Add<T>(f.oracleOp, {input}, Params({{"n", Num(n)}}));
        const std::string what = std::string(f.name) + " N " + std::to_string(n) + " values 0.." +
                                 std::to_string(maxValue) + " bits " +
                                 std::to_string(8 * sizeof(T));
        // The capture by value copies f itself, not the reference, which matters because the
        // vector of filters lasts only as long as the loop. The result ok was obtained earlier and
        // is judged here, so a refused call is reported with its case name.
        checks_.push_back([=, this] {
          ASSERT_TRUE(ok) << what;
          const std::vector<T> want = oracle_.Result<T>(job);
          int32_t wrong = 0;
          for (int32_t y = 0; y < 17; ++y) {
            for (int32_t x = 0; x < 23; ++x) {
              // Only where the whole window lies inside the plane is the oracle's value used, as
              // border handling may differ there. For n = 4 that is x from 1 to 20 and y from 1 to
              // 14.
              const bool interior = x >= l && x < 23 - r && y >= l && y < 17 - r;
              // Oracle results are packed row after row with no padding, hence the index by width
              // 23 and not by the plane's stride.
              const T expected = interior ? want[static_cast<size_t>(y) * 23 + x]
                                          : (f.zeroFrame ? T(0) : src->At(x, y));
              // The count rises only on a mismatch, and the first three are printed, so a broken
              // kernel does not flood the log with 391 failures per case.
              if (dst->At(x, y) != expected && wrong++ < 3) {
                // The unary plus promotes the sample to int; without it an 8-bit value would print
                // as a character.
                ADD_FAILURE() << what << " at " << x << "," << y << ": " << +dst->At(x, y)
                              << " want " << +expected;
              }
            }
          }
          // The kernel is given a stride for the destination and must write nothing between the
          // end of a row and the start of the next.
          EXPECT_TRUE(dst->PaddingIntact()) << what;
        });
      }
    }
  }
};

// Values up to the type's maximum try the sums and the ordering at full range, while the narrow
// ranges try ties.
TEST_F(WindowFiltersOracle, InteriorEqualsOpenCvAndFrameFollowsTheSource)
{
  AddCases<uint8_t>(255);
  AddCases<uint8_t>(3); // many equal samples
  AddCases<uint16_t>(65535);
  AddCases<uint16_t>(5);
  RunChecks();
}

// ---------------------------------------------------------------- convolution

template <class T>
using ConvolveOp = bool (BufferTools::*)(const T*, T*, const int32_t&, const int32_t&,
                                         const int32_t*, const int32_t&, const int32_t&,
                                         const int32_t&, const int32_t&, const int32_t&,
                                         const int32_t&, const int32_t&);

// Kernel width and height, then the anchor's column and row. An anchor coordinate outside the
// kernel, such as -1, stands for the default centre in that direction.
struct KernelShape
{
  int32_t kw, kh, ax, ay;
};

class ConvolutionOracle : public GenericKernelsOracle
{
protected:
  static constexpr int32_t W = 19, H = 13;

  // Convolves one random plane of samples in lo..hi with six kernel shapes and three divisors, and
  // queues a check for each of the 18 combinations. A negative lo only adds a word to the failure
  // message.
  template <class T>
  void AddCases(ConvolveOp<T> op, int64_t lo, int64_t hi)
  {
    auto src = Keep(TestPlane<T>(W, H));
    src->Randomise(rng_, lo, hi);
    const std::string input = oracle_.Input(*src);
    // The shapes include even sizes, a single row, a single column and anchors on the kernel's
    // edge. The 1x4 shape asks for anchor row 7, which lies outside the kernel and must fall back
    // to the default.
    const KernelShape shapes[] = {{3, 3, -1, -1}, {5, 3, 0, 2}, {2, 2, -1, -1},
                                  {4, 1, 3, 0},   {1, 4, 0, 7}, {3, 5, 2, 0}};
    std::uniform_int_distribution<int32_t> tap(-6, 6);
    for (const KernelShape& s : shapes) {
      std::vector<int32_t> kernel(static_cast<size_t>(s.kw * s.kh));
      for (int32_t& k : kernel) {
        k = tap(rng_);
      }
      kernel[0] = 5; // not symmetric: a correlation would differ
      // Dividing by 3 or 7 usually leaves a remainder, so these cases compare the rounding of the
      // quotient as well as the sum, for negative sums too.
      for (int32_t divisor : {1, 3, 7}) {
        auto dst = Keep(TestPlane<T>(W, H));
        const bool ok = (tools_.*op)(src->Data(), dst->Data(), W, H, kernel.data(), s.kw, s.kh,
                                     divisor, s.ax, s.ay, src->Stride(), dst->Stride());
        const size_t job = oracle_.Add<T>("convolve", {input},
                                          Params({{"kernel", List(kernel)},
                                                  {"kw", Num(s.kw)},
                                                  {"kh", Num(s.kh)},
                                                  {"ax", Num(s.ax)},
                                                  {"ay", Num(s.ay)},
                                                  {"divisor", Num(divisor)}}));
        // The frame the kernel cannot cover, by the anchor rule.
        const int32_t left = (s.ax >= 0 && s.ax < s.kw) ? s.ax : s.kw - (s.kw >> 1) - 1;
        // For the 1x4 kernel with anchor row 7 the default gives top = 4 - 2 - 1 = 1 and bottom =
        // 4 - 1 - 1 = 2. The 5x3 kernel anchored at 0,2 is in range and gives left 0, right 4, top
        // 2 and bottom 0.
        const int32_t top = (s.ay >= 0 && s.ay < s.kh) ? s.ay : s.kh - (s.kh >> 1) - 1;
        const int32_t right = s.kw - 1 - left;
        const int32_t bottom = s.kh - 1 - top;
        const std::string what = std::to_string(s.kw) + "x" + std::to_string(s.kh) + " anchor " +
                                 std::to_string(s.ax) + "," + std::to_string(s.ay) + " divisor " +
                                 std::to_string(divisor) + " bytes " + std::to_string(sizeof(T)) +
                                 (lo < 0 ? " signed" : "");
        checks_.push_back([=, this] {
          ASSERT_TRUE(ok) << what;
          const std::vector<T> want = oracle_.Result<T>(job);
          int32_t wrong = 0;
          for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
              // With the 5x3 kernel anchored at 0,2 the interior is x from 0 to 14 and y from 2 to
              // 12. Outside it the destination must equal the source.
              const bool interior = x >= left && x < W - right && y >= top && y < H - bottom;
              const T expected = interior ? want[static_cast<size_t>(y) * W + x] : src->At(x, y);
              if (dst->At(x, y) != expected && wrong++ < 3) {
                ADD_FAILURE() << what << " at " << x << "," << y << ": " << +dst->At(x, y)
                              << " want " << +expected;
              }
            }
          }
          EXPECT_TRUE(dst->PaddingIntact()) << what;
        });
      }
    }
  }
};

// The oracle's convolution turns the kernel by 180 degrees, since OpenCV's filter2D computes a
// correlation.
TEST_F(ConvolutionOracle, EqualsFilter2DWithTheKernelTurned)
{
  AddCases<uint8_t>(&BufferTools::Convolve8u, 0, 255);
  AddCases<int8_t>(&BufferTools::Convolve8s, -128, 127);
  // The sample ranges are narrower than the type here. With at most 15 taps of magnitude 6 the sum
  // stays within 15 * 6 * 12000 = 1080000, which fits 32 bits easily but can still pass 65535 and
  // so reach the saturation.
  AddCases<uint16_t>(&BufferTools::Convolve16u, 0, 12000);
  AddCases<int16_t>(&BufferTools::Convolve16s, -6000, 6000);
  RunChecks();
}

TEST_F(ConvolutionOracle, FloatEqualsFilter2DWithinRounding)
{
  constexpr int32_t w = 17, h = 11;
  TestPlane<float> src(w, h);
  std::uniform_real_distribution<float> value(-100.0f, 100.0f);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      src.At(x, y) = value(rng_);
    }
  }
  const std::vector<float> kernel{0.5f, -1.25f, 2.0f, 0.125f, 1.0f, -0.75f};
  TestPlane<float> dst(w, h);
  ASSERT_TRUE(tools_.Convolve32f(src.Data(), dst.Data(), w, h, kernel.data(), 3, 2, 0, 1,
                                 src.Stride(), dst.Stride()));
  std::string k = "[";
  for (size_t i = 0; i < kernel.size(); ++i) {
    // std::to_string writes six decimals. These taps are multiples of 1/8 and survive that
    // exactly; a tap such as 1/3 would reach the oracle rounded and widen the difference.
    k += (i ? ", " : "") + std::to_string(kernel[i]);
  }
  const size_t job = oracle_.Add<float>(
      "convolve32f", {oracle_.Input(src)},
      Params({{"kernel", k + "]"}, {"kw", "3"}, {"kh", "2"}, {"ax", "0"}, {"ay", "1"}}));
  // No closure was queued in this test, so this just runs the oracle. The planes are still in
  // scope, and the comparison follows directly.
  RunChecks();
  const std::vector<float> want = oracle_.Result<float>(job);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The 3x2 kernel anchored at column 0, row 1 needs two more columns to the right and one row
      // above, so the last two columns and the first row form the frame.
      const bool interior = x < w - 2 && y >= 1;
      if (interior) {
        // The magnitudes of the taps add up to 5.625, so with samples up to 100 a result stays
        // within 562.5. Neighbouring floats there are about 0.00006 apart, and the tolerance
        // allows some 16 such steps.
        EXPECT_NEAR(dst.At(x, y), want[static_cast<size_t>(y) * w + x], 1e-3f) << x << "," << y;
      } else {
        // The frame is a plain copy without arithmetic, so it is compared exactly.
        EXPECT_EQ(dst.At(x, y), src.At(x, y)) << x << "," << y;
      }
    }
  }
}

// ---------------------------------------------------------------- flips and quarter turns

class GeometryOracle : public GenericKernelsOracle
{
protected:
  // Queues three mirrorings, each into a second plane and in place, and one to three quarter
  // turns, for a plane of w x h.
  template <class T>
  void AddCases(int32_t w, int32_t h)
  {
    auto src = Keep(TestPlane<T>(w, h));
    src->Randomise(rng_, 0, sizeof(T) == 1 ? 255 : 65535);
    const std::string input = oracle_.Input(*src);
    const std::string size =
        std::to_string(w) + "x" + std::to_string(h) + " bytes " + std::to_string(sizeof(T));
    for (int32_t axis : {1, 2, 3}) {
      auto copy = Keep(TestPlane<T>(w, h));
      auto inPlace = Keep(TestPlane<T>(*src));
      bool ok = Mirror(src->Data(), copy->Data(), w, h, axis, src->Stride(), copy->Stride());
      // Source and destination are the same memory here, so the kernel must exchange samples: a
      // plain copy would overwrite some before they are read. If the first call failed this one is
      // skipped, and ok stays false.
      ok = ok && Mirror(inPlace->Data(), inPlace->Data(), w, h, axis, inPlace->Stride(),
                        inPlace->Stride());
      const size_t job = oracle_.Add<T>("flip", {input}, Params({{"axis", Num(axis)}}));
      const std::string what = "mirror " + std::to_string(axis) + " " + size;
      checks_.push_back([=, this] {
        ASSERT_TRUE(ok) << what;
        EXPECT_EQ(copy->Packed(), oracle_.Result<T>(job)) << what;
        EXPECT_EQ(inPlace->Packed(), oracle_.Result<T>(job)) << what << " in place";
        EXPECT_TRUE(copy->PaddingIntact() && inPlace->PaddingIntact()) << what;
      });
    }
    for (int32_t turns : {1, 2, 3}) {
      const bool quarter = turns != 2;
      // An odd number of quarter turns swaps the sides: a 7x5 plane lands in one of 5x7, while a
      // half turn keeps 7x5. The kernel still receives the source's w and h.
      auto dst = Keep(TestPlane<T>(quarter ? h : w, quarter ? w : h));
      const bool ok = Rotate(src->Data(), dst->Data(), w, h, turns, src->Stride(), dst->Stride());
      const size_t job = oracle_.Add<T>("rotate", {input}, Params({{"turns", Num(turns)}}));
      const std::string what = "rotate " + std::to_string(turns) + " " + size;
      checks_.push_back([=, this] {
        ASSERT_TRUE(ok) << what;
        EXPECT_EQ(dst->Packed(), oracle_.Result<T>(job)) << what;
        EXPECT_TRUE(dst->PaddingIntact()) << what;
      });
    }
  }

  // These overloads pick the 8-bit or 16-bit kernel from the pointer type, so that the AddCases
  // template can call a single name.
  bool Mirror(const uint8_t* s, uint8_t* d, int32_t w, int32_t h, int32_t a, int32_t ss, int32_t ds)
  {
    return tools_.Mirror8u(s, d, w, h, a, ss, ds);
  }
  bool Mirror(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t a, int32_t ss,
              int32_t ds)
  {
    return tools_.Mirror16u(s, d, w, h, a, ss, ds);
  }
  bool Rotate(const uint8_t* s, uint8_t* d, int32_t w, int32_t h, int32_t t, int32_t ss, int32_t ds)
  {
    return tools_.Rotate8u(s, d, w, h, t, ss, ds);
  }
  bool Rotate(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t t, int32_t ss,
              int32_t ds)
  {
    return tools_.Rotate16u(s, d, w, h, t, ss, ds);
  }
};

TEST_F(GeometryOracle, FlipsAndQuarterTurnsEqualOpenCv)
{
  // Besides odd, even and square sizes, the single column and the single row try the loops where
  // one direction has nothing to exchange.
  for (auto [w, h] :
       {std::pair{7, 5}, std::pair{6, 4}, std::pair{9, 9}, std::pair{1, 3}, std::pair{5, 1}}) {
    AddCases<uint8_t>(w, h);
    AddCases<uint16_t>(w, h);
  }
  RunChecks();
}

// The margins lie inside the 12x9 plane, so the size does not change: the frame is replaced by a
// reflection of the samples within it. Margins of 4, 0, 0, 3 leave an inner area of 8x6 and two
// sides without a frame.
TEST_F(GeometryOracle, MirroredFrameEqualsReflectBorder)
{
  struct Margins
  {
    int32_t left, right, top, bottom;
  };
  for (const Margins& m :
       {Margins{2, 3, 1, 2}, Margins{1, 1, 1, 1}, Margins{4, 0, 0, 3}, Margins{3, 3, 2, 2}}) {
    auto src = Keep(TestPlane<uint16_t>(12, 9));
    src->Randomise(rng_, 0, 65535);
    // Starts as a copy of the source, so samples the kernel does not write still hold their source
    // values when compared with the oracle's whole plane.
    auto dst = Keep(TestPlane<uint16_t>(*src));
    const bool ok = tools_.MirrorBorder16u(src->Data(), dst->Data(), 12, 9, m.left, m.right, m.top,
                                           m.bottom, 1, src->Stride(), dst->Stride());
    const size_t job = oracle_.Add<uint16_t>("reflect", {oracle_.Input(*src)},
                                             Params({{"left", Num(m.left)},
                                                     {"right", Num(m.right)},
                                                     {"top", Num(m.top)},
                                                     {"bottom", Num(m.bottom)}}));
    checks_.push_back([=, this] {
      ASSERT_TRUE(ok);
      EXPECT_EQ(dst->Packed(), oracle_.Result<uint16_t>(job))
          << m.left << " " << m.right << " " << m.top << " " << m.bottom;
    });
  }
  RunChecks();
}

// ---------------------------------------------------------------- histogram and look-up

TEST_F(GenericKernelsOracle, HistogramAndLookUpEqualNumpy)
{
  TestPlane<uint8_t> p8(31, 7);
  p8.Randomise(rng_, 0, 255);
  TestPlane<uint16_t> p16(29, 11);
  // Values reach past the smaller limits used below, 1000 bins and 4096 table entries, so the
  // treatment of samples beyond the end is compared too. The 8-bit plane does the same for 100
  // bins and 200 entries.
  p16.Randomise(rng_, 0, 5000);
  const std::string in8 = oracle_.Input(p8);
  const std::string in16 = oracle_.Input(p16);

  struct HistCase
  {
    int32_t bits, bins;
  };
  std::vector<std::pair<size_t, std::vector<int32_t>>> hists;
  for (const HistCase& c :
       {HistCase{8, 256}, HistCase{8, 100}, HistCase{16, 65536}, HistCase{16, 1000}}) {
    // Filled with -1 so that a kernel which adds to the old contents, or leaves an empty bin
    // unwritten, gives counts that differ from the oracle's.
    std::vector<int32_t> hist(static_cast<size_t>(c.bins), -1);
    const bool ok =
        c.bits == 8 ? tools_.Histogram8u(p8.Data(), 31, 7, p8.Stride(), hist.data(), c.bins)
                    : tools_.Histogram16u(p16.Data(), 29, 11, p16.Stride(), hist.data(), c.bins);
    ASSERT_TRUE(ok);
    hists.emplace_back(oracle_.Add<int32_t>("histogram", {c.bits == 8 ? in8 : in16},
                                            Params({{"bins", Num(c.bins)}})),
                       hist);
  }

  std::vector<uint8_t> table8(256);
  for (auto& v : table8) {
    v = static_cast<uint8_t>(rng_());
  }
  std::vector<uint16_t> table16(4096);
  for (auto& v : table16) {
    v = static_cast<uint16_t>(rng_());
  }
  std::vector<std::pair<size_t, std::vector<uint8_t>>> luts8;
  // The table still holds 256 values in the second round; only the count handed to the kernel and
  // the oracle shrinks to 200.
  for (int32_t entries : {256, 200}) {
    TestPlane<uint8_t> out(31, 7);
    ASSERT_TRUE(tools_.Lut8u(p8.Data(), out.Data(), table8.data(), entries, 31, 7, p8.Stride(),
                             out.Stride()));
    luts8.emplace_back(oracle_.Add<uint8_t>("lut", {in8, oracle_.Input(table8)},
                                            Params({{"entries", Num(entries)}})),
                       out.Packed());
  }
  TestPlane<uint16_t> out16(29, 11);
  ASSERT_TRUE(tools_.Lut16u(p16.Data(), out16.Data(), table16.data(), 4096, 29, 11, p16.Stride(),
                            out16.Stride()));
  const size_t lut16 =
      oracle_.Add<uint16_t>("lut", {in16, oracle_.Input(table16)}, Params({{"entries", "4096"}}));
  // Everything queued above is run together here. The histograms and outputs were copied beside
  // their job numbers, so the comparisons below can pair them up.
  RunChecks();
  for (const auto& [job, hist] : hists) {
    EXPECT_EQ(hist, oracle_.Result<int32_t>(job)) << "bins " << hist.size();
  }
  for (const auto& [job, got] : luts8) {
    EXPECT_EQ(got, oracle_.Result<uint8_t>(job));
  }
  EXPECT_EQ(out16.Packed(), oracle_.Result<uint16_t>(lut16));
}

// ---------------------------------------------------------------- 8 x 8 DCT

TEST_F(GenericKernelsOracle, DctWithinOneOfScipyOrthonormal)
{
  constexpr int32_t kBlocks = 120;
  std::vector<std::vector<int16_t>> forward(kBlocks), inverse(kBlocks);
  std::vector<size_t> forwardJobs, inverseJobs;
  for (int32_t b = 0; b < kBlocks; ++b) {
    TestPlane<uint8_t> block(8, 8);
    // Smooth blocks as well as noise: small ranges around a random level.
    const int32_t level = static_cast<int32_t>(rng_() % 256);
    // One block in three covers the full 0..255 whatever the level is, as the limits are clamped.
    // The others stay within 24 of it: level 100 gives 76..124, level 250 gives 226..255.
    const int32_t spread = b % 3 == 0 ? 255 : 24;
    block.Randomise(rng_, std::max(0, level - spread), std::min(255, level + spread));
    std::vector<int16_t> coef(64), back(64);
    ASSERT_TRUE(tools_.Dct8x8Fwd8u(block.Data(), coef.data(), block.Stride()));
    ASSERT_TRUE(tools_.Dct8x8Inv16s(coef.data(), back.data()));
    forwardJobs.push_back(oracle_.Add<double>("dct", {oracle_.Input(block)}, "{}"));
    TestPlane<int16_t> coefPlane(8, 8);
    for (int32_t i = 0; i < 64; ++i) {
      // Coefficients are stored row by row: index 10 goes to column 2, row 1.
      coefPlane.At(i % 8, i / 8) = coef[static_cast<size_t>(i)];
    }
    // The oracle inverts the kernel's own rounded coefficients, not the exact ones, so the error
    // of the forward transform is not counted against the inverse.
    inverseJobs.push_back(oracle_.Add<double>("idct", {oracle_.Input(coefPlane)}, "{}"));
    forward[static_cast<size_t>(b)] = coef;
    inverse[static_cast<size_t>(b)] = back;
  }
  // Level-shifted signed blocks through the 16-bit form: negative samples, negative mean.
  TestPlane<int16_t> shifted(8, 8);
  shifted.Randomise(rng_, -128, 127);
  std::vector<int16_t> shiftedCoef(64);
  // This form takes no stride, so the block has to be handed over as 64 consecutive samples.
  ASSERT_TRUE(tools_.Dct8x8Fwd16s(shifted.Packed().data(), shiftedCoef.data()));
  const size_t shiftedJob = oracle_.Add<double>("dct", {oracle_.Input(shifted)}, "{}");
  RunChecks();

  // Counts values that are one off across 120 forward, 120 inverse and one signed block. That is
  // 241 * 64 = 15424 values, and the limit of 15424 / 50 = 308 keeps them under two percent.
  int32_t offByOne = 0;
  auto compare = [&](const std::vector<int16_t>& got, const std::vector<double>& exact,
                     const std::string& what) {
    for (size_t i = 0; i < 64; ++i) {
      // Rounds halves upwards, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
      const double rounded = std::floor(exact[i] + 0.5);
      EXPECT_LE(std::fabs(got[i] - rounded), 1.0) << what << " index " << i;
      offByOne += got[i] != rounded;
    }
  };
  for (int32_t b = 0; b < kBlocks; ++b) {
    compare(forward[static_cast<size_t>(b)], oracle_.Result<double>(forwardJobs[b]),
            "forward " + std::to_string(b));
    compare(inverse[static_cast<size_t>(b)], oracle_.Result<double>(inverseJobs[b]),
            "inverse " + std::to_string(b));
  }
  compare(shiftedCoef, oracle_.Result<double>(shiftedJob), "signed");
  // Differences from the exact rounding are rare.
  EXPECT_LT(offByOne, (2 * kBlocks + 1) * 64 / 50);
}

// ---------------------------------------------------------------- HLS

TEST_F(GenericKernelsOracle, HlsAgreesWithColorsys)
{
  // Integer HLS against Python's floating-point colorsys, scaled to 0..255: lightness exactly,
  // hue (a circle) and saturation within the one level that truncation loses; the way back
  // within two levels.
  constexpr int32_t n = 400;
  TestPlane<uint8_t> r(n, 1), g(n, 1), b(n, 1), h(n, 1), l(n, 1), s(n, 1);
  r.Randomise(rng_, 0, 255);
  g.Randomise(rng_, 0, 255);
  b.Randomise(rng_, 0, 255);
  const uint8_t* rgb[3] = {r.Data(), g.Data(), b.Data()};
  uint8_t* hls[3] = {h.Data(), l.Data(), s.Data()};
  ASSERT_TRUE(tools_.RgbToHls(rgb, hls, n, 1, 0, 0));
  TestPlane<uint8_t> r2(n, 1), g2(n, 1), b2(n, 1);
  uint8_t* back[3] = {r2.Data(), g2.Data(), b2.Data()};
  // A read-only view of the planes that RgbToHls has just filled, so the way back starts from the
  // kernel's integer values and must come after that call.
  const uint8_t* hlsIn[3] = {h.Data(), l.Data(), s.Data()};
  ASSERT_TRUE(tools_.HlsToRgb(hlsIn, back, n, 1, 0, 0));

  // The oracle takes one plane per input, so the three channels are interleaved as one colour per
  // row of three samples. Its results come back in the same order, which is why they are read at i
  // * 3.
  TestPlane<uint8_t> rgbRows(3, n), hlsRows(3, n);
  for (int32_t i = 0; i < n; ++i) {
    rgbRows.At(0, i) = r.At(i, 0);
    rgbRows.At(1, i) = g.At(i, 0);
    rgbRows.At(2, i) = b.At(i, 0);
    hlsRows.At(0, i) = h.At(i, 0);
    hlsRows.At(1, i) = l.At(i, 0);
    hlsRows.At(2, i) = s.At(i, 0);
  }
  const size_t toHls = oracle_.Add<double>("rgb_to_hls", {oracle_.Input(rgbRows)}, "{}");
  // Given the kernel's integer HLS as input, so the check of the way back is not charged with what
  // the first conversion truncated.
  const size_t toRgb = oracle_.Add<double>("hls_to_rgb", {oracle_.Input(hlsRows)}, "{}");
  RunChecks();
  const std::vector<double> wantHls = oracle_.Result<double>(toHls);
  const std::vector<double> wantRgb = oracle_.Result<double>(toRgb);
  for (int32_t i = 0; i < n; ++i) {
    const double* want = &wantHls[static_cast<size_t>(i) * 3];
    const std::string what = "colour " + std::to_string(r.At(i, 0)) + " " +
                             std::to_string(g.At(i, 0)) + " " + std::to_string(b.At(i, 0));
    double hueError = std::fabs(h.At(i, 0) - want[0]);
    // Hue wraps round, so the shorter way counts: 0 against 254.6 differs by 254.6 directly but by
    // 0.4 across the wrap.
    hueError = std::min(hueError, 255.0 - hueError);
    EXPECT_LT(hueError, 1.0 + 1e-9) << what;
    // The small addition keeps a lightness that is a whole number, but computed as 126.9999999999,
    // from being floored to 126 in place of 127.
    EXPECT_EQ(l.At(i, 0), static_cast<int32_t>(std::floor(want[1] + 1e-9))) << what;
    EXPECT_LT(std::fabs(s.At(i, 0) - want[2]), 1.0 + 1e-9) << what;
    const double* rgbWant = &wantRgb[static_cast<size_t>(i) * 3];
    EXPECT_LE(std::fabs(r2.At(i, 0) - rgbWant[0]), 2.0) << what;
    EXPECT_LE(std::fabs(g2.At(i, 0) - rgbWant[1]), 2.0) << what;
    EXPECT_LE(std::fabs(b2.At(i, 0) - rgbWant[2]), 2.0) << what;
  }
}

// ---------------------------------------------------------------- bicubic resize

TEST_F(GenericKernelsOracle, BicubicFollowsCubicConvolution)
{
  // The fixed-point weights against the floating-point cubic convolution (parameter -0.5) at
  // the same positions; the truncated weights may lose a fraction of a level.
  struct Case
  {
    // Source width and height, destination width and height, then the low and high values passed
    // alike to the kernel and the oracle.
    int32_t sw, sh, dw, dh, low, high;
  };
  std::vector<std::pair<size_t, std::vector<uint8_t>>> results;
  // The cases enlarge, reduce, and do both at once (6x6 to 17x3). The source one sample wide has
  // no neighbours across, so the cubic weights there all fall on the border rule.
  for (const Case& c : {Case{9, 7, 13, 11, 0, 255}, Case{11, 9, 5, 4, 0, 255},
                        Case{6, 6, 17, 3, 20, 230}, Case{1, 5, 4, 9, 0, 255}}) {
    TestPlane<uint8_t> src(c.sw, c.sh);
    src.Randomise(rng_, 0, 255);
    TestPlane<uint8_t> dst(c.dw, c.dh);
    ASSERT_TRUE(tools_.Resize8u(src.Data(), dst.Data(), c.sw, c.sh, c.dw, c.dh, 0, src.Stride(),
                                dst.Stride(), static_cast<uint8_t>(c.low),
                                static_cast<uint8_t>(c.high)));
    EXPECT_TRUE(dst.PaddingIntact());
    results.emplace_back(oracle_.Add<uint8_t>("cubic", {oracle_.Input(src)},
                                              Params({{"dw", Num(c.dw)},
                                                      {"dh", Num(c.dh)},
                                                      {"low", Num(c.low)},
                                                      {"high", Num(c.high)}})),
                         dst.Packed());
  }
  RunChecks();
  for (const auto& [job, got] : results) {
    const std::vector<uint8_t> want = oracle_.Result<uint8_t>(job);
    // Stops before the loop if the sizes differ, since the loop indexes both vectors by the length
    // of the first.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(std::abs(int32_t{got[i]} - int32_t{want[i]}), 1) << "job " << job << " at " << i;
    }
  }
}

// ---------------------------------------------------------------- two planes

template <class T>
using TwoPlaneOp = bool (BufferTools::*)(const T*, const T*, T*, const int32_t&, const int32_t&,
                                         const int32_t&, const int32_t&, const int32_t&);

class TwoPlaneOracle : public GenericKernelsOracle
{
protected:
  template <class T>
  void AddCases(const std::vector<std::pair<TwoPlaneOp<T>, const char*>>& ops, int64_t maxValue)
  {
    // A kernel that works in groups of 8 or 16 samples meets a remainder at widths 7 and 17, and
    // whole groups of 8 at 40.
    for (int32_t w : {7, 17, 40}) {
      auto a = Keep(TestPlane<T>(w, 3));
      auto b = Keep(TestPlane<T>(w, 3));
      a->Randomise(rng_, 0, maxValue);
      b->Randomise(rng_, 0, maxValue);
      b->At(0, 0) = a->At(0, 0); // equal samples too
      const std::string ia = oracle_.Input(*a);
      const std::string ib = oracle_.Input(*b);
      for (const auto& [op, name] : ops) {
        auto d = Keep(TestPlane<T>(w, 3));
        const bool ok = (tools_.*op)(a->Data(), b->Data(), d->Data(), w, 3, a->Stride(),
                                     b->Stride(), d->Stride());
        // In place into the first source.
        auto inPlace = Keep(TestPlane<T>(*a));
        // Source and destination coincide, so each sample must be read before its place is
        // written. The copy is fresh for each operation, which leaves a unchanged for the next one
        // and for the oracle's input.
        const bool okInPlace = (tools_.*op)(inPlace->Data(), b->Data(), inPlace->Data(), w, 3,
                                            inPlace->Stride(), b->Stride(), inPlace->Stride());
        const size_t job = oracle_.Add<T>(name, {ia, ib}, "{}");
        const std::string what = std::string(name) + " width " + std::to_string(w) + " bytes " +
                                 std::to_string(sizeof(T));
        checks_.push_back([=, this] {
          ASSERT_TRUE(ok && okInPlace) << what;
          EXPECT_EQ(d->Packed(), oracle_.Result<T>(job)) << what;
          EXPECT_EQ(inPlace->Packed(), oracle_.Result<T>(job)) << what << " in place";
          EXPECT_TRUE(d->PaddingIntact()) << what;
        });
      }
      // The choice must be made at compile time: the two kernels take pointers of different types,
      // and the branch not taken would not compile for this T.
      if constexpr (sizeof(T) == 1) {
        AddSplit(a, b, &BufferTools::MinMax2Buffers8u, ia, ib);
      } else {
        AddSplit(a, b, &BufferTools::MinMax2Buffers16u, ia, ib);
      }
    }
  }

  // Checks the kernel that writes minimum and maximum in one pass. Its two outputs are held
  // against two separate oracle jobs, and the type of op is deduced because its signature has one
  // more plane and stride than TwoPlaneOp.
  template <class T, class Op>
  void AddSplit(std::shared_ptr<TestPlane<T>> a, std::shared_ptr<TestPlane<T>> b, Op op,
                const std::string& ia, const std::string& ib)
  {
    const int32_t w = a->Width();
    auto mn = Keep(TestPlane<T>(w, 3));
    auto mx = Keep(TestPlane<T>(w, 3, 5));
    const bool ok = (tools_.*op)(a->Data(), b->Data(), mn->Data(), mx->Data(), w, 3, a->Stride(),
                                 b->Stride(), mn->Stride(), mx->Stride());
    const size_t jobMin = oracle_.Add<T>("min", {ia, ib}, "{}");
    const size_t jobMax = oracle_.Add<T>("max", {ia, ib}, "{}");
    checks_.push_back([=, this] {
      ASSERT_TRUE(ok);
      EXPECT_EQ(mn->Packed(), oracle_.Result<T>(jobMin)) << "split minimum width " << w;
      EXPECT_EQ(mx->Packed(), oracle_.Result<T>(jobMax)) << "split maximum width " << w;
    });
  }
};

TEST_F(TwoPlaneOracle, MinimumMaximumAndSaturatingArithmeticEqualOpenCv)
{
  using B = BufferTools;
  // Full-range samples make sums and differences leave the type, where the result must stop at the
  // limit: 200 + 100 gives 255 and 100 - 200 gives 0, not the wrapped 44 and 156.
  AddCases<uint8_t>({{&B::Min2Buffers8u, "min"},
                     {&B::Max2Buffers8u, "max"},
                     {&B::Add8u, "add"},
                     {&B::Sub8u, "subtract"},
                     {&B::AbsDiff8u, "absdiff"}},
                    255);
  AddCases<uint16_t>({{&B::Min2Buffers16u, "min"},
                      {&B::Max2Buffers16u, "max"},
                      {&B::Add16u, "add"},
                      {&B::Sub16u, "subtract"},
                      {&B::AbsDiff16u, "absdiff"}},
                     65535);
  RunChecks();
}

} // namespace
