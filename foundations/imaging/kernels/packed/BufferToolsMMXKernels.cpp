// The packed kernels of the MMX kind, with SSE2 registers. Argument checks, shortcuts and
// fall-backs are those of the portable bodies, so every result is the same.

#include <emmintrin.h>

#include <cstdint>

#include "foundations/imaging/kernels/generic/BlendBaseTemplate.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"
#include "foundations/imaging/kernels/generic/MinMax2BuffersTemplate.h"
#include "foundations/imaging/kernels/generic/OperationTemplate.h"
#include "foundations/imaging/kernels/generic/RGB2YConversionBaseTemplate.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;
using kernels::StrideFits;

inline __m128i Load(const void* p)
{
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline void Store(void* p, __m128i v)
{
  _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Byte minimum and maximum. Without the SSE integer extension both operands live offset by
// 0x80 (Enter/Leave) and are compared as signed bytes, which orders them as unsigned ones.
struct UnsignedBytes
{
  static __m128i Enter(__m128i v) { return v; }
  static __m128i Leave(__m128i v) { return v; }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
};

struct OffsetBytes
{
  static __m128i Enter(__m128i v)
  {
    return _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
  }
  static __m128i Leave(__m128i v) { return Enter(v); }
  static __m128i Min(__m128i a, __m128i b)
  {
    const __m128i aGreater = _mm_cmpgt_epi8(a, b);
    return _mm_or_si128(_mm_and_si128(aGreater, b), _mm_andnot_si128(aGreater, a));
  }
  static __m128i Max(__m128i a, __m128i b)
  {
    const __m128i aGreater = _mm_cmpgt_epi8(a, b);
    return _mm_or_si128(_mm_and_si128(aGreater, a), _mm_andnot_si128(aGreater, b));
  }
};

enum class Window
{
  Minimum,
  Maximum,
  Range,
};

template <class B, Window S>
void WindowInterior(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t n, int32_t ss,
                    int32_t ds, const FrameMargins& m)
{
  const int32_t outputs = w - n + 1;
  for (int32_t y = m.top; y < h - m.bottom; ++y) {
    const uint8_t* first = RowAt(src, ss, y - m.top);
    uint8_t* out = RowAt(dst, ds, y) + m.left;
    int32_t x = 0;
    for (; x + 16 <= outputs; x += 16) {
      __m128i lo = B::Enter(Load(first + x));
      __m128i hi = lo;
      for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = RowAt(first, ss, r) + x;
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
        Store(out + x, _mm_sub_epi8(B::Leave(hi), B::Leave(lo)));
      }
    }
    // The rest of the row one output at a time, as the portable body does.
    for (; x < outputs; ++x) {
      uint8_t lo = first[x];
      uint8_t hi = lo;
      for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = RowAt(first, ss, r) + x;
        for (int32_t c = 0; c < n; ++c) {
          lo = row[c] < lo ? row[c] : lo;
          hi = row[c] > hi ? row[c] : hi;
        }
      }
      out[x] = S == Window::Minimum ? lo : (S == Window::Maximum ? hi : uint8_t(hi - lo));
    }
  }
}

template <Window S>
bool WindowFilter(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                  int32_t n, int32_t ss, int32_t ds)
{
  if (src == nullptr || dst == nullptr || src == dst) {
    return false;
  }
  if (!StrideFits<uint8_t>(w, h, ss) || !StrideFits<uint8_t>(w, h, ds)) {
    return false;
  }
  if (w < n || h < n || n < 2) {
    if constexpr (S == Window::Range) {
      tools.Set8u(dst, w, h, 0, ds);
    } else {
      tools.Copy8u(src, dst, w, h, ss, ds);
    }
    return true;
  }
  const FrameMargins m = WindowMargins(n, n);
  if (IsSseIntegerPresent()) {
    WindowInterior<UnsignedBytes, S>(src, dst, w, h, n, ss, ds, m);
  } else {
    WindowInterior<OffsetBytes, S>(src, dst, w, h, n, ss, ds, m);
  }
  if constexpr (S == Window::Range) {
    tools.SetBorder8u(dst, w, h, m.left, m.right, m.top, m.bottom, 0, ds);
  } else {
    tools.CopyBorder8u(src, dst, w, h, m.left, m.right, m.top, m.bottom, ss, ds);
  }
  return true;
}

