#pragma once

#include <cmath>
#include <cstdint>

#include "platform/twainabi/TwainDefinitions.h"

// Rounds half away from zero. Values beyond the FIX32 range saturate and NaN gives 0, so no
// float-to-integer conversion ever overflows.
inline TW_FIX32 FloatToFix32(float value)
{
  constexpr double kMin = -2147483648.0;
  constexpr double kMax = 2147483647.0;
  double scaled = static_cast<double>(value) * 65536.0;
  scaled = scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5;
  int32_t n = 0;
  if (std::isnan(scaled)) {
    n = 0;
  } else if (scaled <= kMin) {
    n = INT32_MIN;
  } else if (scaled >= kMax) {
    n = INT32_MAX;
  } else {
    n = static_cast<int32_t>(scaled);
  }
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(n >> 16);
  fix.Frac = static_cast<TW_UINT16>(static_cast<uint32_t>(n) & 0xffffu);
  return fix;
}

inline float Fix32ToFloat(TW_FIX32 fix)
{
  return static_cast<float>(fix.Whole) + static_cast<float>(fix.Frac) / 65536.0f;
}
