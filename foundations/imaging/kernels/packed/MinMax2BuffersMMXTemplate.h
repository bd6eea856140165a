#pragma once

// The vector forms of the two-plane minimum and maximum together, with the same two byte
// orderings as Min2BuffersMMXTemplate's classes.

#include <cstdint>

#include "foundations/imaging/kernels/generic/MinMax2BuffersTemplate.h"
#include "foundations/imaging/kernels/packed/PackedBytes.h"

namespace velor::imaging::mmx {

template <class T>
class MinMax2BuffersMMXTemplate : public MinMax2BuffersTemplate<T>
{
};

class MinMax2BuffersMMX28u final
    : public BothResultsRunMMX<MinMax2BuffersMMXTemplate<uint8_t>, UnsignedBytes>
{
};

class MinMax2BuffersMMX8u final
    : public BothResultsRunMMX<MinMax2BuffersMMXTemplate<uint8_t>, OffsetBytes>
{
};

} // namespace velor::imaging::mmx