// One run of byte pairs, sixteen per step, then pair by pair; mn or mx may be null. Each block
// reads both operands before writing, so a destination may be one of the sources.
template <class B>
void CombineRun(const uint8_t* ra, const uint8_t* rb, uint8_t* rn, uint8_t* rx, int32_t count)
{
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i va = B::Enter(Load(ra + x));
    const __m128i vb = B::Enter(Load(rb + x));
    const __m128i lo = B::Leave(B::Min(va, vb));
    const __m128i hi = B::Leave(B::Max(va, vb));
    if (rn != nullptr) {
      Store(rn + x, lo);
    }
    if (rx != nullptr) {
      Store(rx + x, hi);
    }
  }
  for (; x < count; ++x) {
    const uint8_t p = ra[x];
    const uint8_t q = rb[x];
    if (rn != nullptr) {
      rn[x] = p < q ? p : q;
    }
    if (rx != nullptr) {
      rx[x] = p < q ? q : p;
    }
  }
}

// The vector forms of the two-plane templates: one OperateRun per row. The MMX28u classes use
// the packed unsigned byte minimum and maximum of the SSE integer extension, the MMX8u classes
// the 0x80 offset and a signed comparison.
template <class T>
class Max2BuffersMMXTemplate : public Max2BuffersTemplate<T>
{
};

template <class T>
class Min2BuffersMMXTemplate : public Min2BuffersTemplate<T>
{
};

template <class T>
class MinMax2BuffersMMXTemplate : public MinMax2BuffersTemplate<T>
{
};

class Max2BuffersMMX28u final : public Max2BuffersMMXTemplate<uint8_t>
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t count) override
  {
    CombineRun<UnsignedBytes>(a, b, nullptr, d, count);
  }
};

class Max2BuffersMMX8u final : public Max2BuffersMMXTemplate<uint8_t>
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t count) override
  {
    CombineRun<OffsetBytes>(a, b, nullptr, d, count);
  }
};

class Min2BuffersMMX28u final : public Min2BuffersMMXTemplate<uint8_t>
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t count) override
  {
    CombineRun<UnsignedBytes>(a, b, d, nullptr, count);
  }
};

class Min2BuffersMMX8u final : public Min2BuffersMMXTemplate<uint8_t>
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t count) override
  {
    CombineRun<OffsetBytes>(a, b, d, nullptr, count);
  }
};

class MinMax2BuffersMMX28u final : public MinMax2BuffersMMXTemplate<uint8_t>
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* mn, uint8_t* mx,
                  int32_t count) override
  {
    CombineRun<UnsignedBytes>(a, b, mn, mx, count);
  }
};

class MinMax2BuffersMMX8u final : public MinMax2BuffersMMXTemplate<uint8_t>
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* mn, uint8_t* mx,
                  int32_t count) override
  {
    CombineRun<OffsetBytes>(a, b, mn, mx, count);
  }
};

// The one-destination plane loop: the multiple-of-eight part of each row in one OperateRun,
// the rest through Operate.
template <class Op>
void CombinePlaneRows(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t w, int32_t h,
                      int32_t as, int32_t bs, int32_t ds)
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
    uint8_t* rd = RowAt(d, ds, y);
    op.OperateRun(ra, rb, rd, blocks);
    for (int32_t x = blocks; x < w; ++x) {
      rd[x] = op.Operate(ra[x], rb[x]);
    }
  }
  op.End();
}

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

// The vector form of the grey conversion. Y = (76 R + 150 G + 29 B + 128) >> 8; the largest
// sum, 65153, fits an unsigned 16-bit lane.
template <class T>
class RGB2YConversionMMXTemplate : public RGB2YConversionBaseTemplate<T>
{
};

class RGB2YConversionMMX8u final : public RGB2YConversionMMXTemplate<uint8_t>
{
public:
  void Convert8(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* y) override
  {
    const __m128i z = _mm_setzero_si128();
    const __m128i grey =
        Half(_mm_unpacklo_epi8(LoadEight(r), z), _mm_unpacklo_epi8(LoadEight(g), z),
             _mm_unpacklo_epi8(LoadEight(b), z));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y), _mm_packus_epi16(grey, grey));
  }

  // One row: sixteen pixels per step, then a block of eight, then pixel by pixel.
  void ConvertRow(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out, int32_t w)
  {
    const __m128i z = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 16 <= w; x += 16) {
      const __m128i vr = Load(r + x);
      const __m128i vg = Load(g + x);
      const __m128i vb = Load(b + x);
      const __m128i lo =
          Half(_mm_unpacklo_epi8(vr, z), _mm_unpacklo_epi8(vg, z), _mm_unpacklo_epi8(vb, z));
      const __m128i hi =
          Half(_mm_unpackhi_epi8(vr, z), _mm_unpackhi_epi8(vg, z), _mm_unpackhi_epi8(vb, z));
      Store(out + x, _mm_packus_epi16(lo, hi));
    }
    if (x + 8 <= w) {
      Convert8(r + x, g + x, b + x, out + x);
      x += 8;
    }
    for (; x < w; ++x) {
      out[x] = Convert1(r[x], g[x], b[x]);
    }
  }

