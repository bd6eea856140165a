// Sample-by-sample arithmetic and logic of the portable kernel set. Integer results saturate to
// the sample type; identity constants turn into a plane copy.

#include <cstdint>
#include <cstdlib>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;
using kernels::Saturate;

using kernels::StridesFit;

// dst = f(a, b) over two source planes. The destination may be one of the sources.
template <class T, class F>
bool Binary(const T* a, const T* b, T* d, int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ds,
            F f)
{
  // Bad pointers or strides refuse the whole call before a sample is written. T is spelled out
  // because the plain integer arguments give the compiler nothing to deduce it from.
  if (a == nullptr || b == nullptr || d == nullptr || !StridesFit<T>(w, h, as, bs, ds)) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    const T* ra = RowAt(a, as, y);
    const T* rb = RowAt(b, bs, y);
    T* rd = RowAt(d, ds, y);
    for (int32_t x = 0; x < w; ++x) {
      // Both samples of index x are read before rd[x] is written, which is what allows the
      // destination to be a source. A destination starting a few samples after a source would
      // overwrite samples still to be read.
      rd[x] = f(ra[x], rb[x]);
    }
  }
  return true;
}

// dst = f(s) over one source plane.
template <class T, class F>
bool Unary(const T* s, T* d, int32_t w, int32_t h, int32_t ss, int32_t ds, F f)
{
  // Nothing is tested here; null planes and odd strides reach MapPlane as they are.
  return kernels::MapPlane(s, d, w, h, ss, ds, f);
}

// Plane copy for the cases where an operation would leave the samples as they are. It applies the
// same pointer and stride tests as Binary, then hands the caller's tool set on to PlaneCopy.
template <class T>
bool CopyOrFail(BufferTools& tools, const T* s, T* d, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  if (s == nullptr || d == nullptr || !StridesFit<T>(w, h, ss, ds)) {
    return false;
  }
  return kernels::PlaneCopy(tools, s, d, w, h, ss, ds);
}

// Float counterpart of CopyOrFail. It takes no tool set because CopyPlane32f is a free function,
// not a member of BufferTools.
bool CopyFloat(const float* s, float* d, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  if (s == nullptr || d == nullptr || !StridesFit<float>(w, h, ss, ds)) {
    return false;
  }
  return CopyPlane32f(s, d, w, h, ss, ds);
}

// Rounding term of the plane multiplications: halves round down.
inline uint32_t RoundingTerm(uint32_t shift)
{
  // One less than half the divisor. For shift 4 the term is 7: a product of 24 (1.5) gives 31 >> 4
  // = 1, while 25 gives 32 >> 4 = 2. Shift 0 is kept apart because shift - 1 would wrap to a huge
  // count.
  return shift == 0 ? 0u : (1u << (shift - 1)) - 1u;
}

template <class T>
bool AddConstant(BufferTools& tools, const T* s, T* d, int32_t c, int32_t w, int32_t h, int32_t ss,
                 int32_t ds)
{
  if (c == 0) {
    return CopyOrFail(tools, s, d, w, h, ss, ds);
  }
  // The constant may be any 32-bit value, so the sum is formed in 64 bits; 200 + 2147483647 would
  // overflow an int before it could saturate. With 8-bit unsigned samples 200 + 100 is stored as
  // 255, and 20 - 50 as 0.
  return Unary(s, d, w, h, ss, ds, [c](T v) { return Saturate<T>(int64_t{v} + c); });
}

