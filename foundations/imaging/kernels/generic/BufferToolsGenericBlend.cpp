// Blends of two operands (planes or constants) under an 8-bit weight (plane or constant).

#include <cstdint>

#include "foundations/imaging/kernels/generic/BlendBaseTemplate.h"
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;
using kernels::StrideFits;

// One blend operand: a plane walked by its stride, or a constant replicated into a block of
// eight that every block step reads.
template <class T>
struct Operand
{
  const T* plane = nullptr;
  int32_t stride = 0;
  // Eight entries because Blend8 is the widest step; the narrower steps read the first four, two
  // or one.
  T block[8] = {};
  bool constant = false;

  // The plane is borrowed, not copied, so it must stay valid while the operand is in use.
  static Operand Plane(const T* p, int32_t s)
  {
    Operand o;
    o.plane = p;
    o.stride = s;
    return o;
  }
  static Operand Constant(T value)
  {
    Operand o;
    for (T& v : o.block) {
      v = value;
    }
    o.constant = true;
    return o;
  }
  // For a constant this points into the operand itself, so the operand must outlive the row
  // pointer. The temporaries passed to BlendLoop last until that call returns.
  const T* Row(int32_t y) const { return constant ? block : RowAt(plane, stride, y); }
  // A constant ignores x, so steps at x = 0, 8 or 16 read the same block and never run past its
  // end.
  const T* At(const T* row, int32_t x) const { return constant ? row : row + x; }
};

// Runs the blend over the plane; always true. The destination may be one of the operands.
template <class T>
bool BlendLoop(const Operand<T>& x, const Operand<T>& y, const Operand<uint8_t>& k, T* dst,
               int32_t w, int32_t h, int32_t ds)
{
  // An empty plane counts as done, and no row address is formed for it.
  if (w <= 0 || h <= 0) {
    return true;
  }
  BlendBaseTemplate<T, uint8_t> blend;
  blend.Begin();
  // The widest multiple of 8 within the row. For w = 15 the body is 8 and the tail is one step
  // each of 4, 2 and 1.
  const int32_t body = w - (w % 8);
  for (int32_t r = 0; r < h; ++r) {
    const T* xr = x.Row(r);
    const T* yr = y.Row(r);
    const uint8_t* kr = k.Row(r);
    T* dr = RowAt(dst, ds, r);
    int32_t i = 0;
    for (; i < body; i += 8) {
      blend.Blend8(x.At(xr, i), y.At(yr, i), k.At(kr, i), dr + i);
    }
    // The rest after the body is w % 8, whose bits are the low three bits of w, so testing w
    // itself picks the right tail steps. Advancing i after a step keeps the next one adjacent.
    if (w & 4) {
      blend.Blend4(x.At(xr, i), y.At(yr, i), k.At(kr, i), dr + i);
      i += 4;
    }
    if (w & 2) {
      blend.Blend2(x.At(xr, i), y.At(yr, i), k.At(kr, i), dr + i);
      i += 2;
    }
    if (w & 1) {
      // A weight of 0 gives y, but 255 falls just short of a full x: 255 over 0 gives (65025 +
      // 128) >> 8 = 254.
      dr[i] = BlendBaseTemplate<T, uint8_t>::BlendSample(*x.At(xr, i), *y.At(yr, i), *k.At(kr, i));
    }
  }
  blend.End();
  return true;
}

template <class T>
bool BlendPlanes(BufferTools& tools, const T* a, const T* b, const uint8_t* weight, T* dst,
                 int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ws, int32_t ds)
{
  // BlendLoop tests neither pointers nor strides, so it is handed over as a callable together with
  // the arguments BlendPlanesRules needs to judge the call. The lambda captures by reference and
  // is meant to run during this call.
  return kernels::BlendPlanesRules(tools, a, b, weight, dst, w, h, as, bs, ws, ds, [&] {
    return BlendLoop(Operand<T>::Plane(a, as), Operand<T>::Plane(b, bs),
                     Operand<uint8_t>::Plane(weight, ws), dst, w, h, ds);
  });
}

