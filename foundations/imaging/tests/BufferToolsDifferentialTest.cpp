// Every kernel operation of the three kinds on the same seeded planes: the packed kind equals
// the portable one bit for bit (with and without the SSE integer extension); the library-backed
// kind equals it exactly, or within the tolerance stated beside the operation where the library
// rounds or samples differently (means, scaled products, luminance weights, resampling).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPPTestHooks.h"
#include "foundations/imaging/kernels/ipp/IppBinding.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMXTestHooks.h"
#include "platform/ipp/IppTestHooks.h"

using namespace velor::imaging;

namespace {

// Sample type of a Plane, kept at run time so that SampleAt and SampleSize can read raw bytes once
// the template type is gone. MakePlane also compares it on replay, so a request for int16_t is not
// answered with a recorded uint16_t plane of the same size.
enum class Kind
{
  U8,
  S8,
  U16,
  S16,
  F32,
};

// Resolved at compile time from the exact type, so that DrawPlane can label a plane and MakePlane
// can check the label of a recorded one.
template <class T>
constexpr Kind KindOf()
{
  if constexpr (std::is_same_v<T, uint8_t>) {
    return Kind::U8;
  } else if constexpr (std::is_same_v<T, int8_t>) {
    return Kind::S8;
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return Kind::U16;
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return Kind::S16;
  } else {
    // Whatever is not one of the four integer types lands here, int32_t included. Histogram makes
    // its table as int32_t, so the tape knows it as F32, which has the same sample size of four
    // bytes.
    return Kind::F32;
  }
}

// A plane with padded rows; the padding is random too, so a write past a row shows.
struct Plane
{
  Kind kind = Kind::U8;
  int32_t w = 0;
  int32_t h = 0;
  // In bytes, padding included: 5 samples of uint16_t with 3 of padding give 16. It is a whole
  // number of samples, which lets Difference walk the buffer sample by sample without regard to
  // rows.
  int32_t stride = 0;
  std::vector<uint8_t> bytes;

  // The pointer belongs to this object's vector, and a copied Plane has bytes of its own. The runs
  // therefore fill Outcome::planes after the operation has returned; a copy taken before the call
  // would not hold the result.
  template <class T>
  T* As()
  {
    return reinterpret_cast<T*>(bytes.data());
  }
  // The row offset is added in bytes before the cast and x counts samples after it: with a stride
  // of 16, At<uint16_t>(2, 1) is at byte 20. Nothing checks the bounds, and an x of w or more
  // reaches the padding.
  template <class T>
  T& At(int32_t x, int32_t y)
  {
    return reinterpret_cast<T*>(bytes.data() + static_cast<size_t>(stride) * y)[x];
  }
};

// The planes the reference kind was given, handed again to the kind compared with it: both see
// the same bytes, and each plane is drawn once per comparison, not once per kind.
struct PlaneTape
{
  // One plane as drawn, before any operation wrote to it, with the sample range it was asked for.
  // A replayed request has to match it in kind, size, stride and range.
  struct Entry
  {
    Plane plane;
    size_t draws = 0; // what the drawing took from the generator
    double lo = 0.0;
    double hi = 0.0;
  };
  // False while the reference run records, true once TapeScope::Replay has been called.
  bool replaying = false;
  // Index of the entry that the next replayed request must match. Requests are matched strictly in
  // the order they were recorded, never searched for.
  size_t next = 0;
  std::vector<Entry> entries;
};

// Null outside a TapeScope, and MakePlane then draws a new plane on each call. It is one plain
// global, so scopes must not be nested: the inner one would take over the tape and leave null
// behind when it ends.
PlaneTape* tape = nullptr;

// Records the planes of one run, then replays them for the next one.
class TapeScope
{
public:
  // The global points at this object's own member, so the scope has to stay alive through both
  // runs. Copying is deleted for the same reason: the global would still refer to the first
  // object.
  TapeScope() { tape = &tape_; }
  ~TapeScope() { tape = nullptr; }
  TapeScope(const TapeScope&) = delete;
  TapeScope& operator=(const TapeScope&) = delete;

  // Call it between the reference run and the compared run. The entries are kept and only the
  // position goes back to the start.
  void Replay()
  {
    tape_.replaying = true;
    tape_.next = 0;
  }
  // Every recorded plane was asked for again.
  bool Consumed() const { return tape_.next == tape_.entries.size(); }

private:
  PlaneTape tape_;
};

// Samples uniform in [lo, hi) (integers: the floor of such a value), drawn straight from the
// generator: a distribution object per sample costs several times the kernels under test.
template <class T>
Plane DrawPlane(std::mt19937& rng, int32_t w, int32_t h, int32_t padSamples, double lo, double hi)
{
  // The generator is used in a fixed pattern, first one number for every four bytes of the buffer,
  // then one for every sample. MakePlane counts on this pattern when it works out how many numbers
  // to skip on replay.
  Plane p;
  p.kind = KindOf<T>();
  p.w = w;
  p.h = h;
  p.stride = static_cast<int32_t>((w + padSamples) * sizeof(T));
  p.bytes.resize(static_cast<size_t>(p.stride) * h);
  // The whole buffer is filled first, padding included, and the samples are written over it
  // afterwards. The minimum shortens the last copy: a buffer of 15 bytes takes 4 numbers and uses
  // 3 bytes of the last one.
  for (size_t i = 0; i < p.bytes.size(); i += 4) {
    const auto r = static_cast<uint32_t>(rng());
    std::memcpy(&p.bytes[i], &r, std::min<size_t>(4, p.bytes.size() - i));
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if constexpr (std::is_floating_point_v<T>) {
        // A 32-bit number times 2^-32 lies in [0, 1), which is then stretched to the requested
        // range.
        p.At<T>(x, y) = static_cast<T>(lo + (hi - lo) * (rng() * 0x1p-32));
      } else {
        const auto first = static_cast<int64_t>(std::floor(lo));
        // For int8_t with the range -128 to 128, first is -128 and count is 256, giving -128 to
        // 127. A range of 0 to 1 has a count of 1, so every sample becomes 0. The lower limit of 1
        // keeps the modulo below from dividing by zero when the range is empty.
        const auto count = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(hi)) - first);
        p.At<T>(x, y) = static_cast<T>(first + static_cast<int64_t>(rng() % count));
      }
    }
  }
  return p;
}

// Three ways through: with no tape it just draws, while recording it draws and keeps a copy, and
// while replaying it returns the next recorded plane. All planes of a run have to come from here,
// directly or through Random and Ramp, or the two runs would not share their input.
template <class T>
Plane MakePlane(std::mt19937& rng, int32_t w, int32_t h, int32_t padSamples, double lo, double hi)
{
  if (tape == nullptr) {
    return DrawPlane<T>(rng, w, h, padSamples, lo, hi);
  }
  if (!tape->replaying) {
    Plane p = DrawPlane<T>(rng, w, h, padSamples, lo, hi);
    // Must mirror what DrawPlane takes from the generator. A 3 x 3 plane of uint8_t with 2 samples
    // of padding has 15 bytes: (15 + 3) / 4 = 4 numbers for the bytes and 9 for the samples, 13 in
    // all. A change to the drawing loops needs the same change here.
    const size_t draws = (p.bytes.size() + 3) / 4 + static_cast<size_t>(w) * h;
    // The tape stores its own copy before the caller sees the plane, so an operation that writes
    // in place cannot alter what the second run will receive.
    tape->entries.push_back({p, draws, lo, hi});
    return p;
  }
  // Computed as in DrawPlane, so that the requested padding can be compared through the stride.
  const int32_t stride = static_cast<int32_t>((w + padSamples) * sizeof(T));
  if (tape->next < tape->entries.size()) {
    const PlaneTape::Entry& e = tape->entries[tape->next];
    // A mismatch means that the two runs have parted, for instance because a lambda asked for
    // planes depending on the kind it was given. The range is compared exactly, which works
    // because both runs compute it from the same constants.
    if (e.plane.kind == KindOf<T>() && e.plane.w == w && e.plane.h == h &&
        e.plane.stride == stride && e.lo == lo && e.hi == hi) {
      ++tape->next;
      // Moves the generator to where drawing the plane would have left it. The runs go on to draw
      // paddings, kernels, weights and constants from the same generator, and without the skip
      // those would differ between the reference and the compared kind.
      rng.discard(e.draws);
      return e.plane;
    }
  }
  ADD_FAILURE() << "the compared kind asked for a plane the reference kind did not";
  // The failure above does not end the test, so a plane of the requested size is still returned
  // and the operation has valid memory to work on. The position on the tape is not advanced.
  return DrawPlane<T>(rng, w, h, padSamples, lo, hi);
}

