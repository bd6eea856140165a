#pragma once

// The vector forms of the two-plane minimum. Min2BuffersMMX28u uses the packed unsigned byte
// minimum of the SSE integer extension, Min2BuffersMMX8u the 0x80 offset and a signed comparison.

#include <cstdint>

#include "foundations/imaging/kernels/generic/OperationTemplate.h"
#include "foundations/imaging/kernels/packed/PackedBytes.h"

namespace velor::imaging::mmx {

template <class T>
class Min2BuffersMMXTemplate : public Min2BuffersTemplate<T>
{
};

class Min2BuffersMMX28u final
    : public OneResultRunMMX<Min2BuffersMMXTemplate<uint8_t>, UnsignedBytes, PairResult::Minimum>
{
};

class Min2BuffersMMX8u final
    : public OneResultRunMMX<Min2BuffersMMXTemplate<uint8_t>, OffsetBytes, PairResult::Minimum>
{
};

} // namespace velor::imaging::mmx
