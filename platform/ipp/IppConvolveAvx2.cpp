// AVX2 form of the separable convolution: the shared row and column passes compiled for 32-byte
// registers. Built with -mavx2; entered only on processors with AVX2.

#include "platform/ipp/IppConvolveAvx2.h"
#include "platform/ipp/IppSeparableKernels.h"

namespace ipp {

void SeparableFilterAvx2(const uint8_t* src, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint16_t>& job, uint16_t* ring, uint16_t* acc,
                         const uint16_t** rows, int32_t* held)
{
  SeparableFilter(src, ss, dst, ds, roi, job, ring, acc, rows, held);
}

void SeparableFilterAvx2(const uint16_t* src, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint16_t>& job, uint16_t* ring, uint16_t* acc,
                         const uint16_t** rows, int32_t* held)
{
  SeparableFilter(src, ss, dst, ds, roi, job, ring, acc, rows, held);
}

void SeparableFilterAvx2(const uint8_t* src, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint32_t>& job, uint32_t* ring, uint32_t* acc,
                         const uint32_t** rows, int32_t* held)
{
  SeparableFilter(src, ss, dst, ds, roi, job, ring, acc, rows, held);
}

void SeparableFilterAvx2(const uint16_t* src, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint32_t>& job, uint32_t* ring, uint32_t* acc,
                         const uint32_t** rows, int32_t* held)
{
  SeparableFilter(src, ss, dst, ds, roi, job, ring, acc, rows, held);
}

void SeparableFilterAvx2(const int16_t* src, int32_t ss, int16_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint32_t>& job, uint32_t* ring, uint32_t* acc,
                         const uint32_t** rows, int32_t* held)
{
  SeparableFilter(src, ss, dst, ds, roi, job, ring, acc, rows, held);
}

} // namespace ipp