// Samples over the full range of an integer type. The upper bound is exclusive, hence the added 1:
// uint8_t asks for 0 to 256 and can yield 255. The sum is done in double, where the largest value
// of T plus one does not overflow.
template <class T>
Plane Random(std::mt19937& rng, int32_t w, int32_t h, int32_t pad)
{
  if constexpr (std::is_floating_point_v<T>) {
    // Reaches below 0 and above 65535, so conversions to 8 and 16 bits also meet values that do
    // not fit.
    return MakePlane<T>(rng, w, h, pad, -300.0, 70000.0);
  } else {
    return MakePlane<T>(rng, w, h, pad, double(std::numeric_limits<T>::min()),
                        double(std::numeric_limits<T>::max()) + 1.0);
  }
}

// A plane with a unit gradient, for comparing resampling geometries.
template <class T>
Plane Ramp(std::mt19937& rng, int32_t w, int32_t h, int32_t pad)
{
  // The samples drawn here are all overwritten below; what stays is the random padding. The tape
  // holds the plane without the ramp, and since the ramp depends only on the size, both runs put
  // the same one back on top.
  Plane p = MakePlane<T>(rng, w, h, pad, 0.0, 1.0);
  // Planes with w + h up to 200 rise by exactly one per step. At 1037 x 9 the slope is 200 / 1046,
  // about 0.19, and the last sample is 20 + floor(1044 * 0.19...) = 219, still below 255.
  const double slope = std::min(1.0, 200.0 / (w + h)); // stays inside 8 bits
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      p.At<T>(x, y) = static_cast<T>(20 + std::floor((x + y) * slope));
    }
  }
  return p;
}

// What one run of an operation produced, in a form that Difference can compare without knowing the
// operation. Both kinds must fill in the same number of scalars and planes, in the same order.
struct Outcome
{
  // The operation's own return value where it returns bool, so a refusal has to be shared by both
  // kinds. Runs of operations that return a number set it to true and put the number into scalars.
  bool ok = false;
  std::vector<double> scalars;
  // Copies taken after the call, padding included. Many runs also list planes that should not have
  // changed, so that a stray write into a source shows.
  std::vector<Plane> planes;
};

// Input of one run. The seed alone decides the random content, so a failure can be repeated from
// the size, seed and variant.
struct Shape
{
  int32_t w = 1;
  int32_t h = 1;
  uint32_t seed = 0;
  // Selects parameters or aliasing inside a run; its meaning differs from one operation family to
  // the next. Shapes leaves it at 0 and CompareAll fills it in.
  int32_t variant = 0;
};

using Run = std::function<Outcome(BufferTools&, const Shape&)>;

// How closely the library-backed kind must agree: `sample` is the largest difference of one
// sample, `relative` that of a scalar result (0: exact).
struct Tolerance
{
  // In units of the sample. At 0, Difference compares the planes byte for byte; above 0, the
  // padding samples are held to the same limit as the others.
  double sample = 0.0;
  // Multiplied by the reference value, but by no less than 1, see Difference.
  double relative = 0.0;
  const char* why = "";
};

// One row of the table: how to run an operation on any kind, and how strictly the library-backed
// kind is judged. The packed kind is held to exact equality whatever the row says.
struct Operation
{
  // Has to equal the name in VX_BUFFER_TOOLS_OPERATIONS, since TableCoversEveryKernelOperation
  // compares the two sets. The fallback test also picks its operations by the start of this name.
  std::string name;
  // Variants 0 to variants - 1 are run. Several runs index fixed arrays with the variant, such as
  // the three bounds in Count, so raising this number needs more entries there.
  int32_t variants = 1;
  Run run;
  Tolerance ipp;
  bool smallOnly = false; // work grows with the square of a window or a table size
};

// Sample i counted from the start of the buffer, with padding counted too, widened to double,
// which holds each of these types exactly. The 16-bit and float samples are copied out with
// memcpy, so no typed pointer into the byte vector is needed.
double SampleAt(const Plane& p, size_t i)
{
  switch (p.kind) {
  case Kind::U8:
    return p.bytes[i];
  case Kind::S8:
    return static_cast<int8_t>(p.bytes[i]);
  case Kind::U16: {
    uint16_t v;
    std::memcpy(&v, &p.bytes[i * 2], 2);
    return v;
  }
  case Kind::S16: {
    int16_t v;
    std::memcpy(&v, &p.bytes[i * 2], 2);
    return v;
  }
  default: {
    float v;
    std::memcpy(&v, &p.bytes[i * 4], 4);
    return v;
  }
  }
}

size_t SampleSize(Kind k)
{
  return k == Kind::U8 || k == Kind::S8 ? 1 : (k == Kind::F32 ? 4 : 2);
}

// Empty message when the two outcomes agree within the tolerance.
std::string Difference(const Outcome& a, const Outcome& b, const Tolerance& t)
{
  // Checked first, so a kind that refuses what the other accepts is reported as such and not as a
  // difference in the planes.
  if (a.ok != b.ok) {
    return "results differ";
  }
  if (a.scalars.size() != b.scalars.size() || a.planes.size() != b.planes.size()) {
    return "outputs differ in number";
  }
  for (size_t i = 0; i < a.scalars.size(); ++i) {
    // For a reference value of 100 and a relative tolerance of 1e-6 the limit is 1e-4. For values
    // below 1 it stays at 1e-6, so results near zero do not demand an ever smaller error. A
    // tolerance of 0 gives a limit of 0, which means equality.
    const double limit = t.relative * std::max(1.0, std::fabs(a.scalars[i]));
    // Written as a negated "less or equal" because a comparison with a not-a-number is false: if
    // only one side is one, the difference is reported. Two of them count as agreement.
    if (!(std::fabs(a.scalars[i] - b.scalars[i]) <= limit) &&
        !(std::isnan(a.scalars[i]) && std::isnan(b.scalars[i]))) {
      return "scalar " + std::to_string(i) + ": " + std::to_string(a.scalars[i]) + " vs " +
             std::to_string(b.scalars[i]);
    }
  }
  for (size_t p = 0; p < a.planes.size(); ++p) {
    const Plane& x = a.planes[p];
    const Plane& y = b.planes[p];
    // Compares padding as well as samples. Both runs started from the same bytes, so an operation
    // that wrote past the end of a row leaves a difference here even when its samples are right.
    if (x.bytes == y.bytes) {
      continue;
    }
    // Without a sample tolerance, any differing byte is a failure, and the message names the first
    // one. Dividing that byte by the stride gives the row.
    if (t.sample == 0.0 || x.bytes.size() != y.bytes.size()) {
      const auto at = std::mismatch(x.bytes.begin(), x.bytes.end(), y.bytes.begin());
      return "plane " + std::to_string(p) + " differs at byte " +
             std::to_string(at.first - x.bytes.begin());
    }
    // Covers the whole buffer, so the sample number in the message counts padding: with 5 samples
    // and 3 of padding per row, sample 9 is x = 1 in row 1.
    const size_t n = x.bytes.size() / SampleSize(x.kind);
    for (size_t i = 0; i < n; ++i) {
      const double d = std::fabs(SampleAt(x, i) - SampleAt(y, i));
      if (d > t.sample) {
        return "plane " + std::to_string(p) + " sample " + std::to_string(i) + ": " +
               std::to_string(SampleAt(x, i)) + " vs " + std::to_string(SampleAt(y, i));
      }
    }
  }
  return std::string();
}

// Padding of 0 to 8 samples, so rows start at varying alignments and some planes have no gap at
// all. It takes a number from the generator that the tape does not record, which is one reason why
// MakePlane must keep the generator in step.
int32_t Pad(std::mt19937& rng)
{
  return static_cast<int32_t>(rng() % 9);
}

// --- the operations, family by family -------------------------------------------------------

template <class T>
Run Window(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&))
{
  // The pattern shared by the runs below: a member function pointer is captured, the planes are
  // made from the shape's seed, the operation is called on whichever kind is passed in, and copies
  // of the results are returned. Nothing may depend on the kind, or the replay would not match.
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    // The destination starts out random too, so samples that an operation leaves alone, at the
    // borders for instance, are compared as untouched bytes.
    Plane dst = Random<T>(rng, s.w, s.h, Pad(rng));
    const int32_t n = 1 + s.variant; // 1 .. 5
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), dst.As<T>(), s.w, s.h, n, src.stride, dst.stride);
    o.planes = {dst};
    return o;
  };
}

