// The packed kernels of the MMX kind, with SSE2 registers. Argument checks, shortcuts and
// fall-backs are those of the portable bodies, so every result is the same.

#include <emmintrin.h>

#include <cstdint>

#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"
#include "foundations/imaging/kernels/packed/BlendBaseMMXTemplate.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"
#include "foundations/imaging/kernels/packed/Max2BuffersMMXTemplate.h"
#include "foundations/imaging/kernels/packed/Min2BuffersMMXTemplate.h"
#include "foundations/imaging/kernels/packed/MinMax2BuffersMMXTemplate.h"
#include "foundations/imaging/kernels/packed/PackedBytes.h"
#include "foundations/imaging/kernels/packed/RGB2YConversionMMXTemplate.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;
using kernels::StrideFits;
using mmx::BlendMMX16u8u;
using mmx::BlendMMX8u8u;
using mmx::Load;
using mmx::Max2BuffersMMX28u;
using mmx::Max2BuffersMMX8u;
using mmx::Min2BuffersMMX28u;
using mmx::Min2BuffersMMX8u;
using mmx::MinMax2BuffersMMX28u;
using mmx::MinMax2BuffersMMX8u;
using mmx::OffsetBytes;
using mmx::Store;
using mmx::UnsignedBytes;

// Template parameter of the window filter. Being a compile-time value, it drops the accumulator
// that a result doesn't need: Minimum tracks lo, Maximum tracks hi, and Range tracks both and
// stores their difference.
enum class Window
{
  Minimum,
  Maximum,
  Range,
};

// Writes the outputs whose n by n window lies wholly inside the frame and leaves the margins m to
// the caller. The caller must ensure w >= n, h >= n and n >= 2. B supplies the byte ordering of
// the vector part; the scalar part compares plain unsigned bytes.
template <class B, Window S>
void WindowInterior(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t n, int32_t ss,
                    int32_t ds, const FrameMargins& m)
{
  // A row has w - n + 1 window positions. With w = 20 and n = 3 that is 18: one vector step gives
  // outputs 0 to 15 and the scalar loop gives the last two.
  const int32_t outputs = w - n + 1;
  for (int32_t y = m.top; y < h - m.bottom; ++y) {
    // first is the left end of the window's top row, so output row y takes source rows y - m.top
    // up to y - m.top + n - 1. The output is shifted by m.top and m.left so that the result lands
    // inside its window and not at its corner.
    const uint8_t* first = RowAt(src, ss, y - m.top);
    uint8_t* out = RowAt(dst, ds, y) + m.left;
    int32_t x = 0;
    // The furthest byte loaded is x + 15 + n - 1, and x + 16 <= outputs makes that at most w - 1,
    // so the unaligned loads stay within the w samples of a row.
    for (; x + 16 <= outputs; x += 16) {
      // Byte lane k holds the window of output x + k. Both accumulators start from the window's
      // top-left sample, already in the ordering B compares in, so no artificial start value such
      // as 0 or 255 is needed.
      __m128i lo = B::Enter(Load(first + x));
      __m128i hi = lo;
      for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = RowAt(first, ss, r) + x;
        // Row 0 starts at column 1 because its column 0 has already seeded lo and hi.
        for (int32_t c = (r == 0 ? 1 : 0); c < n; ++c) {
          const __m128i v = B::Enter(Load(row + c));
          if constexpr (S != Window::Maximum) {
            lo = B::Min(lo, v);
          }
          if constexpr (S != Window::Minimum) {
            hi = B::Max(hi, v);
          }
        }
      }
      if constexpr (S == Window::Minimum) {
        Store(out + x, B::Leave(lo));
      } else if constexpr (S == Window::Maximum) {
        Store(out + x, B::Leave(hi));
      } else {
        // In every lane the maximum is at least the minimum, so the wrapping byte subtraction
        // can't borrow: 200 and 55 give 145.
        Store(out + x, _mm_sub_epi8(B::Leave(hi), B::Leave(lo)));
      }
    }
    // The rest of the row one output at a time, as the portable body does.
    for (; x < outputs; ++x) {
      // Plain bytes compare as unsigned here, so no Enter or Leave is needed. The window's first
      // sample is visited again by the loops, which changes nothing for a minimum or maximum.
      uint8_t lo = first[x];
      uint8_t hi = lo;
      for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = RowAt(first, ss, r) + x;
        for (int32_t c = 0; c < n; ++c) {
          lo = row[c] < lo ? row[c] : lo;
          hi = row[c] > hi ? row[c] : hi;
        }
      }
      // hi - lo is computed as int and is between 0 and 255, so the cast back to a byte loses
      // nothing.
      out[x] = S == Window::Minimum ? lo : (S == Window::Maximum ? hi : uint8_t(hi - lo));
    }
  }
}

