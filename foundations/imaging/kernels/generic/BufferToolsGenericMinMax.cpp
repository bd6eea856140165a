// Two-plane minimum and maximum of the portable kernel set.

#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"
#include "foundations/imaging/kernels/generic/MinMax2BuffersTemplate.h"
#include "foundations/imaging/kernels/generic/OperationTemplate.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;

// Op chooses one of the two samples (Max2BuffersTemplate, Min2BuffersTemplate).
template <template <class> class Op, class T>
bool CombinePlanes(BufferTools& tools, const T* a, const T* b, T* d, int32_t w, int32_t h,
                   int32_t as, int32_t bs, int32_t ds)
{
  // Pointers and all three strides are checked together, before anything is written.
  if (a == nullptr || b == nullptr || d == nullptr || !kernels::StridesFit<T>(w, h, as, bs, ds)) {
    return false;
  }
  // The minimum or maximum of a plane with itself is that plane, so a copy is enough. Only the
  // pointers are compared, and the copy reads with the first stride.
  if (a == b) {
    return kernels::PlaneCopy(tools, a, d, w, h, as, ds);
  }
  Op<T> op;
  // A sample count rounded down to a multiple of 8, not a number of blocks. With w = 21 it is 16,
  // leaving 5 samples to the tail loop; with w below 8 it is 0 and the tail loop does the whole
  // row.
  const int32_t blocks = w - w % 8;
  // Begin and End bracket the whole plane rather than each row, and nothing returns between them,
  // so every Begin meets its End.
  op.Begin();
  for (int32_t y = 0; y < h; ++y) {
    const T* ra = RowAt(a, as, y);
    const T* rb = RowAt(b, bs, y);
    T* rd = RowAt(d, ds, y);
    op.OperateRun(ra, rb, rd, blocks);
    // Finishes the row one sample at a time; it must use the same operation as the run, or the
    // last columns would follow another rule.
    for (int32_t x = blocks; x < w; ++x) {
      rd[x] = op.Operate(ra[x], rb[x]);
    }
  }
  op.End();
  return true;
}

// Writes the smaller sample of each pair to mn and the larger to mx in a single pass over both
// sources.
template <class T>
bool SplitPlanes(BufferTools& tools, const T* a, const T* b, T* mn, T* mx, int32_t w, int32_t h,
                 int32_t as, int32_t bs, int32_t ns, int32_t xs)
{
  if (a == nullptr || b == nullptr || mn == nullptr || mx == nullptr ||
      !kernels::StridesFit<T>(w, h, as, bs, ns, xs)) {
    return false;
  }
  // With one plane as both sources, minimum and maximum are equal, so both outputs become copies
  // of it.
  if (a == b) {
    // If this first copy fails, mx is left untouched. If only the second fails, mn has already
    // been written although the result is false.
    if (!kernels::PlaneCopy(tools, a, mn, w, h, as, ns)) {
      return false;
    }
    return kernels::PlaneCopy(tools, b, mx, w, h, bs, xs);
  }
  MinMax2BuffersTemplate<T> op;
  // The same split as in CombinePlanes: runs of whole eights, then single samples.
  const int32_t blocks = w - w % 8;
  op.Begin();
  for (int32_t y = 0; y < h; ++y) {
    const T* ra = RowAt(a, as, y);
    const T* rb = RowAt(b, bs, y);
    T* rn = RowAt(mn, ns, y);
    T* rx = RowAt(mx, xs, y);
    op.OperateRun(ra, rb, rn, rx, blocks);
    for (int32_t x = blocks; x < w; ++x) {
      // Called on the type and not on `op`, so the tail cannot depend on anything Begin stored in
      // the object.
      MinMax2BuffersTemplate<T>::Operate(ra[x], rb[x], rn[x], rx[x]);
    }
  }
  op.End();
  return true;
}

} // namespace

// The operation is named as a template and its sample type is deduced from the pointers, so the
// suffix and T must agree in each expansion.
#define VX_TWO_PLANE_FORMS(suffix, T)                                                              \
  bool BufferToolsGeneric::Max2Buffers##suffix(const T* a, const T* b, T* dst, const int32_t& w,   \
                                               const int32_t& h, const int32_t& as,                \
                                               const int32_t& bs, const int32_t& ds)               \
  {                                                                                                \
    return CombinePlanes<Max2BuffersTemplate>(*this, a, b, dst, w, h, as, bs, ds);                 \
  }                                                                                                \
  bool BufferToolsGeneric::Min2Buffers##suffix(const T* a, const T* b, T* dst, const int32_t& w,   \
                                               const int32_t& h, const int32_t& as,                \
                                               const int32_t& bs, const int32_t& ds)               \
  {                                                                                                \
    return CombinePlanes<Min2BuffersTemplate>(*this, a, b, dst, w, h, as, bs, ds);                 \
  }                                                                                                \
  bool BufferToolsGeneric::MinMax2Buffers##suffix(                                                 \
      const T* a, const T* b, T* minDst, T* maxDst, const int32_t& w, const int32_t& h,            \
      const int32_t& as, const int32_t& bs, const int32_t& minStride, const int32_t& maxStride)    \
  {                                                                                                \
    return SplitPlanes(*this, a, b, minDst, maxDst, w, h, as, bs, minStride, maxStride);           \
  }

VX_TWO_PLANE_FORMS(8u, uint8_t)
VX_TWO_PLANE_FORMS(16u, uint16_t)

#undef VX_TWO_PLANE_FORMS
