#pragma once

#include <cstdint>

// Minimum and maximum of two planes at once, in blocks of eight pairs; vector forms override
// OperateRun. A run shorter than eight does nothing; the caller finishes the row pair by pair.
template <class T>
class MinMax2BuffersTemplate
{
public:
  virtual ~MinMax2BuffersTemplate() = default;

  virtual void Begin() {}
  virtual void End() {}
  virtual void OperateRun(const T* a, const T* b, T* mn, T* mx, int32_t count)
  {
    for (int32_t i = 0; i + 8 <= count; i += 8) {
      for (int32_t k = i; k < i + 8; ++k) {
        Operate(a[k], b[k], mn[k], mx[k]);
      }
    }
  }

  // The smaller sample to mn and the other to mx; equal samples go to both alike.
  static void Operate(T a, T b, T& mn, T& mx)
  {
    if (a < b) {
      mn = a;
      mx = b;
    } else {
      mn = b;
      mx = a;
    }
  }
};
