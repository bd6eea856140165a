#pragma once

// The vector forms of the two-plane maximum. Max2BuffersMMX28u uses the packed unsigned byte
// maximum of the SSE integer extension, Max2BuffersMMX8u the 0x80 offset and a signed comparison.

#include <cstdint>

#include "foundations/imaging/kernels/generic/OperationTemplate.h"
#include "foundations/imaging/kernels/packed/PackedBytes.h"

namespace velor::imaging::mmx {

template <class T>
class Max2BuffersMMXTemplate : public Max2BuffersTemplate<T>
{
};

class Max2BuffersMMX28u final
    : public OneResultRunMMX<Max2BuffersMMXTemplate<uint8_t>, UnsignedBytes, PairResult::Maximum>
{
};

class Max2BuffersMMX8u final
    : public OneResultRunMMX<Max2BuffersMMXTemplate<uint8_t>, OffsetBytes, PairResult::Maximum>
{
};

} // namespace velor::imaging::mmx