private:
  static __m128i LoadEight(const uint8_t* p)
  {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }

  static __m128i Half(__m128i r, __m128i g, __m128i b)
  {
    __m128i s = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(76)),
                              _mm_mullo_epi16(g, _mm_set1_epi16(150)));
    s = _mm_add_epi16(s, _mm_mullo_epi16(b, _mm_set1_epi16(29)));
    return _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(128)), 8);
  }
};

// One 8-bit blend block of 16: d = (y (256 - k) + x k + 128) >> 8, which is
// y + (((x - y) k + 128) >> 8) rearranged so that every term stays unsigned 16-bit.
inline __m128i Blend8Half(__m128i x, __m128i y, __m128i k)
{
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), k);
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(y, inverse), _mm_mullo_epi16(x, k));
  sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
  return _mm_srli_epi16(sum, 8);
}

inline __m128i BlendVector8u(__m128i x, __m128i y, __m128i k)
{
  const __m128i z = _mm_setzero_si128();
  const __m128i lo =
      Blend8Half(_mm_unpacklo_epi8(x, z), _mm_unpacklo_epi8(y, z), _mm_unpacklo_epi8(k, z));
  const __m128i hi =
      Blend8Half(_mm_unpackhi_epi8(x, z), _mm_unpackhi_epi8(y, z), _mm_unpackhi_epi8(k, z));
  return _mm_packus_epi16(lo, hi);
}

// 16-bit samples: the same sum in 32-bit lanes from 16 x 16 products (low and high halves).
inline __m128i Products32(__m128i a, __m128i b, bool high)
{
  const __m128i lo = _mm_mullo_epi16(a, b);
  const __m128i hi = _mm_mulhi_epu16(a, b);
  return high ? _mm_unpackhi_epi16(lo, hi) : _mm_unpacklo_epi16(lo, hi);
}

inline __m128i BlendVector16u(__m128i x, __m128i y, __m128i k16)
{
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), k16);
  const __m128i round = _mm_set1_epi32(128);
  __m128i lo = _mm_add_epi32(Products32(y, inverse, false), Products32(x, k16, false));
  __m128i hi = _mm_add_epi32(Products32(y, inverse, true), Products32(x, k16, true));
  lo = _mm_srli_epi32(_mm_add_epi32(lo, round), 8);
  hi = _mm_srli_epi32(_mm_add_epi32(hi, round), 8);
  // Results are at most 65535: biased into the signed range, packed, and unbiased.
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
  return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

// The vector forms of the blend template. BlendMMX8u8u does its eight-sample block with the
// vector registers; both classes also carry the row loop, sixteen bytes per step.
template <class T, class W>
class BlendBaseMMXTemplate : public BlendBaseTemplate<T, W>
{
public:
  // One row: vector steps, then an eight-sample block, then sample by sample. A null operand
  // row stands for its constant, replicated once into a block of eight.
  void BlendRow(const mmx::BlendArgs<T>& p, const T* ra, const T* rb, const W* rw, T* rd,
                int32_t w);
};

class BlendMMX8u8u final : public BlendBaseMMXTemplate<uint8_t, uint8_t>
{
public:
  void Blend8(const uint8_t* x, const uint8_t* y, const uint8_t* k, uint8_t* d) override
  {
    const __m128i vx = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x));
    const __m128i vy = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y));
    const __m128i vk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), BlendVector8u(vx, vy, vk));
  }
};

class BlendMMX16u8u final : public BlendBaseMMXTemplate<uint16_t, uint8_t>
{
};

