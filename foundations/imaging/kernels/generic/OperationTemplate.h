#pragma once

#include <cstdint>

// Sample-by-sample combination of two planes: Operate chooses one of two samples, Operate8 does
// eight neighbours and OperateRun a run whose length is a multiple of eight. Vector forms
// override OperateRun and must choose exactly as Operate does.
template <class T>
class OperationTemplate
{
public:
  virtual ~OperationTemplate() = default;

  virtual void Begin() {}
  virtual void End() {}
  virtual T Operate(T a, T b) = 0;
  virtual void Operate8(const T* a, const T* b, T* d)
  {
    for (int32_t i = 0; i < 8; ++i) {
      d[i] = Operate(a[i], b[i]);
    }
  }
  // A run shorter than eight does nothing; the caller finishes the row with Operate.
  virtual void OperateRun(const T* a, const T* b, T* d, int32_t count)
  {
    for (int32_t i = 0; i + 8 <= count; i += 8) {
      Operate8(a + i, b + i, d + i);
    }
  }
};

template <class T>
class Max2BuffersTemplate : public OperationTemplate<T>
{
public:
  T Operate(T a, T b) override { return b < a ? a : b; }
};

template <class T>
class Min2BuffersTemplate : public OperationTemplate<T>
{
public:
  T Operate(T a, T b) override { return a < b ? a : b; }
};