// Checks the arguments, handles the frames without an interior, then runs the interior and finally
// the border. The interior writes no margin sample, so the border step must follow for the
// destination to be complete.
template <Window S>
bool WindowFilter(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                  int32_t n, int32_t ss, int32_t ds)
{
  // Filtering in place is refused because a window reads rows and columns around its output, and
  // the earlier outputs would already have replaced some of them.
  if (src == nullptr || dst == nullptr || src == dst) {
    return false;
  }
  if (!StrideFits<uint8_t>(w, h, ss) || !StrideFits<uint8_t>(w, h, ds)) {
    return false;
  }
  // No window fits, or the window is a single sample or less. The minimum and maximum then pass
  // the source through, and the range becomes zero, just as a one-sample window would give.
  if (w < n || h < n || n < 2) {
    if constexpr (S == Window::Range) {
      tools.Set8u(dst, w, h, 0, ds);
    } else {
      tools.Copy8u(src, dst, w, h, ss, ds);
    }
    return true;
  }
  const FrameMargins m = WindowMargins(n, n);
  // Both orderings give the same bytes; the choice depends on whether the processor has the packed
  // unsigned byte minimum and maximum. It is made once per call, outside the loops.
  if (IsSseIntegerPresent()) {
    WindowInterior<UnsignedBytes, S>(src, dst, w, h, n, ss, ds, m);
  } else {
    WindowInterior<OffsetBytes, S>(src, dst, w, h, n, ss, ds, m);
  }
  // The margins follow the same rule as a frame that is too small: zero for the range, the source
  // samples for the minimum and maximum.
  if constexpr (S == Window::Range) {
    tools.SetBorder8u(dst, w, h, m.left, m.right, m.top, m.bottom, 0, ds);
  } else {
    tools.CopyBorder8u(src, dst, w, h, m.left, m.right, m.top, m.bottom, ss, ds);
  }
  return true;
}

// The one-destination plane loop: the multiple-of-eight part of each row in one OperateRun,
// the rest through Operate.
template <class Op>
void CombinePlaneRows(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t w, int32_t h,
                      int32_t as, int32_t bs, int32_t ds)
{
  // An empty plane returns before the operation object is built, so Begin and End don't run for
  // it.
  if (w <= 0 || h <= 0) {
    return;
  }
  Op op;
  // With w = 29, blocks is 24: OperateRun takes 24 pairs, of which CombineRun does 16 in one
  // vector step and 8 singly, and the loop below does the remaining 5.
  const int32_t blocks = w - w % 8;
  // Begin and End bracket the whole plane, not a row, so anything added between them must not
  // return early without reaching End.
  op.Begin();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* ra = RowAt(a, as, y);
    const uint8_t* rb = RowAt(b, bs, y);
    uint8_t* rd = RowAt(d, ds, y);
    op.OperateRun(ra, rb, rd, blocks);
    for (int32_t x = blocks; x < w; ++x) {
      rd[x] = op.Operate(ra[x], rb[x]);
    }
  }
  op.End();
}

// The two-destination counterpart of CombinePlaneRows. The minimum and maximum planes have strides
// of their own, ns and xs, so their rows are located separately.
template <class Op>
void SplitPlaneRows(const uint8_t* a, const uint8_t* b, uint8_t* mn, uint8_t* mx, int32_t w,
                    int32_t h, int32_t as, int32_t bs, int32_t ns, int32_t xs)
{
  if (w <= 0 || h <= 0) {
    return;
  }
  Op op;
  const int32_t blocks = w - w % 8;
  op.Begin();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* ra = RowAt(a, as, y);
    const uint8_t* rb = RowAt(b, bs, y);
    uint8_t* rn = RowAt(mn, ns, y);
    uint8_t* rx = RowAt(mx, xs, y);
    op.OperateRun(ra, rb, rn, rx, blocks);
    for (int32_t x = blocks; x < w; ++x) {
      // The scalar form is called by its class name since it takes both destinations, unlike the
      // one-result Operate, which returns its value.
      MinMax2BuffersTemplate<uint8_t>::Operate(ra[x], rb[x], rn[x], rx[x]);
    }
  }
  op.End();
}