// Scales by value / 2^shift. Fractions are cut, not rounded as in MulPlanes: 5 times 3 with shift
// 2 is 15 >> 2 = 3, although 3.75 is nearer to 4.
template <class T>
bool MulConstant(BufferTools& tools, const T* s, T* d, int32_t value, int32_t shift, int32_t w,
                 int32_t h, int32_t ss, int32_t ds)
{
  // Only the low bits of the constant count.
  const uint32_t c = static_cast<T>(value);
  // Masking keeps the count within 0 to 31, where the shift is defined; a shift of 32 therefore
  // acts as 0.
  const uint32_t k = static_cast<uint32_t>(shift) & 31u;
  // The factor is exactly 1 here, for example 16 with shift 4. The comparison uses the narrowed
  // constant: with 8-bit samples a value of 256 has already become 0, so 256 with shift 8 does not
  // count as 1 and gives a plane of zeros.
  if (c == (uint64_t{1} << k)) {
    return CopyOrFail(tools, s, d, w, h, ss, ds);
  }
  // Saturation matters when c exceeds 2^k: 200 * 3 >> 1 is 300, stored as 255 in 8 bits.
  return Unary(s, d, w, h, ss, ds, [c, k](T v) { return Saturate<T>((uint64_t{c} * v) >> k); });
}

template <class T>
bool MulPlanes(const T* a, const T* b, T* d, int32_t shift, int32_t w, int32_t h, int32_t as,
               int32_t bs, int32_t ds)
{
  const uint32_t k = static_cast<uint32_t>(shift) & 31u;
  const int64_t r = RoundingTerm(k);
  // 64-bit products: 16-bit samples need 33 bits for the product and the rounding term.
  return Binary(a, b, d, w, h, as, bs, ds,
                [k, r](T x, T y) { return Saturate<T>((int64_t{x} * int64_t{y} + r) >> k); });
}

template <class T>
bool Add(const T* a, const T* b, T* d, int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  // An int holds the largest sum of two 16-bit samples, 131070, so Saturate sees the true value.
  return Binary(a, b, d, w, h, as, bs, ds, [](T x, T y) { return Saturate<T>(int32_t{x} + y); });
}

// a - b, or 0 when negative.
template <class T>
bool Sub(const T* a, const T* b, T* d, int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ds)
{
  // The difference is signed: 10 - 20 reaches Saturate as -10 and is stored as 0, where 8-bit
  // arithmetic would wrap to 246.
  return Binary(a, b, d, w, h, as, bs, ds, [](T x, T y) { return Saturate<T>(int32_t{x} - y); });
}

// Sum of two planes and an offset, saturated once at the end. 200 + 100 - 60 gives 240 in 8 bits;
// Add followed by AddConstant would saturate in between and give 255 - 60 = 195.
template <class T>
bool AddOffset(const T* a, const T* b, T* d, int32_t offset, int32_t w, int32_t h, int32_t as,
               int32_t bs, int32_t ds)
{
  const int64_t o = offset;
  return Binary(a, b, d, w, h, as, bs, ds, [o](T x, T y) { return Saturate<T>(x + y + o); });
}

// Difference of two planes plus an offset, also saturated once. An offset of 128 keeps negative
// 8-bit differences apart from zero: 10 + 128 - 50 = 88, where Sub alone stores 0.
template <class T>
bool SubOffset(const T* a, const T* b, T* d, int32_t offset, int32_t w, int32_t h, int32_t as,
               int32_t bs, int32_t ds)
{
  const int64_t o = offset;
  // Adding the 64-bit offset first makes the whole expression 64-bit, so a large offset cannot
  // overflow it.
  return Binary(a, b, d, w, h, as, bs, ds, [o](T x, T y) { return Saturate<T>(x + o - y); });
}

// An empty plane is refused; a plane's difference with itself is a fill with 0.
template <class T>
bool AbsDiff(BufferTools& tools, const T* a, const T* b, T* d, int32_t w, int32_t h, int32_t as,
             int32_t bs, int32_t ds)
{
  if (a == nullptr || b == nullptr || d == nullptr || w <= 0 || h <= 0) {
    return false;
  }
  if (a == b) {
    if (!StridesFit<T>(w, h, as, ds)) {
      return false;
    }
    return kernels::PlaneSet(tools, d, w, h, T(0), ds);
  }
  // The absolute difference of two unsigned samples fits their own type, for example 5 and 250
  // give 245, so a plain cast is enough and no saturation is needed.
  return Binary(a, b, d, w, h, as, bs, ds,
                [](T x, T y) { return static_cast<T>(std::abs(int32_t{x} - int32_t{y})); });
}

