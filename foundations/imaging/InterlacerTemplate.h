#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "foundations/imaging/ConvertorTemplate.h"
#include "foundations/imaging/CopierTemplate.h"

// Row templates between three planes (one common stride) and interleaved rows holding three
// samples per pixel in plane order. Strides in bytes (negative ones walk upwards); counts in
// pixels.

// Planes of type S to interleaved rows of type D through a converter (not owned).
template <class S, class D>
class InterlacerTemplateBase
{
public:
  explicit InterlacerTemplateBase(ConvertorTemplate<S, D>* converter) : converter_(converter) {}
  virtual ~InterlacerTemplateBase() = default;

  virtual bool Rows(const S* plane0, const S* plane1, const S* plane2, D* destination,
                    uint32_t count, uint32_t rows, int32_t planeStride,
                    int32_t destinationStride) = 0;

protected:
  ConvertorTemplate<S, D>* converter_;
};

template <class S, class D>
class InterlacerTemplateSerial : public InterlacerTemplateBase<S, D>
{
public:
  explicit InterlacerTemplateSerial(ConvertorTemplate<S, D>* converter)
      : InterlacerTemplateBase<S, D>(converter)
  {
  }

  bool Rows(const S* plane0, const S* plane1, const S* plane2, D* destination, uint32_t count,
            uint32_t rows, int32_t planeStride, int32_t destinationStride) override
  {
    ConvertorTemplate<S, D>& c = *this->converter_;
    Begin();
    for (uint32_t r = 0; r < rows; ++r) {
      uint32_t i = 0;
      D* d = destination;
      for (; i + 4 <= count; i += 4, d += 12) {
        for (uint32_t k = 0; k < 4; ++k) {
          d[3 * k] = c.Convert(plane0 + i + k);
          d[3 * k + 1] = c.Convert(plane1 + i + k);
          d[3 * k + 2] = c.Convert(plane2 + i + k);
        }
      }
      for (; i < count; ++i, d += 3) {
        d[0] = c.Convert(plane0 + i);
        d[1] = c.Convert(plane1 + i);
        d[2] = c.Convert(plane2 + i);
      }
      plane0 = copier_detail::Advance(plane0, planeStride);
      plane1 = copier_detail::Advance(plane1, planeStride);
      plane2 = copier_detail::Advance(plane2, planeStride);
      destination = copier_detail::Advance(destination, destinationStride);
    }
    End();
    return true;
  }
  virtual void Begin() {}
  virtual void End() {}
};

// Interleaved rows of type S to planes of type D through a converter (not owned).
template <class S, class D>
class DeinterlacerTemplate
{
public:
  explicit DeinterlacerTemplate(ConvertorTemplate<S, D>* converter) : converter_(converter) {}
  virtual ~DeinterlacerTemplate() = default;
  virtual void Begin() {}
  virtual void End() {}

  bool DeinterlaceRows(const S* source, D* plane0, D* plane1, D* plane2, uint32_t count,
                       uint32_t rows, int32_t sourceStride, int32_t planeStride)
  {
    ConvertorTemplate<S, D>& c = *converter_;
    Begin();
    for (uint32_t r = 0; r < rows; ++r) {
      uint32_t i = 0;
      const S* s = source;
      for (; i + 4 <= count; i += 4, s += 12) {
        for (uint32_t k = 0; k < 4; ++k) {
          plane0[i + k] = c.Convert(s + 3 * k);
          plane1[i + k] = c.Convert(s + 3 * k + 1);
          plane2[i + k] = c.Convert(s + 3 * k + 2);
        }
      }
      for (; i < count; ++i, s += 3) {
        plane0[i] = c.Convert(s);
        plane1[i] = c.Convert(s + 1);
        plane2[i] = c.Convert(s + 2);
      }
      source = copier_detail::Advance(source, sourceStride);
      plane0 = copier_detail::Advance(plane0, planeStride);
      plane1 = copier_detail::Advance(plane1, planeStride);
      plane2 = copier_detail::Advance(plane2, planeStride);
    }
    End();
    return true;
  }

protected:
  ConvertorTemplate<S, D>* converter_;
};

// Interleaving without conversion: groups of eight pixels, then four, two and one.
template <class T>
class SimpleReinterlacerTemplate
{
public:
  virtual ~SimpleReinterlacerTemplate() = default;
  virtual void Begin() {}
  virtual void End() {}

