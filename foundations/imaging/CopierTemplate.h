#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "foundations/imaging/ConvertorTemplate.h"

// Strides are in bytes and may be negative (walking towards lower addresses).
namespace velor::imaging::copier_detail {
template <class T>
inline const T* Advance(const T* p, int32_t stride)
{
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(p) + stride);
}
template <class T>
inline T* Advance(T* p, int32_t stride)
{
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(p) + stride);
}
} // namespace velor::imaging::copier_detail

// Row copier over a converter (not owned).
template <class S, class D>
class CopierTemplate
{
public:
  explicit CopierTemplate(ConvertorTemplate<S, D>* converter) : converter_(converter) {}
  virtual ~CopierTemplate() = default;

  // Groups of eight while at least eight remain, then four, two, one by the count's bits.
  void CopySamples(const S* source, D* destination, uint32_t count)
  {
    for (uint32_t i = count / 8; i > 0; --i) {
      for (int k = 0; k < 8; ++k) {
        destination[k] = converter_->Convert(source + k);
      }
      source += 8;
      destination += 8;
    }
    for (uint32_t group = 4; group > 0; group >>= 1) {
      if (count & group) {
        for (uint32_t k = 0; k < group; ++k) {
          destination[k] = converter_->Convert(source + k);
        }
        source += group;
        destination += group;
      }
    }
  }

  bool CopyRows(const S* source, D* destination, uint32_t count, uint32_t rows,
                int32_t sourceStride, int32_t destinationStride)
  {
    for (uint32_t r = 0; r < rows; ++r) {
      CopySamples(source, destination, count);
      source = velor::imaging::copier_detail::Advance(source, sourceStride);
      destination = velor::imaging::copier_detail::Advance(destination, destinationStride);
    }
    return true;
  }

protected:
  ConvertorTemplate<S, D>* converter_;
};

// Same-type copy by blocks: one block when both strides equal the row length.
template <class T>
class SimpleCopierTemplate
{
public:
  virtual ~SimpleCopierTemplate() = default;

  bool CopyRows(const T* source, T* destination, uint32_t count, uint32_t rows,
                int32_t sourceStride, int32_t destinationStride)
  {
    const size_t rowBytes = static_cast<size_t>(count) * sizeof(T);
    if (rows == 0 || rowBytes == 0) {
      return true;
    }
    if (static_cast<int64_t>(sourceStride) == static_cast<int64_t>(rowBytes) &&
        sourceStride == destinationStride) {
      std::memmove(destination, source, rowBytes * rows);
      return true;
    }
    for (uint32_t r = 0; r < rows; ++r) {
      std::memmove(destination, source, rowBytes);
      source = velor::imaging::copier_detail::Advance(source, sourceStride);
      destination = velor::imaging::copier_detail::Advance(destination, destinationStride);
    }
    return true;
  }
};

// Holds the converter of CopierHelperTemplate so it exists before the copier part uses it.
template <class S, class D>
struct CopierHelperBaseTemplate
{
  CastTemplate<S, D> cast_;
};

template <class T>
struct CopierHelperBaseTemplate<T, T>
{
  CastTemplate<T, T> cast_;
  SimpleCopierTemplate<T> simple_;
};

// A copier that casts; for equal types its CopyRows is the block copy.
template <class S, class D>
class CopierHelperTemplate : public CopierHelperBaseTemplate<S, D>, public CopierTemplate<S, D>
{
public:
  CopierHelperTemplate() : CopierTemplate<S, D>(&this->cast_) {}
  virtual bool CopyRows(const S* source, D* destination, uint32_t count, uint32_t rows,
                        int32_t sourceStride, int32_t destinationStride)
  {
    if constexpr (std::is_same_v<S, D>) {
      return this->simple_.CopyRows(source, destination, count, rows, sourceStride,
                                    destinationStride);
    } else {
      return CopierTemplate<S, D>::CopyRows(source, destination, count, rows, sourceStride,
                                            destinationStride);
    }
  }
};

// One-plane copier with a bit shift: positive shifts right (reducing depth), negative left,
// 0 casts (a block copy for equal types).
template <class S, class D>
class CopierShifterTemplate
{
public:
  explicit CopierShifterTemplate(int32_t shift)
  {
    if (shift < 0) {
      converter_.reset(new (std::nothrow) LeftShifterTemplate<S, D>(-shift));
    } else if (shift > 0) {
      converter_.reset(new (std::nothrow) RightShifterTemplate<S, D>(shift));
    }
    if (shift != 0) {
      if (converter_) {
        copier_.reset(new (std::nothrow) CopierTemplate<S, D>(converter_.get()));
      }
    } else {
      helper_ = new (std::nothrow) CopierHelperTemplate<S, D>();
      copier_.reset(helper_);
    }
  }
  virtual ~CopierShifterTemplate()
  {
    copier_.reset();
    converter_.reset();
  }

  CopierShifterTemplate(const CopierShifterTemplate&) = delete;
  CopierShifterTemplate& operator=(const CopierShifterTemplate&) = delete;

  // The row copier; null when it could not be made.
  CopierTemplate<S, D>* GetCopier() const { return copier_.get(); }

  // Copies rows through the copier (the block copy for shift 0 and equal types).
  bool CopyRows(const S* source, D* destination, uint32_t count, uint32_t rows,
                int32_t sourceStride, int32_t destinationStride) const
  {
    if (helper_ != nullptr) {
      return helper_->CopyRows(source, destination, count, rows, sourceStride, destinationStride);
    }
    if (!copier_) {
      return false;
    }
    return copier_->CopyRows(source, destination, count, rows, sourceStride, destinationStride);
  }

private:
  std::unique_ptr<ConvertorTemplate<S, D>> converter_;
  std::unique_ptr<CopierTemplate<S, D>> copier_;
  CopierHelperTemplate<S, D>* helper_ = nullptr; // the copier when shift is 0
};
