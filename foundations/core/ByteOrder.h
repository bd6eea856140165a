#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Little- and big-endian integers and floats in byte buffers: the one place that knows how a
// multi-byte number is laid out in a file, a stream or a record. Single values are read and
// written byte by byte (constexpr, any alignment, any host); whole rows of 16-bit samples go
// through a bulk copy or a vectorised swap.
namespace velor::core {

enum class Endian
{
  Little,
  Big,
};

constexpr Endian kHostEndian =
    std::endian::native == std::endian::big ? Endian::Big : Endian::Little;

namespace byteorder_detail {

template <typename T>
using UnsignedOf =
    std::conditional_t<sizeof(T) == 1, uint8_t,
                       std::conditional_t<sizeof(T) == 2, uint16_t,
                                          std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

template <typename T>
constexpr bool kSupported = (std::is_integral_v<T> ||
                             std::is_floating_point_v<T>)&&(sizeof(T) == 1 || sizeof(T) == 2 ||
                                                            sizeof(T) == 4 || sizeof(T) == 8);

} // namespace byteorder_detail

// The number of type T stored at bytes[0 .. sizeof(T)) in the given order.
template <typename T>
constexpr T Load(const uint8_t* bytes, Endian order)
{
  static_assert(byteorder_detail::kSupported<T>);
  using U = byteorder_detail::UnsignedOf<T>;
  U value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    const size_t shift = order == Endian::Little ? 8 * i : 8 * (sizeof(T) - 1 - i);
    value = static_cast<U>(value | static_cast<U>(static_cast<U>(bytes[i]) << shift));
  }
  return std::bit_cast<T>(value);
}

// Stores the number at bytes[0 .. sizeof(T)) in the given order.
template <typename T>
constexpr void Store(uint8_t* bytes, T number, Endian order)
{
  static_assert(byteorder_detail::kSupported<T>);
  using U = byteorder_detail::UnsignedOf<T>;
  const U value = std::bit_cast<U>(number);
  for (size_t i = 0; i < sizeof(T); ++i) {
    const size_t shift = order == Endian::Little ? 8 * i : 8 * (sizeof(T) - 1 - i);
    bytes[i] = static_cast<uint8_t>(value >> shift);
  }
}

template <typename T>
constexpr T LoadLittle(const uint8_t* bytes)
{
  return Load<T>(bytes, Endian::Little);
}

template <typename T>
constexpr T LoadBig(const uint8_t* bytes)
{
  return Load<T>(bytes, Endian::Big);
}

template <typename T>
constexpr void StoreLittle(uint8_t* bytes, T number)
{
  Store<T>(bytes, number, Endian::Little);
}

template <typename T>
constexpr void StoreBig(uint8_t* bytes, T number)
{
  Store<T>(bytes, number, Endian::Big);
}

// Overloads for text buffers (std::string, char arrays), which hold the same bytes.
template <typename T>
inline T Load(const char* bytes, Endian order)
{
  return Load<T>(reinterpret_cast<const uint8_t*>(bytes), order);
}

template <typename T>
inline T LoadLittle(const char* bytes)
{
  return Load<T>(bytes, Endian::Little);
}

template <typename T>
inline T LoadBig(const char* bytes)
{
  return Load<T>(bytes, Endian::Big);
}

template <typename T>
inline void Store(char* bytes, T number, Endian order)
{
  Store<T>(reinterpret_cast<uint8_t*>(bytes), number, order);
}

// Appends the number's bytes in the given order to a byte container (std::string,
// std::vector<uint8_t>, ...).
template <typename T, typename Container>
inline void Append(Container& out, T number, Endian order)
{
  uint8_t bytes[sizeof(T)];
  Store<T>(bytes, number, order);
  for (uint8_t byte : bytes)
    out.push_back(static_cast<typename Container::value_type>(byte));
}

template <typename T, typename Container>
inline void AppendLittle(Container& out, T number)
{
  Append<T>(out, number, Endian::Little);
}

template <typename T, typename Container>
inline void AppendBig(Container& out, T number)
{
  Append<T>(out, number, Endian::Big);
}

// Reads `count` 16-bit values stored in the given order into host values: a plain copy when the
// order is the host's, a vectorised swap otherwise. Source and target may have any alignment
// but must not overlap.
inline void LoadRow16(const uint8_t* source, uint16_t* target, size_t count, Endian order)
{
  if (order == kHostEndian) {
    std::memcpy(target, source, count * 2);
    return;
  }
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
    const __m128i swapped = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), swapped);
  }
#endif
  for (; i < count; ++i)
    target[i] = Load<uint16_t>(source + 2 * i, order);
}

} // namespace velor::core
