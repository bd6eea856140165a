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
// pointers and `held` columnCount row numbers.
void SeparableFilterAvx2(const uint8_t* src, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint16_t>& job, uint16_t* ring, uint16_t* acc,
                         const uint16_t** rows, int32_t* held);
void SeparableFilterAvx2(const uint16_t* src, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint16_t>& job, uint16_t* ring, uint16_t* acc,
                         const uint16_t** rows, int32_t* held);
void SeparableFilterAvx2(const uint8_t* src, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint32_t>& job, uint32_t* ring, uint32_t* acc,
                         const uint32_t** rows, int32_t* held);
void SeparableFilterAvx2(const uint16_t* src, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint32_t>& job, uint32_t* ring, uint32_t* acc,
                         const uint32_t** rows, int32_t* held);
void SeparableFilterAvx2(const int16_t* src, int32_t ss, int16_t* dst, int32_t ds, IppiSize roi,
                         const SeparableJob<uint32_t>& job, uint32_t* ring, uint32_t* acc,
                         const uint32_t** rows, int32_t* held);

} // namespace ipp