  bool ReinterlaceRows(const T* plane0, const T* plane1, const T* plane2, T* destination,
                       uint32_t count, uint32_t rows, int32_t planeStride,
                       int32_t destinationStride)
  {
    for (uint32_t r = 0; r < rows; ++r) {
      const T* p0 = plane0;
      const T* p1 = plane1;
      const T* p2 = plane2;
      T* d = destination;
      for (uint32_t g = count / 8; g > 0; --g) {
        Group(p0, p1, p2, d, 8);
      }
      for (uint32_t group = 4; group > 0; group >>= 1) {
        if (count & group) {
          Group(p0, p1, p2, d, group);
        }
      }
      plane0 = copier_detail::Advance(plane0, planeStride);
      plane1 = copier_detail::Advance(plane1, planeStride);
      plane2 = copier_detail::Advance(plane2, planeStride);
      destination = copier_detail::Advance(destination, destinationStride);
    }
    return true;
  }

private:
  static void Group(const T*& p0, const T*& p1, const T*& p2, T*& d, uint32_t pixels)
  {
    for (uint32_t k = 0; k < pixels; ++k) {
      d[3 * k] = p0[k];
      d[3 * k + 1] = p1[k];
      d[3 * k + 2] = p2[k];
    }
    p0 += pixels;
    p1 += pixels;
    p2 += pixels;
    d += 3 * pixels;
  }
};

// The interleaving writer is known by both names.
template <class T>
using SimpleInterlacerTemplate = SimpleReinterlacerTemplate<T>;

template <class T>
class SimpleDeinterlacerTemplate
{
public:
  virtual ~SimpleDeinterlacerTemplate() = default;
  virtual void Begin() {}
  virtual void End() {}

  bool DeinterlaceRows(const T* source, T* plane0, T* plane1, T* plane2, uint32_t count,
                       uint32_t rows, int32_t sourceStride, int32_t planeStride)
  {
    Begin();
    for (uint32_t r = 0; r < rows; ++r) {
      const T* s = source;
      for (uint32_t i = 0; i < count; ++i, s += 3) {
        plane0[i] = s[0];
        plane1[i] = s[1];
        plane2[i] = s[2];
      }
      source = copier_detail::Advance(source, sourceStride);
      plane0 = copier_detail::Advance(plane0, planeStride);
      plane1 = copier_detail::Advance(plane1, planeStride);
      plane2 = copier_detail::Advance(plane2, planeStride);
    }
    End();
    return true;
  }
};

namespace interlacer_detail {
// Cast for shift 0, left shift for a negative shift, right shift for a positive one.
template <class S, class D>
ConvertorTemplate<S, D>* NewShifter(int32_t shift)
{
  if (shift < 0) {
    return new (std::nothrow) LeftShifterTemplate<S, D>(-shift);
  }
  if (shift > 0) {
    return new (std::nothrow) RightShifterTemplate<S, D>(shift);
  }
  return new (std::nothrow) CastTemplate<S, D>();
}
} // namespace interlacer_detail

// A planes-to-rows template built from a shift; null row template when memory was short.
template <class S, class D>
class InterlacerShifterTemplate
{
public:
  explicit InterlacerShifterTemplate(int32_t shift)
      : converter_(interlacer_detail::NewShifter<S, D>(shift))
  {
    if (converter_) {
      interlacer_.reset(new (std::nothrow) InterlacerTemplateSerial<S, D>(converter_.get()));
    }
  }
  virtual ~InterlacerShifterTemplate()
  {
    interlacer_.reset();
    converter_.reset();
  }
  InterlacerShifterTemplate(const InterlacerShifterTemplate&) = delete;
  InterlacerShifterTemplate& operator=(const InterlacerShifterTemplate&) = delete;

  InterlacerTemplateSerial<S, D>* GetInterlacer() const { return interlacer_.get(); }

private:
  std::unique_ptr<ConvertorTemplate<S, D>> converter_;
  std::unique_ptr<InterlacerTemplateSerial<S, D>> interlacer_;
};

// A rows-to-planes template built from a shift.
template <class S, class D>
class DeinterlacerShifterTemplate
{
public:
  explicit DeinterlacerShifterTemplate(int32_t shift)
      : converter_(interlacer_detail::NewShifter<S, D>(shift))
  {
    if (converter_) {
      deinterlacer_.reset(new (std::nothrow) DeinterlacerTemplate<S, D>(converter_.get()));
    }
  }
  virtual ~DeinterlacerShifterTemplate()
  {
    deinterlacer_.reset();
    converter_.reset();
  }
  DeinterlacerShifterTemplate(const DeinterlacerShifterTemplate&) = delete;
  DeinterlacerShifterTemplate& operator=(const DeinterlacerShifterTemplate&) = delete;

  DeinterlacerTemplate<S, D>* GetDeinterlacer() const { return deinterlacer_.get(); }

private:
  std::unique_ptr<ConvertorTemplate<S, D>> converter_;
  std::unique_ptr<DeinterlacerTemplate<S, D>> deinterlacer_;
};
