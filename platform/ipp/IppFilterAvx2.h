#pragma once

// AVX2 form of the box filter's rows; callable only when ipp::UseAvx2() is true. The sums are
// 16-bit for 8-bit samples whose window sums fit, 32-bit otherwise.

#include <cstdint>

#include "platform/ipp/Ipp.h"

namespace ipp {

void BoxRowsAvx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint16_t* column, uint16_t* sums);
void BoxRowsAvx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint32_t* column, uint32_t* sums);
void BoxRowsAvx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint16_t* column, uint16_t* sums);
void BoxRowsAvx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, uint32_t* column, uint32_t* sums);

} // namespace ipp
