#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "foundations/imaging/ConvertorTemplate.h"
#include "foundations/imaging/CopierTemplate.h"

// Row templates between three planes (one common stride) and interleaved rows holding three
// samples per pixel in plane order. Strides in bytes (negative ones walk upwards); counts in
// pixels.

namespace velor::imaging::interlacer_detail {
// Calls row(p0, p1, p2, line) for each of `rows` rows: the three planes step by planeStride and
// the interleaved line by lineStride.
template <class P, class L, class Row>
void ForEachRow(P* p0, P* p1, P* p2, L* line, uint32_t rows, int32_t planeStride,
                int32_t lineStride, Row row)
{
  for (uint32_t r = 0; r < rows; ++r) {
    row(p0, p1, p2, line);
    p0 = velor::imaging::copier_detail::Advance(p0, planeStride);
    p1 = velor::imaging::copier_detail::Advance(p1, planeStride);
    p2 = velor::imaging::copier_detail::Advance(p2, planeStride);
    line = velor::imaging::copier_detail::Advance(line, lineStride);
  }
}

// pixel(i) for i = 0 .. count - 1, unrolled four at a time.
template <class Pixel>
void ForEachPixelByFour(uint32_t count, Pixel pixel)
{
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    pixel(i);
    pixel(i + 1);
    pixel(i + 2);
    pixel(i + 3);
  }
  for (; i < count; ++i) {
    pixel(i);
  }
}
} // namespace velor::imaging::interlacer_detail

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
    velor::imaging::interlacer_detail::ForEachRow(
        plane0, plane1, plane2, destination, rows, planeStride, destinationStride,
        [&](const S* p0, const S* p1, const S* p2, D* d) {
          velor::imaging::interlacer_detail::ForEachPixelByFour(count, [&](uint32_t i) {
            d[3 * i] = c.Convert(p0 + i);
            d[3 * i + 1] = c.Convert(p1 + i);
            d[3 * i + 2] = c.Convert(p2 + i);
          });
        });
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
    velor::imaging::interlacer_detail::ForEachRow(
        plane0, plane1, plane2, source, rows, planeStride, sourceStride,
        [&](D* p0, D* p1, D* p2, const S* s) {
          velor::imaging::interlacer_detail::ForEachPixelByFour(count, [&](uint32_t i) {
            p0[i] = c.Convert(s + 3 * i);
            p1[i] = c.Convert(s + 3 * i + 1);
            p2[i] = c.Convert(s + 3 * i + 2);
          });
        });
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
    velor::imaging::interlacer_detail::ForEachRow(
        plane0, plane1, plane2, destination, rows, planeStride, destinationStride,
        [count](const T* p0, const T* p1, const T* p2, T* d) {
          for (uint32_t g = count / 8; g > 0; --g) {
            Group(p0, p1, p2, d, 8);
          }
          for (uint32_t group = 4; group > 0; group >>= 1) {
            if (count & group) {
              Group(p0, p1, p2, d, group);
            }
          }
        });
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
    velor::imaging::interlacer_detail::ForEachRow(plane0, plane1, plane2, source, rows, planeStride,
                                                  sourceStride,
                                                  [count](T* p0, T* p1, T* p2, const T* s) {
                                                    for (uint32_t i = 0; i < count; ++i) {
                                                      p0[i] = s[3 * i];
                                                      p1[i] = s[3 * i + 1];
                                                      p2[i] = s[3 * i + 2];
                                                    }
                                                  });
    End();
    return true;
  }
};

namespace velor::imaging::interlacer_detail {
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
} // namespace velor::imaging::interlacer_detail

// Owns a shifter (cast for shift 0) and the row template Row built over it; the row template
// is null when memory was short.
template <class S, class D, class Row>
class RowShifterTemplate
{
public:
  explicit RowShifterTemplate(int32_t shift)
      : converter_(velor::imaging::interlacer_detail::NewShifter<S, D>(shift))
  {
    if (converter_) {
      row_.reset(new (std::nothrow) Row(converter_.get()));
    }
  }
  virtual ~RowShifterTemplate()
  {
    row_.reset();
    converter_.reset();
  }
  RowShifterTemplate(const RowShifterTemplate&) = delete;
  RowShifterTemplate& operator=(const RowShifterTemplate&) = delete;

protected:
  Row* GetRow() const { return row_.get(); }

private:
  std::unique_ptr<ConvertorTemplate<S, D>> converter_;
  std::unique_ptr<Row> row_;
};

// A planes-to-rows template built from a shift.
template <class S, class D>
class InterlacerShifterTemplate : public RowShifterTemplate<S, D, InterlacerTemplateSerial<S, D>>
{
public:
  using RowShifterTemplate<S, D, InterlacerTemplateSerial<S, D>>::RowShifterTemplate;
  InterlacerTemplateSerial<S, D>* GetInterlacer() const { return this->GetRow(); }
};

// A rows-to-planes template built from a shift.
template <class S, class D>
class DeinterlacerShifterTemplate : public RowShifterTemplate<S, D, DeinterlacerTemplate<S, D>>
{
public:
  using RowShifterTemplate<S, D, DeinterlacerTemplate<S, D>>::RowShifterTemplate;
  DeinterlacerTemplate<S, D>* GetDeinterlacer() const { return this->GetRow(); }
};
