#pragma once

// AVX2 forms of the resampling's vertical combination and store and of the linear halving's
// row (out[x] = (a[2x] + a[2x + 1] + b[2x] + b[2x + 1] + 2) >> 2 from source rows a and b);
// callable only when ipp::UseAvx2() is true. Same products, sums, rounding and saturation as the
// SSE2 forms; each does the longest prefix it can and returns its length.

#include <cstdint>

namespace ipp {

int32_t CombineStoreAvx2(const float* const* r, const float* wt, int32_t taps, uint8_t* out,
                         int32_t count);
int32_t CombineStoreAvx2(const float* const* r, const float* wt, int32_t taps, uint16_t* out,
                         int32_t count);
int32_t HalveRowAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count);
int32_t HalveRowAvx2(const uint16_t* a, const uint16_t* b, uint16_t* out, int32_t count);

} // namespace ipp