// Flips in the samples the bits that are set in c. With the largest value of the type this inverts
// the plane: 200 ^ 255 = 55.
template <class T>
bool XorConstant(BufferTools& tools, const T* s, T* d, T c, int32_t w, int32_t h, int32_t ss,
                 int32_t ds)
{
  if (c == 0) {
    return CopyOrFail(tools, s, d, w, h, ss, ds);
  }
  return Unary(s, d, w, h, ss, ds, [c](T v) { return static_cast<T>(v ^ c); });
}

} // namespace

// Kept apart from the unsigned group below because the signed 8-bit and 16-bit types use it too.
// The helper's sample type is deduced from src and dst.
#define VX_ADD_CONST(suffix, T)                                                                    \
  bool BufferToolsGeneric::AddConst##suffix(const T* src, T* dst, const int32_t& value,            \
                                            const int32_t& w, const int32_t& h, const int32_t& ss, \
                                            const int32_t& ds)                                     \
  {                                                                                                \
    return AddConstant(*this, src, dst, value, w, h, ss, ds);                                      \
  }

// Separate for the same reason: signed 16-bit samples have this operation without the rest of the
// unsigned set.
#define VX_MUL(suffix, T)                                                                          \
  bool BufferToolsGeneric::Mul##suffix(const T* a, const T* b, T* dst, int32_t shift,              \
                                       const int32_t& w, const int32_t& h, const int32_t& as,      \
                                       const int32_t& bs, const int32_t& ds)                       \
  {                                                                                                \
    return MulPlanes(a, b, dst, shift, w, h, as, bs, ds);                                          \
  }

// The operations every unsigned integer sample type has.
#define VX_UNSIGNED_ARITHMETIC(suffix, T)                                                          \
  bool BufferToolsGeneric::Add##suffix(const T* a, const T* b, T* dst, const int32_t& w,           \
                                       const int32_t& h, const int32_t& as, const int32_t& bs,     \
                                       const int32_t& ds)                                          \
  {                                                                                                \
    return Add(a, b, dst, w, h, as, bs, ds);                                                       \
  }                                                                                                \
  bool BufferToolsGeneric::Sub##suffix(const T* a, const T* b, T* dst, const int32_t& w,           \
                                       const int32_t& h, const int32_t& as, const int32_t& bs,     \
                                       const int32_t& ds)                                          \
  {                                                                                                \
    return Sub(a, b, dst, w, h, as, bs, ds);                                                       \
  }                                                                                                \
  bool BufferToolsGeneric::AddOffset##suffix(                                                      \
      const T* a, const T* b, T* dst, const int32_t& offset, const int32_t& w, const int32_t& h,   \
      const int32_t& as, const int32_t& bs, const int32_t& ds)                                     \
  {                                                                                                \
    return AddOffset(a, b, dst, offset, w, h, as, bs, ds);                                         \
  }                                                                                                \
  bool BufferToolsGeneric::SubOffset##suffix(                                                      \
      const T* a, const T* b, T* dst, const int32_t& offset, const int32_t& w, const int32_t& h,   \
      const int32_t& as, const int32_t& bs, const int32_t& ds)                                     \
  {                                                                                                \
    return SubOffset(a, b, dst, offset, w, h, as, bs, ds);                                         \
  }                                                                                                \
  bool BufferToolsGeneric::AbsDiff##suffix(const T* a, const T* b, T* dst, const int32_t& w,       \
                                           const int32_t& h, const int32_t& as, const int32_t& bs, \
                                           const int32_t& ds)                                      \
  {                                                                                                \
    return AbsDiff(*this, a, b, dst, w, h, as, bs, ds);                                            \
  }                                                                                                \
  bool BufferToolsGeneric::MulConst##suffix(const T* src, T* dst, int32_t value, int32_t shift,    \
                                            const int32_t& w, const int32_t& h, const int32_t& ss, \
                                            const int32_t& ds)                                     \
  {                                                                                                \
    return MulConstant(*this, src, dst, value, shift, w, h, ss, ds);                               \
  }                                                                                                \
  bool BufferToolsGeneric::XorConst##suffix(const T* src, T* dst, const T& value,                  \
                                            const int32_t& w, const int32_t& h, const int32_t& ss, \
                                            const int32_t& ds)                                     \
  {                                                                                                \
    return XorConstant(*this, src, dst, value, w, h, ss, ds);                                      \
  }                                                                                                \
  VX_ADD_CONST(suffix, T)                                                                          \
  VX_MUL(suffix, T)