template <class T, class W>
void BlendBaseMMXTemplate<T, W>::BlendRow(const mmx::BlendArgs<T>& p, const T* ra, const T* rb,
                                          const W* rw, T* rd, int32_t w)
{
  constexpr int32_t lanes = 16 / sizeof(T);
  const __m128i constA = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(p.constA))
                                        : _mm_set1_epi16(static_cast<int16_t>(p.constA));
  const __m128i constB = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(p.constB))
                                        : _mm_set1_epi16(static_cast<int16_t>(p.constB));
  int32_t x = 0;
  for (; x + lanes <= w; x += lanes) {
    const __m128i va = ra != nullptr ? Load(ra + x) : constA;
    const __m128i vb = rb != nullptr ? Load(rb + x) : constB;
    if constexpr (sizeof(T) == 1) {
      const __m128i vk =
          rw != nullptr ? Load(rw + x) : _mm_set1_epi8(static_cast<char>(p.constWeight));
      Store(rd + x, BlendVector8u(va, vb, vk));
    } else {
      __m128i vk;
      if (rw != nullptr) {
        vk = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rw + x)),
                               _mm_setzero_si128());
      } else {
        vk = _mm_set1_epi16(p.constWeight);
      }
      Store(rd + x, BlendVector16u(va, vb, vk));
    }
  }
  if (x + 8 <= w) {
    T blockA[8];
    T blockB[8];
    W blockW[8];
    for (int32_t i = 0; i < 8; ++i) {
      blockA[i] = p.constA;
      blockB[i] = p.constB;
      blockW[i] = p.constWeight;
    }
    this->Blend8(ra != nullptr ? ra + x : blockA, rb != nullptr ? rb + x : blockB,
                 rw != nullptr ? rw + x : blockW, rd + x);
    x += 8;
  }
  for (; x < w; ++x) {
    const T xa = ra != nullptr ? ra[x] : p.constA;
    const T yb = rb != nullptr ? rb[x] : p.constB;
    const W k = rw != nullptr ? rw[x] : p.constWeight;
    rd[x] = BlendBaseTemplate<T, W>::BlendSample(xa, yb, k);
  }
}

template <class Blender, class T>
void BlendRowsImpl(const mmx::BlendArgs<T>& p, T* dst, int32_t w, int32_t h, int32_t ds)
{
  if (w <= 0 || h <= 0) {
    return;
  }
  Blender blender;
  blender.Begin();
  for (int32_t y = 0; y < h; ++y) {
    const T* ra = p.a != nullptr ? RowAt(p.a, p.as, y) : nullptr;
    const T* rb = p.b != nullptr ? RowAt(p.b, p.bs, y) : nullptr;
    const uint8_t* rw = p.weight != nullptr ? RowAt(p.weight, p.ws, y) : nullptr;
    blender.BlendRow(p, ra, rb, rw, RowAt(dst, ds, y), w);
  }
  blender.End();
}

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

bool WindowRange8u(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                   int32_t n, int32_t ss, int32_t ds)
{
  return WindowFilter<Window::Range>(tools, src, dst, w, h, n, ss, ds);
}

bool RgbToGrey(const uint8_t* const* src, uint8_t* dst, int32_t w, int32_t h, int32_t ss,
               int32_t ds)
{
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
  const int32_t blocks = w > 0 ? w - w % 16 : 0;
  const ptrdiff_t dstAdvance = ds / 2; // whole 16-bit samples
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = RowAt(src, ss, y);
    uint16_t* d = dst + dstAdvance * y;
    int32_t x = 0;
    for (; x < blocks; x += 16) {
      const __m128i v = Load(s + x);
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

void BlendRows(const BlendArgs<uint16_t>& args, uint16_t* dst, int32_t w, int32_t h, int32_t ds)
{
  BlendRowsImpl<BlendMMX16u8u>(args, dst, w, h, ds);
}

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
  return TwoPlanes<Max2BuffersMMX28u, Max2BuffersMMX8u>(tools, a, b, dst, w, h, as, bs, ds);
}

bool Min2Buffers8u(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t w,
                   int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  return TwoPlanes<Min2BuffersMMX28u, Min2BuffersMMX8u>(tools, a, b, dst, w, h, as, bs, ds);
}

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
  if (a == b) {
    if (!tools.Copy8u(a, mn, w, h, as, ns)) {
      return false;
    }
    return tools.Copy8u(b, mx, w, h, bs, xs);
  }
  if (IsSseIntegerPresent()) {
    SplitPlaneRows<MinMax2BuffersMMX28u>(a, b, mn, mx, w, h, as, bs, ns, xs);
  } else {
    SplitPlaneRows<MinMax2BuffersMMX8u>(a, b, mn, mx, w, h, as, bs, ns, xs);
  }
  return true;
}

} // namespace velor::imaging::mmx