// One run for four sample types. Each variant takes one row of setups, which pairs a kernel with a
// divisor and an anchor.
template <class T, class K>
Run Convolution(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&,
                                        const int32_t*, const int32_t&, const int32_t&,
                                        const int32_t&, const int32_t&, const int32_t&,
                                        const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane dst = Random<T>(rng, s.w, s.h, Pad(rng));
    // Gaussian-like 5 x 5, a random 3 x 3 with negative taps, a 2 x 1 with a corner anchor.
    static const int32_t gauss[25] = {1,  4, 6, 4,  1,  4,  16, 24, 16, 4, 6, 24, 36,
                                      24, 6, 4, 16, 24, 16, 4,  1,  4,  6, 4, 1};
    int32_t random3[9];
    // Taps from -9 to 9. They are drawn for every variant, after the planes, so both kinds get the
    // same kernel only because the replay has moved the generator on by the right amount.
    for (int32_t& k : random3) {
      k = static_cast<int32_t>(rng() % 19) - 9;
    }
    static const int32_t pair[2] = {1, 2};
    struct Setup
    {
      const int32_t* k;
      int32_t kw, kh, divisor, ax, ay;
    };
    // The 5 x 5 taps add up to 256 and are divided by 256, so a flat area keeps its value. The 2 x
    // 1 pair adds up to 3 with a divisor of 1, so bright samples leave the range of the type and
    // test the clamping. The random kernel runs once with divisor 7 and once with divisor 1 and an
    // anchor at the window's edge.
    const Setup setups[4] = {{gauss, 5, 5, 256, -1, -1},
                             {random3, 3, 3, 7, -1, -1},
                             {pair, 2, 1, 1, 0, 0},
                             {random3, 3, 3, 1, 2, 0}};
    const Setup& u = setups[s.variant];
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), dst.As<T>(), s.w, s.h, u.k, u.kw, u.kh, u.divisor, u.ax, u.ay,
                   src.stride, dst.stride);
    o.planes = {dst};
    return o;
  };
}

Run Convolution32f()
{
  return [](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<float>(rng, s.w, s.h, Pad(rng));
    Plane dst = Random<float>(rng, s.w, s.h, Pad(rng));
    float k[9];
    for (float& v : k) {
      // Taps of about -3 to 3 that are mostly not exact in binary, so a different order of
      // summation could show in the last bit. This operation is compared exactly.
      v = static_cast<float>(static_cast<int32_t>(rng() % 2001) - 1000) / 333.0f;
    }
    // Variant 0 is a 3 x 3 window, variant 1 a 2 x 1 window anchored at its second tap, which uses
    // only the first two of the nine taps.
    const int32_t kw = s.variant == 0 ? 3 : 2;
    const int32_t kh = s.variant == 0 ? 3 : 1;
    const int32_t ax = s.variant == 0 ? -1 : 1;
    const int32_t ay = 0;
    Outcome o;
    o.ok = t.Convolve32f(src.As<float>(), dst.As<float>(), s.w, s.h, k, kw, kh, ax, ay, src.stride,
                         dst.stride);
    o.planes = {dst};
    return o;
  };
}

// Colour conversions of three planes; variant 1 converts in place.
Run Colour(bool (BufferTools::*op)(const uint8_t* const*, uint8_t* const*, const int32_t&,
                                   const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    // The three planes of a side share one padding because the operation takes a single stride per
    // side.
    const int32_t pad = Pad(rng);
    Plane a = Random<uint8_t>(rng, s.w, s.h, pad);
    Plane b = Random<uint8_t>(rng, s.w, s.h, pad);
    Plane c = Random<uint8_t>(rng, s.w, s.h, pad);
    // One sample more of padding than the sources, so the two strides always differ and a kernel
    // that mixed them up would land in the wrong place.
    Plane x = Random<uint8_t>(rng, s.w, s.h, pad + 1);
    Plane y = Random<uint8_t>(rng, s.w, s.h, pad + 1);
    Plane z = Random<uint8_t>(rng, s.w, s.h, pad + 1);
    const uint8_t* src[3] = {a.As<uint8_t>(), b.As<uint8_t>(), c.As<uint8_t>()};
    Outcome o;
    // The second set of planes is drawn even when it is not used, which keeps the sequence of
    // requests the same for each variant. In place, the source stride is passed for both sides.
    if (s.variant == 1) {
      uint8_t* dst[3] = {a.As<uint8_t>(), b.As<uint8_t>(), c.As<uint8_t>()};
      o.ok = (t.*op)(src, dst, s.w, s.h, a.stride, a.stride);
      o.planes = {a, b, c};
    } else {
      uint8_t* dst[3] = {x.As<uint8_t>(), y.As<uint8_t>(), z.As<uint8_t>()};
      o.ok = (t.*op)(src, dst, s.w, s.h, a.stride, x.stride);
      o.planes = {x, y, z};
    }
    return o;
  };
}

Run Grey()
{
  return [](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    const int32_t pad = Pad(rng);
    Plane a = Random<uint8_t>(rng, s.w, s.h, pad);
    Plane b = Random<uint8_t>(rng, s.w, s.h, pad);
    Plane c = Random<uint8_t>(rng, s.w, s.h, pad);
    // The destination has a padding of its own, unlike the three sources, which must share a
    // stride.
    Plane d = Random<uint8_t>(rng, s.w, s.h, Pad(rng));
    const uint8_t* src[3] = {a.As<uint8_t>(), b.As<uint8_t>(), c.As<uint8_t>()};
    Outcome o;
    o.ok = t.RgbToGrey(src, d.As<uint8_t>(), s.w, s.h, a.stride, d.stride);
    o.planes = {d};
    return o;
  };
}

// Runs in place only: the same three planes are source and destination, so a kernel has to read
// all three samples of a pixel before it writes any of them.
template <class T>
Run Twist(bool (BufferTools::*op)(const T* const*, T* const*, const int32_t*, int32_t,
                                  const int32_t&, const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    const int32_t pad = Pad(rng);
    Plane a = Random<T>(rng, s.w, s.h, pad);
    Plane b = Random<T>(rng, s.w, s.h, pad);
    Plane c = Random<T>(rng, s.w, s.h, pad);
    int32_t m[9];
    for (int32_t& v : m) {
      // Coefficients from -128 to 383, so sums can fall below zero as well as exceed the sample
      // range.
      v = static_cast<int32_t>(rng() % 512) - 128;
    }
    const T* src[3] = {a.As<T>(), b.As<T>(), c.As<T>()};
    T* dst[3] = {a.As<T>(), b.As<T>(), c.As<T>()};
    Outcome o;
    o.ok = (t.*op)(src, dst, m, 8, s.w, s.h, a.stride, a.stride);
    o.planes = {a, b, c};
    return o;
  };
}

template <class T>
Run Count(int32_t (BufferTools::*op)(const T*, const int32_t&, const int32_t&, const int32_t&,
                                     const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    const int32_t top = sizeof(T) == 1 ? 255 : 65535;
    // The bounds go beyond the type on purpose. For 8 bits the three ranges are -5 to 127, 40 to
    // 264 and 250 to 70000. Every lower bound stays within the range of the samples; the case
    // above it is covered by LibraryCountRejectsBoundsAboveTheSampleRange.
    const int32_t lows[3] = {-5, 40, 250};
    const int32_t highs[3] = {top / 2, top + 9, 70000};
    Outcome o;
    const int32_t n = (t.*op)(src.As<T>(), s.w, s.h, lows[s.variant], highs[s.variant], src.stride);
    // The operation returns a count and no flag, so a failure value such as -1 would be compared
    // as a scalar.
    o.ok = true;
    o.scalars = {double(n)};
    return o;
  };
}

// One fixed range, 10 to 200, for both sample sizes. The float result is compared exactly, for the
// library-backed kind too.
template <class T>
Run Percent(float (BufferTools::*op)(const T*, const int32_t&, const int32_t&, const int32_t&,
                                     const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Outcome o;
    o.ok = true;
    o.scalars = {double((t.*op)(src.As<T>(), s.w, s.h, 10, 200, src.stride))};
    return o;
  };
}

template <class T>
Run MeanOf(float (BufferTools::*op)(const T*, const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Outcome o;
    o.ok = true;
    o.scalars = {double((t.*op)(src.As<T>(), s.w, s.h, src.stride))};
    return o;
  };
}

template <class T>
Run MeanStdDevOf(bool (BufferTools::*op)(const T*, const int32_t&, const int32_t&, float&, float&,
                                         const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    // Starting values that neither a mean of unsigned samples nor a deviation can take. If an
    // operation fails without writing, both kinds still show the same defined numbers.
    float m = -1.0f;
    float d = -1.0f;
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), s.w, s.h, m, d, src.stride);
    o.scalars = {m, d};
    return o;
  };
}

