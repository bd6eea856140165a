// AVX2 form of the separable convolution: the shared row and column passes compiled for 32-byte
// registers. Built with -mavx2; entered only on processors with AVX2.

#include "platform/ipp/IppConvolveAvx2.h"
#include "platform/ipp/IppSeparableKernels.h"

namespace ipp {

// Hands one separable filter call on to the shared SeparableFilter template, so that the same
// source gets a second build with this file's instruction-set flags. The template body stays here
// and not in the header, so callers link against the five explicit instantiations below, and a
// pair of sample and sum types that is not listed fails at link time. The ring, acc, rows and held
// buffers belong to the caller and are passed through as they come, so their sizes must already
// match the job and the roi.
template <class T, class W>
void SeparableFilterAvx2(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<W>& job, W* ring, W* acc, const W** rows, int32_t* held)
{
  SeparableFilter(src, ss, dst, ds, roi, job, ring, acc, rows, held);
}

template void SeparableFilterAvx2<uint8_t, uint16_t>(const uint8_t*, int32_t, uint8_t*, int32_t,
                                                     IppiSize, const SeparableJob<uint16_t>&,
                                                     uint16_t*, uint16_t*, const uint16_t**,
                                                     int32_t*);
template void SeparableFilterAvx2<uint16_t, uint16_t>(const uint16_t*, int32_t, uint16_t*, int32_t,
                                                      IppiSize, const SeparableJob<uint16_t>&,
                                                      uint16_t*, uint16_t*, const uint16_t**,
                                                      int32_t*);
// Unsigned samples appear with both sum widths, so the caller picks W for each job; the taps,
// ring, acc and rows must all use that one type.
template void SeparableFilterAvx2<uint8_t, uint32_t>(const uint8_t*, int32_t, uint8_t*, int32_t,
                                                     IppiSize, const SeparableJob<uint32_t>&,
                                                     uint32_t*, uint32_t*, const uint32_t**,
                                                     int32_t*);
template void SeparableFilterAvx2<uint16_t, uint32_t>(const uint16_t*, int32_t, uint16_t*, int32_t,
                                                      IppiSize, const SeparableJob<uint32_t>&,
                                                      uint32_t*, uint32_t*, const uint32_t**,
                                                      int32_t*);
// Signed samples are paired with 32-bit sums alone, so a job for them must carry uint32_t taps.
template void SeparableFilterAvx2<int16_t, uint32_t>(const int16_t*, int32_t, int16_t*, int32_t,
                                                     IppiSize, const SeparableJob<uint32_t>&,
                                                     uint32_t*, uint32_t*, const uint32_t**,
                                                     int32_t*);

} // namespace ipp
