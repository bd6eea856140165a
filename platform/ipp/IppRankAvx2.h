#pragma once

// The AVX2 forms of the 3 x 3 and 5 x 5 median and of the 3 x 3 minimum and maximum; callable
// only when ipp::UseAvx2() is true. Arguments as the SSE2 forms: the mask's top-left source
// sample, the destination, the region; `sorted` holds 6 rows of Median3Chunk<T>() + 2 samples (3 x
// 3, IppRankKernels.h) or 5 rows of roi.width + 4 (5 x 5) and `column` roi.width + 2 samples.

#include <cstdint>

#include "platform/ipp/Ipp.h"

namespace ipp {

void Median3Avx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 uint8_t* sorted);
void Median3Avx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 uint16_t* sorted);
void Median5Avx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 uint8_t* sorted);
void Median5Avx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 uint16_t* sorted);
void Extreme3Avx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                  bool max, uint8_t* column);
void Extreme3Avx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                  bool max, uint16_t* column);

} // namespace ipp
