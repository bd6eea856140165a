/*
 * Implements a planar view that borrows its memory: sample operations walk each plane row by row,
 * while view operations only rewrite pointers and description. Rows are located by the shared
 * stride alone, so it must be right before a buffer of several rows is copied, filled or zeroed.
 * CopyTo relies on FitsInto for type and size, and Fill hands a clamped value of 0 to Zero. Sample
 * loops stop at four planes even when the channel count is larger.
 */
#include "foundations/imaging/VXBuffer2D.h"

#include <cstddef>
#include <cstring>

#include "foundations/imaging/VXRect.h"

VXBuffer2D::VXBuffer2D() = default;

VXBuffer2D::VXBuffer2D(int32_t width, int32_t height, uint32_t channels, uint32_t bits,
                       int32_t stride, bool isUnsigned)
    : VXBuffer2DInfo(width, height, channels, bits, isUnsigned)
{
  ClearPlanes(stride);
}

VXBuffer2D::VXBuffer2D(const VXBuffer2D& other) : VXBuffer2DInfo(other), stride_(other.stride_)
{
  for (uint32_t p = 0; p < kMaxPlanes; ++p) {
    planes_[p] = other.planes_[p];
  }
}

VXBuffer2D::~VXBuffer2D() = default;

bool VXBuffer2D::Save(const std::string& path, int32_t flags)
{
  return Save(path, nullptr, nullptr, flags);
}

bool VXBuffer2D::SetPlane(void* pointer, uint32_t index)
{
  if (index >= kMaxPlanes) {
    return false;
  }
  planes_[index] = static_cast<uint8_t*>(pointer);
  return true;
}

void VXBuffer2D::ClearPlanes(int32_t stride)
{
  stride_ = stride;
  for (auto& plane : planes_) {
    plane = nullptr;
  }
}

bool VXBuffer2D::IsValid() const
{
  return channels_ != 0 && planes_[0] != nullptr;
}

bool VXBuffer2D::FitsInto(const VXBuffer2D& other) const
{
  if (&other == this) {
    return true;
  }
  return IsCompatible(other) && other.width_ >= width_ && other.height_ >= height_;
}

bool VXBuffer2D::CopyTo(VXBuffer2D& destination) const
{
  if (!FitsInto(destination)) {
    return false;
  }
  if (&destination == this) {
    return true;
  }
  const int32_t rowBytes = GetRowBytes();
  const uint32_t planes = channels_ < kMaxPlanes ? channels_ : kMaxPlanes;
  for (uint32_t p = 0; p < planes; ++p) {
    const uint8_t* source = planes_[p];
    uint8_t* target = destination.planes_[p];
    // A null plane ends the copy with false, and planes before it have already been written.
    if (source == nullptr || target == nullptr) {
      return false;
    }
    for (int32_t row = 0; row < height_; ++row) {
      // Only the row's samples move, so destination padding keeps its bytes and the two strides
      // may differ. memmove allows a source row to overlap its own target row.
      std::memmove(target, source, static_cast<size_t>(rowBytes > 0 ? rowBytes : 0));
      source += stride_;
      target += destination.stride_;
    }
  }
  return true;
}

bool VXBuffer2D::GetSubBuffer(VXBuffer2D& destination, int32_t x, int32_t y, int32_t width,
                              int32_t height) const
{
  // Channels, container and stride are the same on both sides, so the destination may be this
  // buffer itself, which then narrows to the rectangle in place.
  destination.AssignDescription(*this);
  destination.width_ = width;
  destination.height_ = height;
  destination.stride_ = stride_;
  // With a 16-bit container and stride 64, x = 3 and y = 2 give 2 x 64 + 3 x 2 = 134 bytes, the
  // same for each plane.
  const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(y) * stride_ +
                                static_cast<std::ptrdiff_t>(x) * (GetContainerBits() / 8);
  for (uint32_t p = 0; p < kMaxPlanes; ++p) {
    // Views of unset planes stay unset rather than pointing at the offset from null.
    destination.planes_[p] =
        (p < channels_ && planes_[p] != nullptr) ? planes_[p] + offset : nullptr;
  }
  return true;
}

bool VXBuffer2D::GetSubBuffer(VXBuffer2D& destination, const VXRect& rect) const
{
  return GetSubBuffer(destination, rect.x, rect.y, rect.width, rect.height);
}

bool VXBuffer2D::GetPlane(VXBuffer2D& destination, uint32_t index) const
{
  if (index >= channels_ || index >= kMaxPlanes) {
    return false;
  }
  // Taken before ClearPlanes, because the destination may be this buffer and its pointers would
  // then be null.
  uint8_t* plane = planes_[index];
  destination.AssignDescription(*this);
  destination.ClearPlanes(stride_);
  destination.channels_ = 1;
  destination.planes_[0] = plane;
  return true;
}

bool VXBuffer2D::Fill(const int32_t& value)
{
  const int32_t v = Clamp(value);
  // Zero works on bytes, so this path does not depend on the container test below.
  if (v == 0) {
    return Zero();
  }
  const uint32_t container = GetContainerBits();
  if (container != 8 && container != 16 && container != 32) {
    return false;
  }
  const int32_t rowBytes = GetRowBytes();
  const uint32_t planes = channels_ < kMaxPlanes ? channels_ : kMaxPlanes;
  for (uint32_t p = 0; p < planes; ++p) {
    uint8_t* row0 = planes_[p];
    if (row0 == nullptr || width_ <= 0 || height_ <= 0) {
      continue;
    }
    // The first row is built sample by sample and then serves as the pattern for the other rows.
    // The wider samples go through memcpy, so a plane pointer need not be aligned for them.
    for (int32_t x = 0; x < width_; ++x) {
      if (container == 8) {
        row0[x] = static_cast<uint8_t>(v);
      } else if (container == 16) {
        const uint16_t sample = static_cast<uint16_t>(v);
        std::memcpy(row0 + 2 * x, &sample, 2);
      } else {
        const uint32_t sample = static_cast<uint32_t>(v);
        std::memcpy(row0 + 4 * static_cast<ptrdiff_t>(x), &sample, 4);
      }
    }
    uint8_t* row = row0;
    for (int32_t r = 1; r < height_; ++r) {
      row += stride_;
      std::memmove(row, row0, static_cast<size_t>(rowBytes));
    }
  }
  return true;
}

bool VXBuffer2D::Zero()
{
  const int32_t rowBytes = GetRowBytes();
  if (rowBytes <= 0) {
    return true;
  }
  const uint32_t planes = channels_ < kMaxPlanes ? channels_ : kMaxPlanes;
  for (uint32_t p = 0; p < planes; ++p) {
    uint8_t* row = planes_[p];
    // Unset planes are skipped, so zeroing a buffer without planes still returns true, where
    // CopyTo would return false.
    if (row == nullptr) {
      continue;
    }
    for (int32_t r = 0; r < height_; ++r, row += stride_) {
      std::memset(row, 0, static_cast<size_t>(rowBytes));
    }
  }
  return true;
}