// The unsigned group expands VX_ADD_CONST and VX_MUL itself, so listing those for 8u or 16u again
// would define the members twice. The signed lines name exactly the operations those types get.
VX_UNSIGNED_ARITHMETIC(8u, uint8_t)
VX_UNSIGNED_ARITHMETIC(16u, uint16_t)
VX_ADD_CONST(8s, int8_t)
VX_ADD_CONST(16s, int16_t)
VX_MUL(16s, int16_t)

#undef VX_UNSIGNED_ARITHMETIC
#undef VX_MUL
#undef VX_ADD_CONST

// Single precision; infinities and not-a-number values pass through.

bool BufferToolsGeneric::Add32f(const float* a, const float* b, float* dst, const int32_t& w,
                                const int32_t& h, const int32_t& as, const int32_t& bs,
                                const int32_t& ds)
{
  // Nothing is clamped in the float versions; a sum may lie outside 0 to 1 or become infinite.
  return Binary(a, b, dst, w, h, as, bs, ds, [](float x, float y) { return x + y; });
}

bool BufferToolsGeneric::AddConst32f(const float* src, float* dst, const float& value,
                                     const int32_t& w, const int32_t& h, const int32_t& ss,
                                     const int32_t& ds)
{
  // A constant of -0.0 also compares equal and takes this path. The copy keeps a sample of -0.0 as
  // it is, which adding +0.0 would turn into +0.0.
  if (value == 0.0f) {
    return CopyFloat(src, dst, w, h, ss, ds);
  }
  // The parameter is a reference; a copy holds the constant still even if it refers to a sample of
  // the destination.
  const float c = value;
  return Unary(src, dst, w, h, ss, ds, [c](float v) { return v + c; });
}

bool BufferToolsGeneric::Sub32f(const float* a, const float* b, float* dst, const int32_t& w,
                                const int32_t& h, const int32_t& as, const int32_t& bs,
                                const int32_t& ds)
{
  // Negative differences are kept, unlike in the unsigned Sub.
  return Binary(a, b, dst, w, h, as, bs, ds, [](float x, float y) { return x - y; });
}

bool BufferToolsGeneric::MulConst32f(const float* src, float* dst, const float& value,
                                     const int32_t& w, const int32_t& h, const int32_t& ss,
                                     const int32_t& ds)
{
  // A not-a-number constant fails this comparison and so goes through the multiplication, which
  // spreads it over the plane.
  if (value == 1.0f) {
    return CopyFloat(src, dst, w, h, ss, ds);
  }
  const float c = value;
  // A constant of 0 gets no fill shortcut, because 0 times an infinite sample is not a number, and
  // a fill would hide that.
  return Unary(src, dst, w, h, ss, ds, [c](float v) { return c * v; });
}

bool BufferToolsGeneric::Mul32f(const float* a, const float* b, float* dst, const int32_t& w,
                                const int32_t& h, const int32_t& as, const int32_t& bs,
                                const int32_t& ds)
{
  return Binary(a, b, dst, w, h, as, bs, ds, [](float x, float y) { return x * y; });
}
