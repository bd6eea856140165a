#pragma once

#include <cstdint>

namespace velor::processing {

// The difference of Gaussians whose narrow kernel is a single tap (its divisor that tap): the
// narrow blur is the sample itself, so the band is x + offset - blurB(x) sample by sample, with
// the same values, range and blurred plane as the general difference gives. Packed planes of
// width x height; band may be x. minOut starts at 2 x offset and maxOut at 0. handled is false,
// and nothing is written, when the shortcut does not give the general form's values: a sample
// of x above offset, or a narrow kernel of more than one tap or not its own divisor.
bool SingleTapDifference(const uint16_t* x, uint16_t* band, uint16_t* blurred, uint16_t* work,
                         int32_t width, int32_t height, const int32_t* tapsA, int32_t countA,
                         uint32_t divisorA, const int32_t* tapsB, int32_t countB, uint32_t divisorB,
                         int32_t offset, int32_t& minOut, int32_t& maxOut, bool& handled);
bool SingleTapDifference(const uint32_t* x, uint32_t* band, uint32_t* blurred, uint32_t* work,
                         int32_t width, int32_t height, const int32_t* tapsA, int32_t countA,
                         uint32_t divisorA, const int32_t* tapsB, int32_t countB, uint32_t divisorB,
                         int32_t offset, int32_t& minOut, int32_t& maxOut, bool& handled);

} // namespace velor::processing
