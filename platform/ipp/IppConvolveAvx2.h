#pragma once

// The separable convolution's description, and its AVX2 form (callable only when
// ipp::UseAvx2() is true; arguments as SeparableFilter in IppSeparableKernels.h).

#include <cstdint>

#include "platform/ipp/Ipp.h"

namespace ipp {

// How the column sums become samples: as they are, by a shift that truncates toward zero (a
// power-of-two divisor), or by a division in double precision (exact below 2^20).
enum class SeparableFinish
{
  None,
  Shift,
  Divide,
};

// One separable filter call. Taps are stored in source order: `rowTaps[k]` weighs source column
// x + rowBase + k, `columnTaps[k]` the row pass of source row y + columnBase + k. W is the
// unsigned arithmetic type (see IppSeparableKernels.h).
template <class W>
struct SeparableJob
{
  const W* rowTaps;
  int32_t rowCount;
  bool rowSymmetric;
  int32_t rowBase;
  const W* columnTaps;
  int32_t columnCount;
  bool columnSymmetric;
  int32_t columnBase;
  SeparableFinish finish;
  int32_t shift;
  int32_t divisor;
};

// `ring` holds columnCount rows of roi.width sums, `acc` roi.width sums, `rows` columnCount
// pointers and `held` columnCount row numbers. Instantiated in IppConvolveAvx2.cpp for 8u, 16u
// and 16s samples with the sums each can take.
template <class T, class W>
void SeparableFilterAvx2(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<W>& job, W* ring, W* acc, const W** rows,
                         int32_t* held);

} // namespace ipp
