// 8 x 8 discrete cosine transform in 32-bit integer arithmetic: the orthonormal two-dimensional
// DCT-II and its inverse, with constants scaled by 2^18 and results rounded half up.

#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"

namespace {

// K[a][b] = round(2^18 cos(a pi / 16) cos(b pi / 16)) for a, b in 0..8; index 4 also stands for
// the 1/sqrt(2) factor of the zero frequency. Only 1..7 are used.
constexpr int32_t K[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 252167, 237536, 213777, 181802, 142841, 98391, 50159},
    {0, 237536, 223754, 201373, 171254, 134553, 92682, 47249},
    {0, 213777, 201373, 181231, 154124, 121095, 83412, 42523},
    {0, 181802, 171254, 154124, 131072, 102983, 70936, 36163},
    {0, 142841, 134553, 121095, 102983, 80913, 55734, 28413},
    {0, 98391, 92682, 83412, 70936, 55734, 38390, 19571},
    {0, 50159, 47249, 42523, 36163, 28413, 19571, 9977},
};

// The basis factor C(k) cos((2n + 1) k pi / 16) as an index a into K and a sign: cos(a pi / 16)
// with a in 1..7, the zero frequency using a = 4.
struct BasisTerm
{
  int8_t index;
  int8_t sign;
};

struct Basis
{
  BasisTerm term[8][8]; // [frequency][position]

  constexpr Basis() : term{}
  {
    for (int32_t k = 0; k < 8; ++k) {
      for (int32_t n = 0; n < 8; ++n) {
        if (k == 0) {
          term[k][n] = {4, 1};
          continue;
        }
        // cos(m pi / 16) with m reduced to 0..31, then folded into 1..7 with a sign.
        int32_t m = ((2 * n + 1) * k) % 32;
        int8_t sign = 1;
        if (m > 16) {
          m = 32 - m;
        }
        if (m > 8) {
          m = 16 - m;
          sign = -1;
        }
        term[k][n] = {static_cast<int8_t>(m), sign};
      }
    }
  }
};

constexpr Basis kBasis;

// ((s >> 19) + 1) >> 1: s / 2^20 rounded to nearest, halves up.
inline int32_t Finish(uint32_t s)
{
  return ((static_cast<int32_t>(s) >> 19) + 1) >> 1;
}

// out[p][q] = sum over i, j of in[i][j] x sign x K[a][b], where (a, sign) come from the basis at
// (p, i) and (q, j) for the forward transform, or at (i, p) and (j, q) for the inverse. The sums
// are 32-bit; unsigned arithmetic makes an overflow (outside the designed range) wrap.
template <bool Inverse>
void Transform(const int16_t* in, int32_t* out)
{
  for (int32_t p = 0; p < 8; ++p) {
    for (int32_t q = 0; q < 8; ++q) {
      uint32_t s = 0;
      for (int32_t i = 0; i < 8; ++i) {
        const BasisTerm& ti = Inverse ? kBasis.term[i][p] : kBasis.term[p][i];
        for (int32_t j = 0; j < 8; ++j) {
          const BasisTerm& tj = Inverse ? kBasis.term[j][q] : kBasis.term[q][j];
          const int32_t c = K[ti.index][tj.index] * (ti.sign * tj.sign);
          s += static_cast<uint32_t>(c) * static_cast<uint32_t>(int32_t{in[i * 8 + j]});
        }
      }
      out[p * 8 + q] = Finish(s);
    }
  }
}

} // namespace

bool BufferToolsGeneric::Dct8x8Fwd16s(const int16_t* src, int16_t* dst)
{
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  int32_t coefficients[64];
  Transform<false>(src, coefficients);
  for (int32_t i = 0; i < 64; ++i) {
    dst[i] = static_cast<int16_t>(coefficients[i]);
  }
  return true;
}

bool BufferToolsGeneric::Dct8x8Inv16s(const int16_t* src, int16_t* dst)
{
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  int32_t samples[64];
  Transform<true>(src, samples);
  for (int32_t i = 0; i < 64; ++i) {
    // Kept to 16 bits; negative samples become 0, there is no upper limit.
    const int16_t v = static_cast<int16_t>(samples[i]);
    dst[i] = v < 0 ? int16_t{0} : v;
  }
  return true;
}

bool BufferToolsGeneric::Dct8x8Fwd8u(const uint8_t* src, int16_t* dst, const int32_t& ss)
{
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  int16_t block[64];
  if (!Convert8u16u(src, reinterpret_cast<uint16_t*>(block), 8, 8, ss, 16)) {
    return false;
  }
  return Dct8x8Fwd16s(block, dst);
}

bool BufferToolsGeneric::Dct8x8Inv8u(const int16_t* src, uint8_t* dst, const int32_t& ds)
{
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  int16_t block[64];
  if (!Dct8x8Inv16s(src, block)) {
    return false;
  }
  return Convert16u8u(reinterpret_cast<const uint16_t*>(block), dst, 8, 8, 16, ds);
}