// The smallest or the largest sample, depending on the operation passed in. The result starts at
// zero, so it is defined even if the operation returns false without writing it.
template <class T>
Run Extreme(bool (BufferTools::*op)(const T*, const int32_t&, const int32_t&, T&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    T v{};
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), s.w, s.h, v, src.stride);
    o.scalars = {double(v)};
    return o;
  };
}

template <class T>
Run BothExtremes(bool (BufferTools::*op)(const T*, const int32_t&, const int32_t&, T&, T&,
                                         const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    T lo{};
    T hi{};
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), s.w, s.h, lo, hi, src.stride);
    o.scalars = {double(lo), double(hi)};
    return o;
  };
}

template <class T>
Run Histogram(bool (BufferTools::*op)(const T*, const int32_t&, const int32_t&, const int32_t&,
                                      int32_t*, int32_t))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    const int32_t full = sizeof(T) == 1 ? 256 : 65536;
    const int32_t bins = s.variant == 0 ? full : 16;
    // The table always has room for every possible sample value, even when only 16 bins are
    // requested, and it starts at zero because the range 0 to 1 has a single integer. Entries
    // beyond the sixteenth are compared too, so a write past the requested bins shows.
    Plane hist = MakePlane<int32_t>(rng, full, 1, 0, 0.0, 1.0);
    // Changes only this copy; the tape keeps the kind it recorded, so the request still matches on
    // replay.
    hist.kind = Kind::U8; // compared as bytes
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), s.w, s.h, src.stride, hist.As<int32_t>(), bins);
    o.planes = {hist};
    return o;
  };
}

// Blends: variant 1 writes over the first plane operand.
template <class T>
Run BlendPlanesRun(bool (BufferTools::*op)(const T*, const T*, const uint8_t*, T*, const int32_t&,
                                           const int32_t&, const int32_t&, const int32_t&,
                                           const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane a = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane b = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane k = Random<uint8_t>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // A reference, so the pointer and the stride passed below come from the same plane. In variant
    // 1 the output is also the first operand, which breaks a kernel that reads a sample again
    // after writing it.
    Plane& out = s.variant == 1 ? a : d;
    Outcome o;
    o.ok = (t.*op)(a.As<T>(), b.As<T>(), k.As<uint8_t>(), out.As<T>(), s.w, s.h, a.stride, b.stride,
                   k.stride, out.stride);
    o.planes = {out};
    return o;
  };
}

template <class T>
Run BlendConstWeightRun(bool (BufferTools::*op)(const T*, const T*, const uint8_t&, T*,
                                                const int32_t&, const int32_t&, const int32_t&,
                                                const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane a = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane b = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // Variant 2 forces a weight of 0, an end of the range that a random byte would seldom hit. The
    // number is drawn last, so leaving it out there shifts nothing else.
    const uint8_t weight = static_cast<uint8_t>(s.variant == 2 ? 0 : rng());
    // Variant 1 writes over the second operand here, while BlendPlanesRun writes over the first.
    Plane& out = s.variant == 1 ? b : d;
    Outcome o;
    o.ok = (t.*op)(a.As<T>(), b.As<T>(), weight, out.As<T>(), s.w, s.h, a.stride, b.stride,
                   out.stride);
    o.planes = {out};
    return o;
  };
}

template <class T>
Run BlendPlaneOverConstRun(bool (BufferTools::*op)(const T*, const T&, const uint8_t*, T*,
                                                   const int32_t&, const int32_t&, const int32_t&,
                                                   const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane a = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane k = Random<uint8_t>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    const T b = static_cast<T>(rng());
    Outcome o;
    // Variant 1 passes no weight plane at all, but still its stride. The plane is drawn
    // regardless, so the sequence of requests does not depend on the variant.
    o.ok = (t.*op)(a.As<T>(), b, s.variant == 1 ? nullptr : k.As<uint8_t>(), d.As<T>(), s.w, s.h,
                   a.stride, k.stride, d.stride);
    o.planes = {d};
    return o;
  };
}

template <class T>
Run BlendConstOverPlaneRun(bool (BufferTools::*op)(const T&, const T*, const uint8_t*, T*,
                                                   const int32_t&, const int32_t&, const int32_t&,
                                                   const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane b = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane k = Random<uint8_t>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    const T a = static_cast<T>(rng());
    // Variant 1 writes the blend over its only plane operand; the constant operand is passed
    // separately.
    Plane& out = s.variant == 1 ? b : d;
    Outcome o;
    o.ok = (t.*op)(a, b.As<T>(), k.As<uint8_t>(), out.As<T>(), s.w, s.h, b.stride, k.stride,
                   out.stride);
    o.planes = {out};
    return o;
  };
}

template <class T>
Run SetRun(bool (BufferTools::*op)(T*, const int32_t&, const int32_t&, const T&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // The low bits of a 32-bit number, so every value of T can occur.
    const T v = static_cast<T>(rng());
    Outcome o;
    o.ok = (t.*op)(d.As<T>(), s.w, s.h, v, d.stride);
    o.planes = {d};
    return o;
  };
}

template <class T>
Run CopyRun(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                    const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    Outcome o;
    // Variant 1 copies a plane onto itself. Both planes are returned, which shows that the source
    // is unchanged and that the unused destination was not touched.
    o.ok = (t.*op)(src.As<T>(), s.variant == 1 ? src.As<T>() : d.As<T>(), s.w, s.h, src.stride,
                   s.variant == 1 ? src.stride : d.stride);
    o.planes = {src, d};
    return o;
  };
}

struct Margins
{
  int32_t l, r, t, b;
};

// Five cases: even margins, margins on some sides only, negative ones mixed with positive ones,
// and margins larger than the plane. A left margin of 50 exceeds each width from 1 to 40 but fits
// inside the wide plane, and a top margin of 9 reaches or passes every height used. The variant
// must be 0 to 4.
Margins MarginsFor(int32_t variant)
{
  static const Margins kMargins[5] = {
      {1, 1, 1, 1}, {2, 0, 0, 3}, {-1, 3, 2, -4}, {50, 0, 1, 1}, {0, 2, 9, 0}};
  return kMargins[variant];
}

template <class T>
Run CopyBorderRun(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&,
                                          const int32_t&, const int32_t&, const int32_t&,
                                          const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // The destination keeps its random samples wherever the operation does not write, so the exact
    // extent of the copied border is compared and not just its content.
    const Margins m = MarginsFor(s.variant);
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), d.As<T>(), s.w, s.h, m.l, m.r, m.t, m.b, src.stride, d.stride);
    o.planes = {d};
    return o;
  };
}

template <class T>
Run SetBorderRun(bool (BufferTools::*op)(T*, const int32_t&, const int32_t&, const int32_t&,
                                         const int32_t&, const int32_t&, const int32_t&, const T&,
                                         const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    const Margins m = MarginsFor(s.variant);
    const T v = static_cast<T>(rng());
    Outcome o;
    o.ok = (t.*op)(d.As<T>(), s.w, s.h, m.l, m.r, m.t, m.b, v, d.stride);
    o.planes = {d};
    return o;
  };
}

template <class T>
Run MirrorBorderRun(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&,
                                            const int32_t&, const int32_t&, const int32_t&,
                                            const int32_t&, const uint8_t&, const int32_t&,
                                            const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // Variants 0 to 3 are the pairs of mirror flag and margin (0, 1), (1, 1), (0, 2) and (1, 2).
    // The smallest planes are narrower than these margins, so both kinds also have to agree on
    // what happens there.
    const uint8_t mirror = static_cast<uint8_t>(s.variant & 1);
    const int32_t margin = 1 + s.variant / 2;
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), d.As<T>(), s.w, s.h, margin, margin, margin, margin, mirror,
                   src.stride, d.stride);
    o.planes = {d};
    return o;
  };
}

// Resampling on unit-gradient planes: up by two, down by two, odd ratios, each interpolation.
template <class T>
Run ResizeRun(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                      const int32_t&, const int32_t&, const int32_t&,
                                      const int32_t&, const T&, const T&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Ramp<T>(rng, s.w, s.h, Pad(rng));
    // Nine variants are split into three interpolations and three ratios: variant 7 is
    // interpolation 1 with ratio 2, which takes a 40 x 7 plane to 43 x 11. Halving is held at 1,
    // so a plane of width or height 1 still gives a valid size.
    const int32_t interpolation = s.variant % 3;
    const int32_t ratio = s.variant / 3; // 0 up x2, 1 down x2, 2 odd
    const int32_t dw = ratio == 0 ? 2 * s.w : (ratio == 1 ? std::max(1, s.w / 2) : s.w + 3);
    const int32_t dh = ratio == 0 ? 2 * s.h : (ratio == 1 ? std::max(1, s.h / 2) : s.h * 3 / 2 + 1);
    Plane d = Random<T>(rng, dw, dh, Pad(rng));
    // Limits inside the span of the ramp, which starts at 20 and reaches 65 on a 40 x 7 plane, so
    // clamping takes effect at both ends.
    const T low = static_cast<T>(22);
    const T high = static_cast<T>(60);
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), d.As<T>(), s.w, s.h, dw, dh, interpolation, src.stride, d.stride,
                   low, high);
    o.planes = {d};
    return o;
  };
}

