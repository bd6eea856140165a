/*
 * Expands one plane of samples into rows holding each sample three times in a row. Both strides
 * are in bytes and are applied to the start of a row, so a negative stride fills a bottom-up
 * bitmap from a top-down plane. One variant passes samples through a borrowed converter, the other
 * copies samples of the same type directly. Pointers are not checked here, so callers must pass
 * readable and writable rows.
 */
#pragma once

#include <cstdint>

#include "foundations/imaging/ConvertorTemplate.h"
#include "foundations/imaging/CopierTemplate.h"

// Writes every sample of one plane three times: a grey pixel of a 24-bit row.
template <class S, class D>
class TriplerTemplateBase
{
public:
  explicit TriplerTemplateBase(ConvertorTemplate<S, D>* converter) : converter_(converter) {}
  virtual ~TriplerTemplateBase() = default;

  virtual bool Rows(const S* source, D* destination, uint32_t count, uint32_t rows,
                    int32_t sourceStride, int32_t destinationStride) = 0;

protected:
  // Not owned: the converter must outlive the tripler, which never deletes it.
  ConvertorTemplate<S, D>* converter_;
};

// Converts each sample once through the converter; Begin and End bracket the rows.
template <class S, class D>
class TriplerTemplateSerial : public TriplerTemplateBase<S, D>
{
public:
  explicit TriplerTemplateSerial(ConvertorTemplate<S, D>* converter)
      : TriplerTemplateBase<S, D>(converter)
  {
  }

  bool Rows(const S* source, D* destination, uint32_t count, uint32_t rows, int32_t sourceStride,
            int32_t destinationStride) override
  {
    Begin();
    for (uint32_t r = 0; r < rows; ++r) {
      const S* s = source;
      D* d = destination;
      uint32_t left = count;
      // Four samples per round: a count of 10 takes two rounds (8 samples, 24 outputs) and leaves
      // 2 for the loop below.
      for (; left >= 4; left -= 4, s += 4, d += 12) {
        for (int k = 0; k < 4; ++k) {
          const D v = this->converter_->Convert(s + k);
          d[3 * k] = v;
          d[3 * k + 1] = v;
          d[3 * k + 2] = v;
        }
      }
      for (; left > 0; --left, ++s, d += 3) {
        const D v = this->converter_->Convert(s);
        d[0] = v;
        d[1] = v;
        d[2] = v;
      }
      // Stepping from the row start, not from s and d, skips the padding whatever the count.
      source = velor::imaging::copier_detail::Advance(source, sourceStride);
      destination = velor::imaging::copier_detail::Advance(destination, destinationStride);
    }
    End();
    return true;
  }
  // Hooks for derived classes, each called once per Rows call, even for zero rows.
  virtual void Begin() {}
  virtual void End() {}
};

// The same-type tripler without a converter.
template <class T>
class SimpleTriplerTemplate
{
public:
  virtual ~SimpleTriplerTemplate() = default;
  virtual void Begin() {}
  virtual void End() {}

  bool Rows(const T* source, T* destination, uint32_t count, uint32_t rows, int32_t sourceStride,
            int32_t destinationStride)
  {
    Begin();
    for (uint32_t r = 0; r < rows; ++r) {
      const T* s = source;
      T* d = destination;
      // The destination row needs room for 3 * count samples; a count of 0 writes nothing and Rows
      // still returns true.
      for (uint32_t i = 0; i < count; ++i, ++s, d += 3) {
        d[0] = *s;
        d[1] = *s;
        d[2] = *s;
      }
      source = velor::imaging::copier_detail::Advance(source, sourceStride);
      destination = velor::imaging::copier_detail::Advance(destination, destinationStride);
    }
    End();
    return true;
  }
};
