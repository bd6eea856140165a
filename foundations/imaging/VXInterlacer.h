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

namespace velor::imaging::interlacer_detail {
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
} // namespace velor::imaging::interlacer_detail

// The converters an adapter drives: a copier for one plane, a row template for three, neither
// for other plane counts (or when memory was short).
template <class Base, class S, class D, class RowShifter>
class VXLineAdapterTemplate : public Base
{
public:
  VXLineAdapterTemplate(std::vector<uint8_t*> planes, int32_t width, int32_t height, uint32_t bits,
                        int32_t stride, int32_t shift)
      : Base(std::move(planes), width, height, bits, stride, shift)
  {
    if (this->planes_.size() == 1) {
      copier_.reset(new (std::nothrow) CopierShifterTemplate<S, D>(shift));
    } else if (this->planes_.size() == 3) {
      rows_.reset(new (std::nothrow) RowShifter(shift));
    }
  }

protected:
  CopierShifterTemplate<S, D>* OnePlane() const
  {
    return copier_ && copier_->GetCopier() != nullptr ? copier_.get() : nullptr;
  }
  RowShifter* ThreePlanes() const { return rows_.get(); }

private:
  std::unique_ptr<CopierShifterTemplate<S, D>> copier_;
  std::unique_ptr<RowShifter> rows_;
};

// S the plane sample type, D the interleaved one.
template <class S, class D>
class VXInterlacerTemplate
    : public VXLineAdapterTemplate<VXInterlacer, S, D, InterlacerShifterTemplate<S, D>>
{
public:
  using VXLineAdapterTemplate<VXInterlacer, S, D,
                              InterlacerShifterTemplate<S, D>>::VXLineAdapterTemplate;

  bool WriteRows(int32_t firstRow, void* destination, int32_t destinationStride,
                 int32_t rows) override
  {
    if (!this->CanServe(rows)) {
      return false;
    }
    D* d = static_cast<D*>(destination);
    const auto count = static_cast<uint32_t>(this->width_);
    const auto rowCount = static_cast<uint32_t>(rows);
    const int32_t stride = this->stride_;
    if (auto* copier = this->OnePlane()) {
      return copier->CopyRows(this->template PlaneRow<const S>(0, firstRow), d, count, rowCount,
                              stride, destinationStride);
    }
    InterlacerShifterTemplate<S, D>* shifter = this->ThreePlanes();
    if (shifter != nullptr && shifter->GetInterlacer() != nullptr) {
      return shifter->GetInterlacer()->Rows(this->template PlaneRow<const S>(0, firstRow),
                                            this->template PlaneRow<const S>(1, firstRow),
                                            this->template PlaneRow<const S>(2, firstRow), d, count,
                                            rowCount, stride, destinationStride);
    }
    return false;
  }
};

// S the interleaved sample type, D the plane one.
template <class S, class D>
class VXDeinterlacerTemplate
    : public VXLineAdapterTemplate<VXDeinterlacer, S, D, DeinterlacerShifterTemplate<S, D>>
{
public:
  using VXLineAdapterTemplate<VXDeinterlacer, S, D,
                              DeinterlacerShifterTemplate<S, D>>::VXLineAdapterTemplate;

  bool ReadRows(int32_t firstRow, const void* source, int32_t sourceStride, int32_t rows) override
  {
    if (!this->CanServe(rows)) {
      return false;
    }
    const S* s = static_cast<const S*>(source);
    const auto count = static_cast<uint32_t>(this->width_);
    const auto rowCount = static_cast<uint32_t>(rows);
    const int32_t stride = this->stride_;
    if (auto* copier = this->OnePlane()) {
      return copier->CopyRows(s, this->template PlaneRow<D>(0, firstRow), count, rowCount,
                              sourceStride, stride);
    }
    DeinterlacerShifterTemplate<S, D>* shifter = this->ThreePlanes();
    if (shifter != nullptr && shifter->GetDeinterlacer() != nullptr) {
      return shifter->GetDeinterlacer()->DeinterlaceRows(
          s, this->template PlaneRow<D>(0, firstRow), this->template PlaneRow<D>(1, firstRow),
          this->template PlaneRow<D>(2, firstRow), count, rowCount, sourceStride, stride);
    }
    return false;
  }
};

template <class S, class D>
class VXImageInterlacerTemplate : public VXInterlacerTemplate<S, D>
{
public:
  VXImageInterlacerTemplate(const VXBuffer2D& buffer, int32_t shift)
      : VXInterlacerTemplate<S, D>(velor::imaging::interlacer_detail::PlanesOf(buffer),
                                   buffer.GetWidth(), buffer.GetHeight(), buffer.GetBits(),
                                   buffer.GetStride(), shift)
  {
  }
};

template <class S, class D>
class VXImageDeinterlacerTemplate : public VXDeinterlacerTemplate<S, D>
{
public:
  VXImageDeinterlacerTemplate(const VXBuffer2D& buffer, int32_t shift)
      : VXDeinterlacerTemplate<S, D>(velor::imaging::interlacer_detail::PlanesOf(buffer),
                                     buffer.GetWidth(), buffer.GetHeight(), buffer.GetBits(),
                                     buffer.GetStride(), shift)
  {
  }
};

namespace velor::imaging {

// The plane type follows the buffer's container (8 or 16 bits); the interleaved type is 8-bit
// exactly when bits - shift (as an unsigned difference) is at most 8. Null for other containers
// or when memory is short. The caller owns the result.
std::unique_ptr<VXInterlacer> CreateImageInterlacer(const VXBuffer2D& buffer, int32_t shift);
std::unique_ptr<VXDeinterlacer> CreateImageDeinterlacer(const VXBuffer2D& buffer, int32_t shift);

} // namespace velor::imaging