// T is the sample type and V the type of the bounds and replacement values, which is int32_t for
// the integer planes and float for the float ones.
template <class T, class V>
Run ThresholdRun(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&, V, V, V, V,
                                         const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    const double top =
        std::is_floating_point_v<T> ? 70000.0 : double(std::numeric_limits<T>::max());
    // For 8 bits this gives bounds of 51 and 178 with replacement values of 12 and 229, all four
    // distinct, so a mix-up of the two bounds or the two values shows.
    V low = static_cast<V>(top * 0.2);
    V high = static_cast<V>(top * 0.7);
    // The bounds span the whole range of an integer type, so no sample lies outside them. The
    // float operation has two variants only and never gets here.
    if (s.variant == 2) {
      low = 0;
      high = static_cast<V>(top);
    }
    const V lowValue = static_cast<V>(top * 0.05);
    const V highValue = static_cast<V>(top * 0.9);
    Outcome o;
    if (s.variant == 1) {
      o.ok = (t.*op)(src.As<T>(), src.As<T>(), s.w, s.h, low, high, lowValue, highValue, src.stride,
                     src.stride);
      o.planes = {src};
    } else {
      o.ok = (t.*op)(src.As<T>(), d.As<T>(), s.w, s.h, low, high, lowValue, highValue, src.stride,
                     d.stride);
      o.planes = {d};
    }
    return o;
  };
}

template <class T, class V>
Run ThresholdInPlaceRun(bool (BufferTools::*op)(T*, const int32_t&, const int32_t&, V, V, V, V,
                                                const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    const double top =
        std::is_floating_point_v<T> ? 70000.0 : double(std::numeric_limits<T>::max());
    // Variant 1 again spans the whole integer range, from 0 to the largest sample.
    const V low = s.variant == 1 ? V(0) : static_cast<V>(top * 0.3);
    const V high = s.variant == 1 ? static_cast<V>(top) : static_cast<V>(top * 0.6);
    Outcome o;
    o.ok = (t.*op)(d.As<T>(), s.w, s.h, low, high, static_cast<V>(top * 0.1),
                   static_cast<V>(top * 0.8), d.stride);
    o.planes = {d};
    return o;
  };
}

// The number picks one of the four transforms. The blocks are 8 x 8 whatever the shape says, so
// the shapes serve only to supply different seeds.
Run DctRun(int32_t which)
{
  return [which](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    // Coefficients are 0 to 255, except for the 16-bit inverse, whose input runs from -200 to 255.
    // All four planes are made in each case, so the requests to the tape are the same for the four
    // transforms.
    Plane block = MakePlane<int16_t>(rng, 8, 8, 0, which == 2 ? -200.0 : 0.0, 256.0);
    Plane bytes = Random<uint8_t>(rng, 8, 8, Pad(rng));
    Plane out = Random<int16_t>(rng, 8, 8, 0);
    Plane outBytes = Random<uint8_t>(rng, 8, 8, Pad(rng));
    Outcome o;
    switch (which) {
    case 0:
      o.ok = t.Dct8x8Fwd16s(block.As<int16_t>(), out.As<int16_t>());
      o.planes = {out};
      break;
    case 1:
      o.ok = t.Dct8x8Fwd8u(bytes.As<uint8_t>(), out.As<int16_t>(), bytes.stride);
      o.planes = {out};
      break;
    case 2:
      o.ok = t.Dct8x8Inv16s(block.As<int16_t>(), out.As<int16_t>());
      o.planes = {out};
      break;
    default:
      o.ok = t.Dct8x8Inv8u(block.As<int16_t>(), outBytes.As<uint8_t>(), outBytes.stride);
      o.planes = {outBytes};
      break;
    }
    return o;
  };
}

template <class S, class D>
Run ConvertRun(bool (BufferTools::*op)(const S*, D*, const int32_t&, const int32_t&, const int32_t&,
                                       const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<S>(rng, s.w, s.h, Pad(rng));
    // These samples are set after the plane has come from MakePlane, so the tape holds the plane
    // without them and both runs put them in again. The width checks keep narrow planes from
    // having them written into the padding or past the end.
    if constexpr (std::is_floating_point_v<S>) {
      // Halves, negatives, values beyond every range and a not-a-number.
      src.At<S>(0, 0) = static_cast<S>(2.5);
      if (s.w > 1) {
        src.At<S>(1, 0) = std::numeric_limits<S>::quiet_NaN();
      }
      if (s.w > 2) {
        src.At<S>(2, 0) = static_cast<S>(-40000.5);
      }
    }
    Plane d = Random<D>(rng, s.w, s.h, Pad(rng));
    Outcome o;
    o.ok = (t.*op)(src.As<S>(), d.As<D>(), s.w, s.h, src.stride, d.stride);
    o.planes = {d};
    return o;
  };
}

// Two source planes into one; variant 1 writes over a, 2 over b, 3 passes the same plane twice.
template <class T>
Run PairRun(bool (BufferTools::*op)(const T*, const T*, T*, const int32_t&, const int32_t&,
                                    const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane a = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane b = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // The stride is taken through the same pointer as the data, so an aliased output cannot be
    // combined with the stride of another plane.
    Plane* out = s.variant == 1 ? &a : (s.variant == 2 ? &b : &d);
    Plane* second = s.variant == 3 ? &a : &b;
    Outcome o;
    o.ok = (t.*op)(a.As<T>(), second->As<T>(), out->As<T>(), s.w, s.h, a.stride, second->stride,
                   out->stride);
    // All three planes are returned, so the comparison also shows whether an input that is not the
    // output was modified.
    o.planes = {a, b, d};
    return o;
  };
}

template <class T>
Run SplitRun(bool (BufferTools::*op)(const T*, const T*, T*, T*, const int32_t&, const int32_t&,
                                     const int32_t&, const int32_t&, const int32_t&,
                                     const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane a = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane b = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane n = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane x = Random<T>(rng, s.w, s.h, Pad(rng));
    Outcome o;
    // Both outputs replace their inputs, so a kernel has to hold both samples of a pair before it
    // stores either result.
    if (s.variant == 1) { // minimum over a, maximum over b
      o.ok = (t.*op)(a.As<T>(), b.As<T>(), a.As<T>(), b.As<T>(), s.w, s.h, a.stride, b.stride,
                     a.stride, b.stride);
    } else {
      o.ok = (t.*op)(a.As<T>(), b.As<T>(), n.As<T>(), x.As<T>(), s.w, s.h, a.stride, b.stride,
                     n.stride, x.stride);
    }
    o.planes = {a, b, n, x};
    return o;
  };
}

// Turns or axes 0 to 3 into another plane, then 4 to 7 in place.
template <class T>
Run GeometryRun(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&,
                                        const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    // A quarter turn swaps width and height: a 40 x 7 plane needs 7 columns and 40 rows. A square
    // with the longer side as its edge takes every turn and mirror, and the part outside the
    // result is compared as untouched bytes.
    const int32_t side = std::max(s.w, s.h);
    Plane d = Random<T>(rng, side, side, Pad(rng));
    const int32_t code = s.variant % 4;
    Outcome o;
    // In place the plane keeps its original stride and shape, also when it is not square, so the
    // two kinds have to agree on the return value and on the content for such planes as well.
    if (s.variant >= 4) {
      o.ok = (t.*op)(src.As<T>(), src.As<T>(), s.w, s.h, code, src.stride, src.stride);
    } else {
      o.ok = (t.*op)(src.As<T>(), d.As<T>(), s.w, s.h, code, src.stride, d.stride);
    }
    o.planes = {src, d};
    return o;
  };
}