// Checks and the same-plane copy of the one-destination forms; Sse and Plain are the classes
// with and without the SSE integer extension.
template <class Sse, class Plain>
bool TwoPlanes(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t w,
               int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  if (a == nullptr || b == nullptr || d == nullptr) {
    return false;
  }
  if (!StrideFits<uint8_t>(w, h, as) || !StrideFits<uint8_t>(w, h, bs) ||
      !StrideFits<uint8_t>(w, h, ds)) {
    return false;
  }
  // The minimum or maximum of a sample with itself is that sample, so one shared source plane
  // reduces to a copy, and the copy's own result is returned.
  if (a == b) {
    return tools.Copy8u(a, d, w, h, as, ds);
  }
  if (IsSseIntegerPresent()) {
    CombinePlaneRows<Sse>(a, b, d, w, h, as, bs, ds);
  } else {
    CombinePlaneRows<Plain>(a, b, d, w, h, as, bs, ds);
  }
  return true;
}

// Runs one blender over the rows, whichever of the planes a, b and weight are present. Blender is
// the class for the sample type T; the constants travel inside p.
template <class Blender, class T>
void BlendRowsImpl(const mmx::BlendArgs<T>& p, T* dst, int32_t w, int32_t h, int32_t ds)
{
  if (w <= 0 || h <= 0) {
    return;
  }
  Blender blender;
  blender.Begin();
  for (int32_t y = 0; y < h; ++y) {
    // A missing plane must stay a null row pointer on every row, as BlendRow is told by it to use
    // the constant. Stepping a null pointer by y strides would yield a non-null address from row 1
    // on.
    const T* ra = p.a != nullptr ? RowAt(p.a, p.as, y) : nullptr;
    const T* rb = p.b != nullptr ? RowAt(p.b, p.bs, y) : nullptr;
    const uint8_t* rw = p.weight != nullptr ? RowAt(p.weight, p.ws, y) : nullptr;
    blender.BlendRow(p, ra, rb, rw, RowAt(dst, ds, y), w);
  }
  blender.End();
}

// Passes the vector loop as a callable to the rules shared with the portable bodies, so that
// argument handling is decided in one place and only the pixel loop differs. All three planes are
// set here, so the constants keep their zero defaults.
template <class T>
bool PlanesBlend(BufferTools& tools, const T* a, const T* b, const uint8_t* weight, T* dst,
                 int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ws, int32_t ds)
{
  return kernels::BlendPlanesRules(tools, a, b, weight, dst, w, h, as, bs, ws, ds, [&] {
    mmx::BlendRows(
        mmx::BlendArgs<T>{.a = a, .b = b, .weight = weight, .as = as, .bs = bs, .ws = ws}, dst, w,
        h, ds);
    return true;
  });
}

// Leaves the a plane null and puts the value in constA. The rules function isn't given a; it
// reaches the blend through the lambda's capture alone.
template <class T>
bool ConstOverPlane(BufferTools& tools, T a, const T* b, const uint8_t* weight, T* dst, int32_t w,
                    int32_t h, int32_t bs, int32_t ws, int32_t ds)
{
  return kernels::BlendConstOverPlaneRules(tools, b, weight, dst, w, h, bs, ws, ds, [&] {
    mmx::BlendRows(mmx::BlendArgs<T>{.b = b, .weight = weight, .constA = a, .bs = bs, .ws = ws},
                   dst, w, h, ds);
    return true;
  });
}

