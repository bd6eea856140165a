#pragma once

namespace velor::processing {

// The instruction sets a filter's vector passes may use; every width gives the same samples.
enum class VectorWidth
{
  Scalar,
  Avx2,
  Avx512
};

// The widest this processor runs (AVX-512 with its double- and quad-word, byte and word, and
// vector-length parts).
inline VectorWidth WidestVectors()
{
  if (__builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0 &&
      __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0) {
    return VectorWidth::Avx512;
  }
  return __builtin_cpu_supports("avx2") != 0 ? VectorWidth::Avx2 : VectorWidth::Scalar;
}

// True when the processor runs AVX2, asked once: the passes compiled for it are integer work or
// keep the generic forms' operations and roundings, so they give the same samples.
inline bool WideVectors()
{
  static const bool wide = __builtin_cpu_supports("avx2") != 0;
  return wide;
}

} // namespace velor::processing