template <class T, class C>
Run ConstRun(bool (BufferTools::*op)(const T*, T*, const C&, const int32_t&, const int32_t&,
                                     const int32_t&, const int32_t&),
             std::vector<C> constants)
{
  return [op, constants](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // The list is passed through twice, first into another plane and then in place. With the five
    // constants of AddConst8u, variant 2 uses -20 into another plane and variant 7 uses -20 in
    // place. The number of variants in the table is therefore twice the length of the list.
    const C c = constants[static_cast<size_t>(s.variant) % constants.size()];
    const bool inPlace = static_cast<size_t>(s.variant) >= constants.size();
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), inPlace ? src.As<T>() : d.As<T>(), c, s.w, s.h, src.stride,
                   inPlace ? src.stride : d.stride);
    o.planes = {src, d};
    return o;
  };
}

template <class T>
Run OffsetRun(bool (BufferTools::*op)(const T*, const T*, T*, const int32_t&, const int32_t&,
                                      const int32_t&, const int32_t&, const int32_t&,
                                      const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane a = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane b = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // Nothing, a middle value for 8 bits, and one beyond the 16-bit range that pushes every sum to
    // the same side.
    const int32_t offsets[3] = {0, 128, -70000};
    Outcome o;
    o.ok = (t.*op)(a.As<T>(), b.As<T>(), d.As<T>(), offsets[s.variant], s.w, s.h, a.stride,
                   b.stride, d.stride);
    o.planes = {d};
    return o;
  };
}

template <class T>
Run MulConstRun(bool (BufferTools::*op)(const T*, T*, int32_t, int32_t, const int32_t&,
                                        const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // Multiplier and shift go together by index. Read as value over a power of two, the pairs
    // stand for 1/2, 1, 3/2 and 65535/65536. Variants 4 to 7 repeat them in place.
    const int32_t values[4] = {128, 4, 3, 65535};
    const int32_t shifts[4] = {8, 2, 1, 16};
    const bool inPlace = s.variant >= 4;
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), inPlace ? src.As<T>() : d.As<T>(), values[s.variant % 4],
                   shifts[s.variant % 4], s.w, s.h, src.stride, inPlace ? src.stride : d.stride);
    o.planes = {src, d};
    return o;
  };
}

template <class T>
Run MulRun(bool (BufferTools::*op)(const T*, const T*, T*, int32_t, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane a = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane b = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    // The variant chooses both the shift and the output: 0 with a separate plane, 8 over the first
    // operand, and 3 or 16, depending on the sample size, over the second. An unshifted product of
    // random samples is mostly far out of range.
    const int32_t shifts[3] = {0, 8, sizeof(T) == 1 ? 3 : 16};
    Plane* out = s.variant == 1 ? &a : (s.variant == 2 ? &b : &d);
    Outcome o;
    o.ok = (t.*op)(a.As<T>(), b.As<T>(), out->As<T>(), shifts[s.variant], s.w, s.h, a.stride,
                   b.stride, out->stride);
    o.planes = {a, b, d};
    return o;
  };
}

template <class T>
Run LutRun(bool (BufferTools::*op)(const T*, T*, const T*, int32_t, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, const Shape& s) {
    std::mt19937 rng(s.seed);
    Plane src = Random<T>(rng, s.w, s.h, Pad(rng));
    Plane d = Random<T>(rng, s.w, s.h, Pad(rng));
    const int32_t full = sizeof(T) == 1 ? 256 : 65536;
    const int32_t entries[3] = {full, sizeof(T) == 1 ? 200 : 4096, full};
    // Memory for a full table is there even when fewer entries are announced (200 or 4096), so
    // samples at or above that number occur and both kinds must treat them alike.
    Plane table = Random<T>(rng, full, 1, 0);
    const bool inPlace = s.variant == 2;
    Outcome o;
    o.ok = (t.*op)(src.As<T>(), inPlace ? src.As<T>() : d.As<T>(), table.As<T>(),
                   entries[s.variant], s.w, s.h, src.stride, inPlace ? src.stride : d.stride);
    o.planes = {src, d};
    return o;
  };
}

// --- the table ------------------------------------------------------------------------------

const Tolerance kExact{};
// The tolerances below apply only when CompareAll is asked to use them; their texts end up in the
// failure message.
const Tolerance kMean{0.0, 1e-6, "mean of doubles rounded to float once"};
const Tolerance kStdDev{0.0, 1e-5, "sums of squares in another order"};
const Tolerance kScaled{1.0, 0.0, "scaled products round halves to even instead of down"};
const Tolerance kLuma{1.0, 0.0, "JPEG luminance weights sum to one, the portable ones to 255/256"};
// The portable resampling places samples edge to edge (cubic: with its own shortened step), the
// library at pixel centres; on a plane rising by one per sample along each axis the positions
// differ by up to 2.5 samples at the far edge.
const Tolerance kResample{6.0, 0.0, "pixel-centre instead of edge-to-edge geometry, unit gradient"};

#define OP(name) #name, &BufferTools::name

