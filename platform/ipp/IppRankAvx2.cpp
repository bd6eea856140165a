// AVX2 forms of the rank kernels: the same row kernels as the SSE2 source, on 32-byte
// registers. Built with -mavx2 and entered only when the processor has AVX2.

#include <immintrin.h>

#include "platform/ipp/IppRankAvx2.h"
#include "platform/ipp/IppRankKernels.h"

namespace {

// Each public overload picks the lanes that match its sample type, and a wrapper template runs the
// shared kernels on them. The kernels do their vector work through the lanes' Load, Store, Min and
// Max and advance by kCount. Nothing here checks arguments or allocates: the scratch pointer goes
// straight through, so the caller must size it.
struct Avx8
{
  using T = uint8_t;
  using V = __m256i;
  static constexpr int32_t kCount = 32;
  static V Load(const T* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  // Unaligned, since a row's last register may start anywhere: at width 100 it covers 68 to 99,
  // overlapping the one at 64.
  static void Store(T* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  // Unsigned order matters: compared as signed bytes, 200 would rank below 100.
  static V Min(V a, V b) { return _mm256_min_epu8(a, b); }
  static V Max(V a, V b) { return _mm256_max_epu8(a, b); }
};

struct Avx16
{
  using T = uint16_t;
  using V = __m256i;
  // Also the narrowest region that takes the paired-row path; below 16 samples the 3 x 3 kernels
  // fall back to scratch rows.
  static constexpr int32_t kCount = 16;
  static V Load(const T* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static void Store(T* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  static V Min(V a, V b) { return _mm256_min_epu16(a, b); }
  static V Max(V a, V b) { return _mm256_max_epu16(a, b); }
};

template <class L>
void Median3Rows(const typename L::T* origin, int32_t ss, typename L::T* dst, int32_t ds,
                 IppiSize roi, typename L::T* sorted)
{
  // Takes the whole region, not a row, because two output rows share their middle two source rows.
  Median3Plane<L>(origin, ss, dst, ds, roi, sorted);
}

template <class L>
void Median5Rows(const typename L::T* origin, int32_t ss, typename L::T* dst, int32_t ds,
                 IppiSize roi, typename L::T* sorted)
{
  // Output row y reads source rows y to y + 4 and refills the scratch, so no state passes between
  // rows.
  for (int32_t y = 0; y < roi.height; ++y) {
    Median5Row<L>(KernelRow(origin, ss, y), ss, KernelRow(dst, ds, y), roi.width, sorted);
  }
}

template <class L>
void Extreme3Rows(const typename L::T* origin, int32_t ss, typename L::T* dst, int32_t ds,
                  IppiSize roi, bool max, typename L::T* column)
{
  // Turns the run-time flag into a template argument, so the kernels' inner loops carry no
  // run-time choice.
  if (max) {
    Extreme3Plane<L, true>(origin, ss, dst, ds, roi, column);
  } else {
    Extreme3Plane<L, false>(origin, ss, dst, ds, roi, column);
  }
}

} // namespace

namespace ipp {

void Median3Avx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 uint8_t* sorted)
{
  Median3Rows<Avx8>(origin, ss, dst, ds, roi, sorted);
}
void Median3Avx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 uint16_t* sorted)
{
  Median3Rows<Avx16>(origin, ss, dst, ds, roi, sorted);
}
void Median5Avx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                 uint8_t* sorted)
{
  Median5Rows<Avx8>(origin, ss, dst, ds, roi, sorted);
}
void Median5Avx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                 uint16_t* sorted)
{
  Median5Rows<Avx16>(origin, ss, dst, ds, roi, sorted);
}
void Extreme3Avx2(const uint8_t* origin, int32_t ss, uint8_t* dst, int32_t ds, IppiSize roi,
                  bool max, uint8_t* column)
{
  // With height 7 and width 32 or more, only row 6 uses the column scratch.
  Extreme3Rows<Avx8>(origin, ss, dst, ds, roi, max, column);
}
void Extreme3Avx2(const uint16_t* origin, int32_t ss, uint16_t* dst, int32_t ds, IppiSize roi,
                  bool max, uint16_t* column)
{
  Extreme3Rows<Avx16>(origin, ss, dst, ds, roi, max, column);
}

} // namespace ipp
