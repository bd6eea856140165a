#pragma once

// AVX2 bodies of the hottest row conversions and of the row reversal; callable only when
// ipp::UseAvx2() is true. Each handles the longest prefix it can and returns how many samples
// it did; the caller finishes the row with its own code, so every sample gets the same value
// whichever path ran.

#include <cstdint>

namespace ipp {

int32_t Widen16u32fAvx2(const uint16_t* s, float* d, int32_t w);
int32_t Float16uAvx2(const float* s, uint16_t* d, int32_t w, bool truncate);
int32_t ReverseAvx2(const uint8_t* src, uint8_t* dst, int32_t w);
int32_t ReverseAvx2(const uint16_t* src, uint16_t* dst, int32_t w);

} // namespace ipp