// Each row gives the name, the number of variants, the run, the tolerance for the library-backed
// kind and, where wanted, the flag for fewer shapes. A new operation needs a row here and, in
// TableCoversEveryKernelOperation, a new expected count.
std::vector<Operation> Operations()
{
  using B = BufferTools;
  std::vector<Operation> ops = {
      {"FilterBox8u", 5, Window<uint8_t>(&B::FilterBox8u), kExact, true},
      {"FilterBox16u", 5, Window<uint16_t>(&B::FilterBox16u), kExact, true},
      {"FilterMin8u", 5, Window<uint8_t>(&B::FilterMin8u), kExact, true},
      {"FilterMin16u", 5, Window<uint16_t>(&B::FilterMin16u), kExact, true},
      {"FilterMax8u", 5, Window<uint8_t>(&B::FilterMax8u), kExact, true},
      {"FilterMax16u", 5, Window<uint16_t>(&B::FilterMax16u), kExact, true},
      {"FilterMedian8u", 5, Window<uint8_t>(&B::FilterMedian8u), kExact, true},
      {"FilterMedian16u", 5, Window<uint16_t>(&B::FilterMedian16u), kExact, true},
      {"FilterRange8u", 5, Window<uint8_t>(&B::FilterRange8u), kExact, true},
      {"FilterRange16u", 5, Window<uint16_t>(&B::FilterRange16u), kExact, true},
      {"Convolve8u", 4, Convolution<uint8_t, int32_t>(&B::Convolve8u), kExact},
      {"Convolve16u", 4, Convolution<uint16_t, int32_t>(&B::Convolve16u), kExact},
      {"Convolve8s", 4, Convolution<int8_t, int32_t>(&B::Convolve8s), kExact},
      {"Convolve16s", 4, Convolution<int16_t, int32_t>(&B::Convolve16s), kExact},
      {"Convolve32f", 2, Convolution32f(), kExact},
      {"RgbToYuv", 2, Colour(&B::RgbToYuv), kExact},
      {"YuvToRgb", 2, Colour(&B::YuvToRgb), kExact},
      {"RgbToGrey", 1, Grey(), kLuma},
      {"RgbToHls", 2, Colour(&B::RgbToHls), kExact},
      {"HlsToRgb", 2, Colour(&B::HlsToRgb), kExact},
      {"CountInRange8u", 3, Count<uint8_t>(&B::CountInRange8u), kExact},
      {"CountInRange16u", 3, Count<uint16_t>(&B::CountInRange16u), kExact},
      {"PercentInRange8u", 1, Percent<uint8_t>(&B::PercentInRange8u), kExact},
      {"PercentInRange16u", 1, Percent<uint16_t>(&B::PercentInRange16u), kExact},
      {"Mean8u", 1, MeanOf<uint8_t>(&B::Mean8u), kMean},
      {"Mean16u", 1, MeanOf<uint16_t>(&B::Mean16u), kMean},
      {"MeanStdDev8u", 1, MeanStdDevOf<uint8_t>(&B::MeanStdDev8u), kStdDev},
      {"MeanStdDev16u", 1, MeanStdDevOf<uint16_t>(&B::MeanStdDev16u), kStdDev},
      {"Min8u", 1, Extreme<uint8_t>(&B::Min8u), kExact},
      {"Min16u", 1, Extreme<uint16_t>(&B::Min16u), kExact},
      {"Min32f", 1, Extreme<float>(&B::Min32f), kExact},
      {"Max8u", 1, Extreme<uint8_t>(&B::Max8u), kExact},
      {"Max16u", 1, Extreme<uint16_t>(&B::Max16u), kExact},
      {"Max32f", 1, Extreme<float>(&B::Max32f), kExact},
      {"MinMax8u", 1, BothExtremes<uint8_t>(&B::MinMax8u), kExact},
      {"MinMax16u", 1, BothExtremes<uint16_t>(&B::MinMax16u), kExact},
      {"MinMax32f", 1, BothExtremes<float>(&B::MinMax32f), kExact},
      {"Histogram8u", 2, Histogram<uint8_t>(&B::Histogram8u), kExact},
      {"Histogram16u", 2, Histogram<uint16_t>(&B::Histogram16u), kExact, true},
      {"BlendPlanesConstWeight8u", 3, BlendConstWeightRun<uint8_t>(&B::BlendPlanesConstWeight8u),
       kExact},
      {"BlendPlaneOverConst8u", 2, BlendPlaneOverConstRun<uint8_t>(&B::BlendPlaneOverConst8u),
       kExact},
      {"BlendConstOverPlane8u", 2, BlendConstOverPlaneRun<uint8_t>(&B::BlendConstOverPlane8u),
       kExact},
      {"BlendPlanes8u", 2, BlendPlanesRun<uint8_t>(&B::BlendPlanes8u), kExact},
      {"BlendPlanesConstWeight16u", 3, BlendConstWeightRun<uint16_t>(&B::BlendPlanesConstWeight16u),
       kExact},
      {"BlendPlaneOverConst16u", 2, BlendPlaneOverConstRun<uint16_t>(&B::BlendPlaneOverConst16u),
       kExact},
      {"BlendConstOverPlane16u", 2, BlendConstOverPlaneRun<uint16_t>(&B::BlendConstOverPlane16u),
       kExact},
      {"BlendPlanes16u", 2, BlendPlanesRun<uint16_t>(&B::BlendPlanes16u), kExact},
      {"Set8u", 1, SetRun<uint8_t>(&B::Set8u), kExact},
      {"Set16u", 1, SetRun<uint16_t>(&B::Set16u), kExact},
      {"Copy8u", 2, CopyRun<uint8_t>(&B::Copy8u), kExact},
      {"Copy16u", 2, CopyRun<uint16_t>(&B::Copy16u), kExact},
      {"CopyBorder8u", 5, CopyBorderRun<uint8_t>(&B::CopyBorder8u), kExact},
      {"CopyBorder16u", 5, CopyBorderRun<uint16_t>(&B::CopyBorder16u), kExact},
      {"SetBorder8u", 5, SetBorderRun<uint8_t>(&B::SetBorder8u), kExact},
      {"SetBorder16u", 5, SetBorderRun<uint16_t>(&B::SetBorder16u), kExact},
      {"MirrorBorder8u", 4, MirrorBorderRun<uint8_t>(&B::MirrorBorder8u), kExact},
      {"MirrorBorder16u", 4, MirrorBorderRun<uint16_t>(&B::MirrorBorder16u), kExact},
      {"Resize8u", 9, ResizeRun<uint8_t>(&B::Resize8u), kResample},
      {"Resize16u", 9, ResizeRun<uint16_t>(&B::Resize16u), kResample},
      {"Threshold8u", 3, ThresholdRun<uint8_t, int32_t>(&B::Threshold8u), kExact},
      {"Threshold16u", 3, ThresholdRun<uint16_t, int32_t>(&B::Threshold16u), kExact},
      {"Threshold32f", 2, ThresholdRun<float, float>(&B::Threshold32f), kExact},
      {"ThresholdInPlace8u", 2, ThresholdInPlaceRun<uint8_t, int32_t>(&B::ThresholdInPlace8u),
       kExact},
      {"ThresholdInPlace16u", 2, ThresholdInPlaceRun<uint16_t, int32_t>(&B::ThresholdInPlace16u),
       kExact},
      {"ThresholdInPlace32f", 1, ThresholdInPlaceRun<float, float>(&B::ThresholdInPlace32f),
       kExact},
      {"Dct8x8Fwd16s", 1, DctRun(0), kExact},
      {"Dct8x8Fwd8u", 1, DctRun(1), kExact},
      {"Dct8x8Inv16s", 1, DctRun(2), kExact},
      {"Dct8x8Inv8u", 1, DctRun(3), kExact},
      {"Convert8u16u", 1, ConvertRun<uint8_t, uint16_t>(&B::Convert8u16u), kExact},
      {"Convert16u8u", 1, ConvertRun<uint16_t, uint8_t>(&B::Convert16u8u), kExact},
      {"Convert8u8s", 1, ConvertRun<uint8_t, int8_t>(&B::Convert8u8s), kExact},
      {"Convert8s8u", 1, ConvertRun<int8_t, uint8_t>(&B::Convert8s8u), kExact},
      {"Convert16u16s", 1, ConvertRun<uint16_t, int16_t>(&B::Convert16u16s), kExact},
      {"Convert16s16u", 1, ConvertRun<int16_t, uint16_t>(&B::Convert16s16u), kExact},
      {"Convert8u32f", 1, ConvertRun<uint8_t, float>(&B::Convert8u32f), kExact},
      {"Convert16u32f", 1, ConvertRun<uint16_t, float>(&B::Convert16u32f), kExact},
      {"Convert16s32f", 1, ConvertRun<int16_t, float>(&B::Convert16s32f), kExact},
      {"Convert32f8u", 1, ConvertRun<float, uint8_t>(&B::Convert32f8u), kExact},
      {"Convert32f16u", 1, ConvertRun<float, uint16_t>(&B::Convert32f16u), kExact},
      {"Convert32f16s", 1, ConvertRun<float, int16_t>(&B::Convert32f16s), kExact},
      {"Max2Buffers8u", 4, PairRun<uint8_t>(&B::Max2Buffers8u), kExact},
      {"Max2Buffers16u", 4, PairRun<uint16_t>(&B::Max2Buffers16u), kExact},
      {"Min2Buffers8u", 4, PairRun<uint8_t>(&B::Min2Buffers8u), kExact},
      {"Min2Buffers16u", 4, PairRun<uint16_t>(&B::Min2Buffers16u), kExact},
      {"MinMax2Buffers8u", 2, SplitRun<uint8_t>(&B::MinMax2Buffers8u), kExact},
      {"MinMax2Buffers16u", 2, SplitRun<uint16_t>(&B::MinMax2Buffers16u), kExact},
      {"Rotate8u", 8, GeometryRun<uint8_t>(&B::Rotate8u), kExact},
      {"Rotate16u", 8, GeometryRun<uint16_t>(&B::Rotate16u), kExact},
      {"Mirror8u", 8, GeometryRun<uint8_t>(&B::Mirror8u), kExact},
      {"Mirror16u", 8, GeometryRun<uint16_t>(&B::Mirror16u), kExact},
      {"Add8u", 4, PairRun<uint8_t>(&B::Add8u), kExact},
      {"Add16u", 4, PairRun<uint16_t>(&B::Add16u), kExact},
      {"Add32f", 4, PairRun<float>(&B::Add32f), kExact},
      {"AddConst8u", 10, ConstRun<uint8_t, int32_t>(&B::AddConst8u, {0, 20, -20, 300, -300}),
       kExact},
      {"AddConst16u", 10,
       ConstRun<uint16_t, int32_t>(&B::AddConst16u, {0, 2000, -2000, 70000, -70000}), kExact},
      {"AddConst8s", 6, ConstRun<int8_t, int32_t>(&B::AddConst8s, {0, 100, -100}), kExact},
      {"AddConst16s", 6, ConstRun<int16_t, int32_t>(&B::AddConst16s, {0, 20000, -20000}), kExact},
      {"AddOffset8u", 3, OffsetRun<uint8_t>(&B::AddOffset8u), kExact},
      {"AddOffset16u", 3, OffsetRun<uint16_t>(&B::AddOffset16u), kExact},
      {"SubOffset8u", 3, OffsetRun<uint8_t>(&B::SubOffset8u), kExact},
      {"SubOffset16u", 3, OffsetRun<uint16_t>(&B::SubOffset16u), kExact},
      {"AddConst32f", 4, ConstRun<float, float>(&B::AddConst32f, {0.0f, 1.25f}), kExact},
      {"Sub8u", 4, PairRun<uint8_t>(&B::Sub8u), kExact},
      {"Sub16u", 4, PairRun<uint16_t>(&B::Sub16u), kExact},
      {"Sub32f", 4, PairRun<float>(&B::Sub32f), kExact},
      {"AbsDiff8u", 4, PairRun<uint8_t>(&B::AbsDiff8u), kExact},
      {"AbsDiff16u", 4, PairRun<uint16_t>(&B::AbsDiff16u), kExact},
      {"MulConst8u", 8, MulConstRun<uint8_t>(&B::MulConst8u), kScaled},
      {"MulConst16u", 8, MulConstRun<uint16_t>(&B::MulConst16u), kScaled},
      {"Mul8u", 3, MulRun<uint8_t>(&B::Mul8u), kScaled},
      {"Mul16u", 3, MulRun<uint16_t>(&B::Mul16u), kScaled},
      {"Mul16s", 3, MulRun<int16_t>(&B::Mul16s), kScaled},
      {"MulConst32f", 4, ConstRun<float, float>(&B::MulConst32f, {1.0f, -0.75f}), kExact},
      {"Mul32f", 4, PairRun<float>(&B::Mul32f), kExact},
      {"XorConst8u", 4, ConstRun<uint8_t, uint8_t>(&B::XorConst8u, {0, 0x5A}), kExact},
      {"XorConst16u", 4, ConstRun<uint16_t, uint16_t>(&B::XorConst16u, {0, 0x8000}), kExact},
      {"Lut8u", 3, LutRun<uint8_t>(&B::Lut8u), kExact},
      {"Lut16u", 3, LutRun<uint16_t>(&B::Lut16u), kExact, true},
      {"ColorTwist8u", 1, Twist<uint8_t>(&B::ColorTwist8u), kExact},
      {"ColorTwist16u", 1, Twist<uint16_t>(&B::ColorTwist16u), kExact},
  };
  return ops;
}

