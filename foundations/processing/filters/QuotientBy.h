#pragma once

#include <cstdint>
#include <type_traits>

namespace velor::processing {

// Unsigned division by a divisor fixed for a whole loop, without a hardware division per sample:
// a multiply by the rounded-down reciprocal gives the quotient or one less, and one comparison of
// the remainder corrects it. Every quotient equals n / d exactly (U is uint32_t or uint64_t).
template <class U>
class QuotientBy
{
  static_assert(std::is_same_v<U, uint32_t> || std::is_same_v<U, uint64_t>);
  using Product = std::conditional_t<sizeof(U) == 4, uint64_t, unsigned __int128>;

public:
  // d must not be 0.
  explicit QuotientBy(U d) : divisor_(d), reciprocal_(d == 0 ? U{0} : static_cast<U>(~U{0} / d)) {}

  U operator()(U n) const
  {
    // reciprocal_ >= 2^N / d - 1, so n x reciprocal_ / 2^N lies in (n / d - 1, n / d].
    const auto q = static_cast<U>((static_cast<Product>(n) * reciprocal_) >> (sizeof(U) * 8));
    const auto r = static_cast<U>(n - q * divisor_);
    return static_cast<U>(q + (r >= divisor_ ? 1u : 0u));
  }

  U Divisor() const { return divisor_; }

private:
  U divisor_;
  U reciprocal_;
};

} // namespace velor::processing