// Leaves the b plane null and puts the value in constB. Unlike the constant of ConstOverPlane, b
// also goes to the rules function, next to being captured for the blend.
template <class T>
bool PlaneOverConst(BufferTools& tools, const T* a, T b, const uint8_t* weight, T* dst, int32_t w,
                    int32_t h, int32_t as, int32_t ws, int32_t ds)
{
  return kernels::BlendPlaneOverConstRules(tools, a, b, weight, dst, w, h, as, ws, ds, [&] {
    mmx::BlendRows(mmx::BlendArgs<T>{.a = a, .weight = weight, .constB = b, .as = as, .ws = ws},
                   dst, w, h, ds);
    return true;
  });
}

// Leaves the weight plane null, so constWeight applies to every sample. There is no weight stride
// to pass, and ws stays 0.
template <class T>
bool ConstWeight(BufferTools& tools, const T* a, const T* b, uint8_t weight, T* dst, int32_t w,
                 int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  return kernels::BlendConstWeightRules(tools, a, b, weight, dst, w, h, as, bs, ds, [&] {
    mmx::BlendRows(mmx::BlendArgs<T>{.a = a, .b = b, .constWeight = weight, .as = as, .bs = bs},
                   dst, w, h, ds);
    return true;
  });
}

} // namespace

namespace velor::imaging::mmx {

bool WindowMin8u(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                 int32_t n, int32_t ss, int32_t ds)
{
  return WindowFilter<Window::Minimum>(tools, src, dst, w, h, n, ss, ds);
}

bool WindowMax8u(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                 int32_t n, int32_t ss, int32_t ds)
{
  return WindowFilter<Window::Maximum>(tools, src, dst, w, h, n, ss, ds);
}

// A window whose samples run from 10 to 50 gives 40; margins and frames smaller than the window
// give 0.
bool WindowRange8u(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                   int32_t n, int32_t ss, int32_t ds)
{
  return WindowFilter<Window::Range>(tools, src, dst, w, h, n, ss, ds);
}

// src points to three plane pointers in the order red, green, blue, and the planes share the
// stride ss. No BufferTools is needed, since there is no copy or fill to fall back on.
bool RgbToGrey(const uint8_t* const* src, uint8_t* dst, int32_t w, int32_t h, int32_t ss,
               int32_t ds)
{
  // The short-circuit order matters: src itself is tested before its three entries are read.
  if (src == nullptr || src[0] == nullptr || src[1] == nullptr || src[2] == nullptr ||
      dst == nullptr) {
    return false;
  }
  if (!StrideFits<uint8_t>(w, h, ss) || !StrideFits<uint8_t>(w, h, ds)) {
    return false;
  }
  RGB2YConversionMMX8u conversion;
  conversion.Begin();
  for (int32_t y = 0; y < h; ++y) {
    conversion.ConvertRow(RowAt(src[0], ss, y), RowAt(src[1], ss, y), RowAt(src[2], ss, y),
                          RowAt(dst, ds, y), w);
  }
  conversion.End();
  return true;
}

// Sixteen samples per step unpacked with zero; the rest of each row one at a time.
bool Convert8u16u(const uint8_t* src, uint16_t* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  if (!StrideFits<uint8_t>(w, h, ss) || !StrideFits<uint16_t>(w, h, ds)) {
    return false;
  }
  const __m128i z = _mm_setzero_si128();
  // With w = 37 the vector loop covers 32 samples and the scalar loop 5. A width of zero or less
  // gives 0, so neither loop runs.
  const int32_t blocks = w > 0 ? w - w % 16 : 0;
  // Strides are in bytes while d steps in uint16_t, hence the halving: a stride of 224 bytes
  // advances 112 samples per row.
  const ptrdiff_t dstAdvance = ds / 2; // whole 16-bit samples
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = RowAt(src, ss, y);
    uint16_t* d = dst + dstAdvance * y;
    int32_t x = 0;
    for (; x < blocks; x += 16) {
      const __m128i v = Load(s + x);
      // Interleaving with zero puts each source byte in the low half of a 16-bit lane, which
      // leaves its value unchanged. The low half of v gives outputs x to x + 7 and the high half x
      // + 8 to x + 15, so the order is kept.
      Store(d + x, _mm_unpacklo_epi8(v, z));
      Store(d + x + 8, _mm_unpackhi_epi8(v, z));
    }
    for (; x < w; ++x) {
      d[x] = s[x];
    }
  }
  return true;
}