template <class T>
bool BlendConstOverPlane(BufferTools& tools, T a, const T* b, const uint8_t* weight, T* dst,
                         int32_t w, int32_t h, int32_t bs, int32_t ws, int32_t ds)
{
  // The constant is not among the arguments of the rules here; it reaches the loop through the
  // lambda.
  return kernels::BlendConstOverPlaneRules(tools, b, weight, dst, w, h, bs, ws, ds, [&] {
    return BlendLoop(Operand<T>::Constant(a), Operand<T>::Plane(b, bs),
                     Operand<uint8_t>::Plane(weight, ws), dst, w, h, ds);
  });
}

// The constant takes the y place of the formula, so a weight of 0 yields b and growing weights
// move the result toward the plane. Here the rules do receive the constant.
template <class T>
bool BlendPlaneOverConst(BufferTools& tools, const T* a, T b, const uint8_t* weight, T* dst,
                         int32_t w, int32_t h, int32_t as, int32_t ws, int32_t ds)
{
  return kernels::BlendPlaneOverConstRules(tools, a, b, weight, dst, w, h, as, ws, ds, [&] {
    return BlendLoop(Operand<T>::Plane(a, as), Operand<T>::Constant(b),
                     Operand<uint8_t>::Plane(weight, ws), dst, w, h, ds);
  });
}

template <class T>
bool BlendPlanesConstWeight(BufferTools& tools, const T* a, const T* b, uint8_t weight, T* dst,
                            int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  // One weight for the whole plane, repeated eight times for the block steps. With weight 128, a =
  // 10 and b = 20 the result is 20 + ((-1280 + 128) >> 8) = 20 - 5 = 15, the half going down.
  return kernels::BlendConstWeightRules(tools, a, b, weight, dst, w, h, as, bs, ds, [&] {
    return BlendLoop(Operand<T>::Plane(a, as), Operand<T>::Plane(b, bs),
                     Operand<uint8_t>::Constant(weight), dst, w, h, ds);
  });
}

} // namespace

// The four forms for one sample type; weights are 8-bit for both.
#define VX_BLEND_FORMS(suffix, T)                                                                  \
  bool BufferToolsGeneric::BlendPlanesConstWeight##suffix(                                         \
      const T* a, const T* b, const uint8_t& weight, T* dst, const int32_t& w, const int32_t& h,   \
      const int32_t& as, const int32_t& bs, const int32_t& ds)                                     \
  {                                                                                                \
    return BlendPlanesConstWeight(*this, a, b, weight, dst, w, h, as, bs, ds);                     \
  }                                                                                                \
  bool BufferToolsGeneric::BlendPlaneOverConst##suffix(                                            \
      const T* a, const T& b, const uint8_t* weight, T* dst, const int32_t& w, const int32_t& h,   \
      const int32_t& as, const int32_t& ws, const int32_t& ds)                                     \
  {                                                                                                \
    return BlendPlaneOverConst(*this, a, b, weight, dst, w, h, as, ws, ds);                        \
  }                                                                                                \
  bool BufferToolsGeneric::BlendConstOverPlane##suffix(                                            \
      const T& a, const T* b, const uint8_t* weight, T* dst, const int32_t& w, const int32_t& h,   \
      const int32_t& bs, const int32_t& ws, const int32_t& ds)                                     \
  {                                                                                                \
    return BlendConstOverPlane(*this, a, b, weight, dst, w, h, bs, ws, ds);                        \
  }                                                                                                \
  bool BufferToolsGeneric::BlendPlanes##suffix(                                                    \
      const T* a, const T* b, const uint8_t* weight, T* dst, const int32_t& w, const int32_t& h,   \
      const int32_t& as, const int32_t& bs, const int32_t& ws, const int32_t& ds)                  \
  {                                                                                                \
    return BlendPlanes(*this, a, b, weight, dst, w, h, as, bs, ws, ds);                            \
  }

// Both types share the 32-bit arithmetic of BlendSample: even 65535 * 255 + 128 = 16711553 is far
// below the int limit.
VX_BLEND_FORMS(8u, uint8_t)
VX_BLEND_FORMS(16u, uint16_t)

#undef VX_BLEND_FORMS
