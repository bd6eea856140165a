#pragma once

// Row addressing for the kernel headers that the SSE2 and AVX2 sources both compile: internal
// linkage, so the copy built for one instruction set never stands in for the other.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

template <class T>
inline T* KernelRow(T* plane, int32_t step, int32_t row)
{
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) +
                              static_cast<ptrdiff_t>(step) * static_cast<ptrdiff_t>(row));
}

} // namespace