void BlendRows(const BlendArgs<uint8_t>& args, uint8_t* dst, int32_t w, int32_t h, int32_t ds)
{
  BlendRowsImpl<BlendMMX8u8u>(args, dst, w, h, ds);
}

// Samples and constants are 16 bits wide here while the weights stay 8 bits, which is why this
// overload needs a blender class of its own.
void BlendRows(const BlendArgs<uint16_t>& args, uint16_t* dst, int32_t w, int32_t h, int32_t ds)
{
  BlendRowsImpl<BlendMMX16u8u>(args, dst, w, h, ds);
}

// Defines the four public blends for one sample type. They are overloads on T, not templates, so
// their signatures must match the declarations that BufferToolsMMX.h generates in the same way; a
// mismatch would appear only when linking.
#define VX_MMX_BLEND_BODIES(T)                                                                     \
  bool BlendPlanesConstWeight(BufferTools& tools, const T* a, const T* b, uint8_t weight, T* dst,  \
                              int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ds)            \
  {                                                                                                \
    return ConstWeight(tools, a, b, weight, dst, w, h, as, bs, ds);                                \
  }                                                                                                \
  bool BlendPlaneOverConst(BufferTools& tools, const T* a, T b, const uint8_t* weight, T* dst,     \
                           int32_t w, int32_t h, int32_t as, int32_t ws, int32_t ds)               \
  {                                                                                                \
    return PlaneOverConst(tools, a, b, weight, dst, w, h, as, ws, ds);                             \
  }                                                                                                \
  bool BlendConstOverPlane(BufferTools& tools, T a, const T* b, const uint8_t* weight, T* dst,     \
                           int32_t w, int32_t h, int32_t bs, int32_t ws, int32_t ds)               \
  {                                                                                                \
    return ConstOverPlane(tools, a, b, weight, dst, w, h, bs, ws, ds);                             \
  }                                                                                                \
  bool BlendPlanes(BufferTools& tools, const T* a, const T* b, const uint8_t* weight, T* dst,      \
                   int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ws, int32_t ds)           \
  {                                                                                                \
    return PlanesBlend(tools, a, b, weight, dst, w, h, as, bs, ws, ds);                            \
  }
VX_MMX_BLEND_BODIES(uint8_t)
VX_MMX_BLEND_BODIES(uint16_t)
#undef VX_MMX_BLEND_BODIES

bool Max2Buffers8u(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t w,
                   int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  // The order of the template arguments matters: the first class is run when the SSE integer
  // extension is reported, the second otherwise.
  return TwoPlanes<Max2BuffersMMX28u, Max2BuffersMMX8u>(tools, a, b, dst, w, h, as, bs, ds);
}

bool Min2Buffers8u(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t w,
                   int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  return TwoPlanes<Min2BuffersMMX28u, Min2BuffersMMX8u>(tools, a, b, dst, w, h, as, bs, ds);
}

// Checks the four planes and their strides before writing, so a refusal leaves both destinations
// untouched.
bool MinMax2Buffers8u(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* mn,
                      uint8_t* mx, int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ns,
                      int32_t xs)
{
  if (a == nullptr || b == nullptr || mn == nullptr || mx == nullptr) {
    return false;
  }
  if (!StrideFits<uint8_t>(w, h, as) || !StrideFits<uint8_t>(w, h, bs) ||
      !StrideFits<uint8_t>(w, h, ns) || !StrideFits<uint8_t>(w, h, xs)) {
    return false;
  }
  // With one shared source both results equal it. If the first copy fails, the second isn't
  // attempted and the maximum plane is left as it was.
  if (a == b) {
    if (!tools.Copy8u(a, mn, w, h, as, ns)) {
      return false;
    }
    return tools.Copy8u(b, mx, w, h, bs, xs);
  }
  // One pass fills both planes, so each source pair is loaded once and not twice as with separate
  // minimum and maximum calls.
  if (IsSseIntegerPresent()) {
    SplitPlaneRows<MinMax2BuffersMMX28u>(a, b, mn, mx, w, h, as, bs, ns, xs);
  } else {
    SplitPlaneRows<MinMax2BuffersMMX8u>(a, b, mn, mx, w, h, as, bs, ns, xs);
  }
  return true;
}

} // namespace velor::imaging::mmx
