// AVX2 form of the box filter: the shared row kernel compiled for 32-byte registers. Built with
// -mavx2; entered only on processors with AVX2.

#include "platform/ipp/IppFilterAvx2.h"
#include "platform/ipp/IppBoxKernels.h"

namespace ipp {

void BoxRowsAvx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint16_t* column, uint16_t* sums)
{
  BoxRows(origin, ss, dst, ds, roi, mask, column, sums);
}

void BoxRowsAvx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint32_t* column, uint32_t* sums)
{
  BoxRows(origin, ss, dst, ds, roi, mask, column, sums);
}

void BoxRowsAvx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint16_t* column, uint16_t* sums)
{
  BoxRows(origin, ss, dst, ds, roi, mask, column, sums);
}

void BoxRowsAvx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint32_t* column, uint32_t* sums)
{
  BoxRows(origin, ss, dst, ds, roi, mask, column, sums);
}

} // namespace ipp
