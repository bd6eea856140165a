#pragma once

// AVX2 form of the resampling's vertical combination and store; callable only when
// ipp::UseAvx2() is true. Same products, sums, rounding and saturation as the SSE2 form; does
// the longest prefix it can and returns its length.

#include <cstdint>

namespace ipp {

int32_t CombineStoreAvx2(const float* const* r, const float* wt, int32_t taps, uint8_t* out,
                         int32_t count);
int32_t CombineStoreAvx2(const float* const* r, const float* wt, int32_t taps, uint16_t* out,
                         int32_t count);

} // namespace ipp
