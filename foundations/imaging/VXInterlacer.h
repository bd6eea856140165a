#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "foundations/imaging/CopierTemplate.h"
#include "foundations/imaging/InterlacerTemplate.h"
#include "foundations/imaging/VXBuffer2D.h"

// Line adapters between a planar buffer and interleaved rows, serving a codec band by band.
// One plane is copied row by row, three planes are (de)interleaved; other plane counts cannot
// be served. Row ranges are not tested against the buffer's height.

// The planes and geometry both directions hold.
class VXPlaneLines
{
public:
  VXPlaneLines(std::vector<uint8_t*> planes, int32_t width, int32_t height, uint32_t bits,
               int32_t stride, int32_t shift)
      : planes_(std::move(planes)), width_(width), height_(height), bits_(bits), stride_(stride),
        shift_(shift)
  {
  }
  virtual ~VXPlaneLines() = default;
  VXPlaneLines(const VXPlaneLines&) = delete;
  VXPlaneLines& operator=(const VXPlaneLines&) = delete;

protected:
  bool CanServe(int32_t rows) const { return !planes_.empty() && rows >= 0 && width_ >= 0; }
  // Row firstRow of plane p, as samples of T.
  template <class T>
  T* PlaneRow(size_t p, int32_t firstRow) const
  {
    return reinterpret_cast<T*>(planes_[p] + static_cast<std::ptrdiff_t>(firstRow) * stride_);
  }

  std::vector<uint8_t*> planes_;
  int32_t width_;
  int32_t height_;
  uint32_t bits_;
  int32_t stride_;
  int32_t shift_;
};

class VXInterlacer : public VXPlaneLines
{
public:
  using VXPlaneLines::VXPlaneLines;

  // Writes rows firstRow .. firstRow + rows - 1 of the planes as interleaved rows.
  virtual bool WriteRows(int32_t firstRow, void* destination, int32_t destinationStride,
                         int32_t rows) = 0;
};

class VXDeinterlacer : public VXPlaneLines
{
public:
  using VXPlaneLines::VXPlaneLines;

  // Reads interleaved rows into plane rows firstRow .. firstRow + rows - 1.
  virtual bool ReadRows(int32_t firstRow, const void* source, int32_t sourceStride,
                        int32_t rows) = 0;
};

namespace interlacer_detail {
inline std::vector<uint8_t*> PlanesOf(const VXBuffer2D& buffer)
{
  std::vector<uint8_t*> planes;
  const uint32_t count =
      buffer.GetChannels() < VXBuffer2D::kMaxPlanes ? buffer.GetChannels() : VXBuffer2D::kMaxPlanes;
  for (uint32_t p = 0; p < count; ++p) {
    planes.push_back(buffer.GetPlanePtr(p));
  }
  return planes;
}
} // namespace interlacer_detail

// S the plane sample type, D the interleaved one.
template <class S, class D>
class VXInterlacerTemplate : public VXInterlacer
{
public:
  VXInterlacerTemplate(std::vector<uint8_t*> planes, int32_t width, int32_t height, uint32_t bits,
                       int32_t stride, int32_t shift)
      : VXInterlacer(std::move(planes), width, height, bits, stride, shift)
  {
    if (planes_.size() == 1) {
      copier_.reset(new (std::nothrow) CopierShifterTemplate<S, D>(shift));
    } else if (planes_.size() == 3) {
      interlacer_.reset(new (std::nothrow) InterlacerShifterTemplate<S, D>(shift));
    }
  }