#undef OP

// Widths 1 to 40 on a few heights, and one large plane.
std::vector<Shape> Shapes(bool smallOnly)
{
  std::vector<Shape> shapes;
  uint32_t seed = 1;
  for (int32_t w = 1; w <= 40; ++w) {
    for (int32_t h : {1, 2, 3, 7}) {
      // Widths 1 to 8 all stay, and above that only multiples of 3, up to 39. That leaves 19 of
      // the 40 widths, or 76 shapes in place of 160, before the large plane is added.
      if (smallOnly && w % 3 != 0 && w > 8) {
        continue;
      }
      // The seed advances only for shapes that are kept, so a given size has a different seed in
      // the two lists: 12 x 1 gets 37 in the short one and 45 in the full one.
      shapes.push_back({w, h, seed++, 0});
    }
  }
  shapes.push_back({smallOnly ? 203 : 1037, 9, seed++, 0});
  return shapes;
}

// Holds one object of each kind, with the portable one as the reference. Since the library state
// and the processor features are global, SetUp puts them back before it builds the objects.
class Kinds : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A test may have stopped at a failed assertion with domains still switched off, so the state
    // is reset here and not only at the end of the test that changed it.
    ippTestReset();
    ResetIppBindingsForTest();
    SetProcessorFeaturesForTest(-1, -1);
    generic_ = std::make_unique<BufferToolsGeneric>(false);
    mmx_ = std::make_unique<BufferToolsMMX>(false);
    ipp_ = std::make_unique<BufferToolsIPP>(false);
    ASSERT_TRUE(ipp_->IsAvailable());
  }
  void TearDown() override { SetProcessorFeaturesForTest(-1, -1); }

  // Runs every operation on every shape and variant on the reference and on `other`.
  void CompareAll(BufferTools& other, bool useIppTolerance, const char* label)
  {
    // Each combination of operation, shape and variant is a comparison of its own with a new tape,
    // so a failure in one does not affect the input of the next.
    for (const Operation& op : Operations()) {
      int32_t failures = 0;
      for (Shape shape : Shapes(op.smallOnly)) {
        // After three failures, the rest of an operation's variants and shapes are skipped, so one
        // broken kernel does not flood the log. The counter starts again with the next operation.
        for (int32_t v = 0; v < op.variants && failures < 3; ++v) {
          shape.variant = v;
          TapeScope inputs;
          // The order matters: the reference records first, the tape is rewound, and then the
          // other kind runs on the same planes. Each outcome holds copies, so the comparison does
          // not depend on the tape.
          const Outcome want = op.run(*generic_, shape);
          inputs.Replay();
          const Outcome got = op.run(other, shape);
          // Catches a compared run that asked for fewer planes than the reference; MakePlane
          // itself reports a request that does not match.
          EXPECT_TRUE(inputs.Consumed()) << label << " " << op.name;
          const std::string diff = Difference(want, got, useIppTolerance ? op.ipp : kExact);
          if (!diff.empty()) {
            ++failures;
            ADD_FAILURE() << label << " " << op.name << " " << shape.w << "x" << shape.h
                          << " variant " << v << ": " << diff << " (" << op.ipp.why << ")";
          }
        }
      }
    }
  }

  std::unique_ptr<BufferTools> generic_;
  std::unique_ptr<BufferTools> mmx_;
  std::unique_ptr<BufferTools> ipp_;
};

TEST_F(Kinds, TableCoversEveryKernelOperation)
{
  std::set<std::string> listed;
  for (const Operation& op : Operations()) {
    // The set would swallow a duplicate silently, so the result of the insertion is checked.
    EXPECT_TRUE(listed.insert(op.name).second) << op.name << " listed twice";
  }
  std::set<std::string> declared;
// The list macro calls this once per operation and only the name is used. Comparing whole sets
// finds an operation without a row as well as a row whose name is not in the list.
#define VX_NAME(result, name, params) declared.insert(#name);
  VX_BUFFER_TOOLS_OPERATIONS(VX_NAME)
#undef VX_NAME
  EXPECT_EQ(declared.size(), 121u) << "127 operations less the destructor and five identities";
  EXPECT_EQ(listed, declared);
}

TEST_F(Kinds, PackedKindEqualsPortableWithSseExtension)
{
  // The first flag stands for MMX and the second for the SSE integer extension. TearDown sets both
  // back to -1.
  SetProcessorFeaturesForTest(1, 1);
  CompareAll(*mmx_, false, "MMX+SSE");
}

TEST_F(Kinds, PackedKindEqualsPortableWithOffsetCompares)
{
  // MMX without the extension, so the packed kind has to manage without those instructions and
  // still match the portable one bit for bit.
  SetProcessorFeaturesForTest(1, 0);
  CompareAll(*mmx_, false, "MMX");
}

TEST_F(Kinds, LibraryKindEqualsPortableWithinStatedTolerance)
{
  CompareAll(*ipp_, true, "IPP");
}

// Without MMX the library kind keeps the portable blends, and with domains missing it falls
// back to the portable colour conversions, statistics and differences.
// The library-backed count lowers a bound above the sample range first, so an empty range is a
// failure rather than a count of 0.
TEST_F(Kinds, LibraryCountRejectsBoundsAboveTheSampleRange)
{
  const uint8_t samples[4] = {0, 100, 255, 7};
  // Bounds of 300 to 400 lie wholly above 255 and give -1, where a plain count would be 0. Bounds
  // of -3 to 900 enclose the whole 8-bit range, so all 4 samples count. A null plane also gives
  // -1.
  EXPECT_EQ(ipp_->CountInRange8u(samples, 4, 1, 300, 400, 4), -1);
  EXPECT_EQ(ipp_->CountInRange8u(samples, 4, 1, -3, 900, 4), 4);
  EXPECT_EQ(ipp_->CountInRange8u(nullptr, 4, 1, 0, 9, 4), -1);
}

TEST_F(Kinds, LibraryKindFallsBackWhenDomainsAreMissing)
{
  SetProcessorFeaturesForTest(0, 0);
  // The domains are switched off and the bindings reset before the new object is built. The ipp_
  // object from SetUp was made with all domains in place, so it is not used here.
  for (int32_t domain : {IPP_TEST_DOMAIN_IPPJ, IPP_TEST_DOMAIN_IPPCV, IPP_TEST_DOMAIN_IPPCC}) {
    ippTestSetDomainPresent(domain, 0);
  }
  ResetIppBindingsForTest();
  BufferToolsIPP reduced(false);
  ASSERT_TRUE(reduced.IsAvailable());
  for (const Operation& op : Operations()) {
    // A search backwards from position 0 can only match at the start, so this tests for a prefix:
    // "MeanStdDev" takes in the 8- and 16-bit operations but not Mean8u.
    const bool colourOrStats = op.name == "RgbToGrey" || op.name.rfind("MeanStdDev", 0) == 0 ||
                               op.name.rfind("Blend", 0) == 0 || op.name.rfind("AbsDiff", 0) == 0;
    if (!colourOrStats) {
      continue;
    }
    for (Shape shape : Shapes(true)) {
      shape.variant = 0;
      // Compared exactly, although RgbToGrey and MeanStdDev have a tolerance in the table: once
      // the portable code is used, nothing may differ. No tape is active, so each run draws its
      // own planes, and the same seed makes them equal.
      const std::string diff = Difference(op.run(*generic_, shape), op.run(reduced, shape), kExact);
      ASSERT_TRUE(diff.empty()) << op.name << " " << shape.w << "x" << shape.h << ": " << diff;
    }
  }
  ippTestReset();
  ResetIppBindingsForTest();
}

} // namespace
