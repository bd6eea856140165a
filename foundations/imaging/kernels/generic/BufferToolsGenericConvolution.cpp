// Two-dimensional convolution of the portable kernel set. The kernel is applied turned by a half
// turn (a true convolution, not a correlation); outputs the kernel cannot cover keep the source
// samples.

#include <cstdint>
#include <type_traits>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;

// Accumulator width by sample type: 8-bit samples sum in 32 bits, 16-bit samples in 64 bits,
// floats in single precision. The integer sums are formed in unsigned arithmetic so that an
// overflow wraps instead of being undefined.
template <class T>
struct Accumulator
{
  using Wide = uint32_t;
  using Signed = int32_t;
};
template <>
struct Accumulator<uint16_t>
{
  using Wide = uint64_t;
  using Signed = int64_t;
};
template <>
struct Accumulator<int16_t>
{
  using Wide = uint64_t;
  using Signed = int64_t;
};
template <>
struct Accumulator<float>
{
  using Wide = float;
  using Signed = float;
};

// The float plane has no instance operation of its own; its copies are the shared helpers.
bool PlaneCopy(BufferTools& tools, const float* s, float* d, int32_t w, int32_t h, int32_t ss,
               int32_t ds)
{
  (void)tools;
  return CopyPlane32f(s, d, w, h, ss, ds);
}
bool FrameCopy(BufferTools& tools, const float* s, float* d, int32_t w, int32_t h, int32_t l,
               int32_t r, int32_t tp, int32_t b, int32_t ss, int32_t ds)
{
  (void)tools;
  return CopyBorder32f(s, d, w, h, l, r, tp, b, ss, ds);
}
using kernels::FrameCopy;
using kernels::PlaneCopy;

// Integer forms divide (truncating toward zero) and saturate; the float form keeps the sum.
// The divisor of the float form is 1 and never tested.
template <class T, class K>
bool Convolve(BufferTools& tools, const T* src, T* dst, int32_t w, int32_t h, const K* kernel,
              int32_t kw, int32_t kh, int32_t divisor, int32_t ax, int32_t ay, int32_t ss,
              int32_t ds)
{
  using Wide = typename Accumulator<T>::Wide;
  using Signed = typename Accumulator<T>::Signed;
  if (src == nullptr || dst == nullptr || kernel == nullptr || src == dst || divisor <= 0) {
    return false;
  }
  if (!kernels::StrideFits<T>(w, h, ss) || !kernels::StrideFits<T>(w, h, ds)) {
    return false;
  }
  if (kw > w || kh > h || kw < 1 || kh < 1) {
    return PlaneCopy(tools, src, dst, w, h, ss, ds);
  }
  const FrameMargins m = KernelMargins(kw, kh, ax, ay);
  for (int32_t y = 0; y <= h - kh; ++y) {
    T* out = RowAt(dst, ds, y + m.top) + m.left;
    for (int32_t x = 0; x <= w - kw; ++x) {
      // In kernel order; for floats each product and partial sum rounds to single precision.
      Wide acc = 0;
      for (int32_t j = 0; j < kh; ++j) {
        const T* row = RowAt(src, ss, y + kh - 1 - j) + x + kw - 1;
        const K* k = kernel + static_cast<ptrdiff_t>(j) * kw;
        for (int32_t i = 0; i < kw; ++i) {
          const Wide product = static_cast<Wide>(static_cast<Signed>(k[i])) *
                               static_cast<Wide>(static_cast<Signed>(row[-i]));
          acc = acc + product;
        }
      }
      if constexpr (std::is_floating_point_v<T>) {
        out[x] = acc;
      } else {
        Signed value = static_cast<Signed>(acc);
        if (divisor > 1) {
          value /= divisor; // truncates toward zero
        }
        out[x] = kernels::Saturate<T>(value);
      }
    }
  }
  return FrameCopy(tools, src, dst, w, h, m.left, m.right, m.top, m.bottom, ss, ds);
}

} // namespace

#define VX_CONVOLVE_INTEGER(suffix, T)                                                             \
  bool BufferToolsGeneric::Convolve##suffix(                                                       \
      const T* src, T* dst, const int32_t& w, const int32_t& h, const int32_t* kernel,             \
      const int32_t& kw, const int32_t& kh, const int32_t& divisor, const int32_t& ax,             \
      const int32_t& ay, const int32_t& ss, const int32_t& ds)                                     \
  {                                                                                                \
    return Convolve(*this, src, dst, w, h, kernel, kw, kh, divisor, ax, ay, ss, ds);               \
  }

VX_CONVOLVE_INTEGER(8u, uint8_t)
VX_CONVOLVE_INTEGER(16u, uint16_t)
VX_CONVOLVE_INTEGER(8s, int8_t)
VX_CONVOLVE_INTEGER(16s, int16_t)

#undef VX_CONVOLVE_INTEGER

bool BufferToolsGeneric::Convolve32f(const float* src, float* dst, const int32_t& w,
                                     const int32_t& h, const float* kernel, const int32_t& kw,
                                     const int32_t& kh, const int32_t& ax, const int32_t& ay,
                                     const int32_t& ss, const int32_t& ds)
{
  return Convolve(*this, src, dst, w, h, kernel, kw, kh, 1, ax, ay, ss, ds);
}