  bool WriteRows(int32_t firstRow, void* destination, int32_t destinationStride,
                 int32_t rows) override
  {
    if (!this->CanServe(rows)) {
      return false;
    }
    D* d = static_cast<D*>(destination);
    const auto count = static_cast<uint32_t>(width_);
    if (planes_.size() == 1 && copier_ && copier_->GetCopier() != nullptr) {
      return copier_->CopyRows(PlaneRow<const S>(0, firstRow), d, count,
                               static_cast<uint32_t>(rows), stride_, destinationStride);
    }
    if (planes_.size() == 3 && interlacer_ && interlacer_->GetInterlacer() != nullptr) {
      return interlacer_->GetInterlacer()->Rows(
          PlaneRow<const S>(0, firstRow), PlaneRow<const S>(1, firstRow),
          PlaneRow<const S>(2, firstRow), d, count, static_cast<uint32_t>(rows), stride_,
          destinationStride);
    }
    return false;
  }

private:
  std::unique_ptr<CopierShifterTemplate<S, D>> copier_;
  std::unique_ptr<InterlacerShifterTemplate<S, D>> interlacer_;
};

// S the interleaved sample type, D the plane one.
template <class S, class D>
class VXDeinterlacerTemplate : public VXDeinterlacer
{
public:
  VXDeinterlacerTemplate(std::vector<uint8_t*> planes, int32_t width, int32_t height, uint32_t bits,
                         int32_t stride, int32_t shift)
      : VXDeinterlacer(std::move(planes), width, height, bits, stride, shift)
  {
    if (planes_.size() == 1) {
      copier_.reset(new (std::nothrow) CopierShifterTemplate<S, D>(shift));
    } else if (planes_.size() == 3) {
      deinterlacer_.reset(new (std::nothrow) DeinterlacerShifterTemplate<S, D>(shift));
    }
  }

  bool ReadRows(int32_t firstRow, const void* source, int32_t sourceStride, int32_t rows) override
  {
    if (!this->CanServe(rows)) {
      return false;
    }
    const S* s = static_cast<const S*>(source);
    const auto count = static_cast<uint32_t>(width_);
    if (planes_.size() == 1 && copier_ && copier_->GetCopier() != nullptr) {
      return copier_->CopyRows(s, PlaneRow<D>(0, firstRow), count, static_cast<uint32_t>(rows),
                               sourceStride, stride_);
    }
    if (planes_.size() == 3 && deinterlacer_ && deinterlacer_->GetDeinterlacer() != nullptr) {
      return deinterlacer_->GetDeinterlacer()->DeinterlaceRows(
          s, PlaneRow<D>(0, firstRow), PlaneRow<D>(1, firstRow), PlaneRow<D>(2, firstRow), count,
          static_cast<uint32_t>(rows), sourceStride, stride_);
    }
    return false;
  }

private:
  std::unique_ptr<CopierShifterTemplate<S, D>> copier_;
  std::unique_ptr<DeinterlacerShifterTemplate<S, D>> deinterlacer_;
};

template <class S, class D>
class VXImageInterlacerTemplate : public VXInterlacerTemplate<S, D>
{
public:
  VXImageInterlacerTemplate(const VXBuffer2D& buffer, int32_t shift)
      : VXInterlacerTemplate<S, D>(interlacer_detail::PlanesOf(buffer), buffer.GetWidth(),
                                   buffer.GetHeight(), buffer.GetBits(), buffer.GetStride(), shift)
  {
  }
};

template <class S, class D>
class VXImageDeinterlacerTemplate : public VXDeinterlacerTemplate<S, D>
{
public:
  VXImageDeinterlacerTemplate(const VXBuffer2D& buffer, int32_t shift)
      : VXDeinterlacerTemplate<S, D>(interlacer_detail::PlanesOf(buffer), buffer.GetWidth(),
                                     buffer.GetHeight(), buffer.GetBits(), buffer.GetStride(),
                                     shift)
  {
  }
};

// The plane type follows the buffer's container (8 or 16 bits); the interleaved type is 8-bit
// exactly when bits - shift (as an unsigned difference) is at most 8. Null for other containers
// or when memory is short. The caller owns the result.
std::unique_ptr<VXInterlacer> CreateImageInterlacer(const VXBuffer2D& buffer, int32_t shift);
std::unique_ptr<VXDeinterlacer> CreateImageDeinterlacer(const VXBuffer2D& buffer, int32_t shift);
