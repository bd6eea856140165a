#pragma once

#include <cstdint>
#include <string>

#include "foundations/imaging/VXBuffer2DInfo.h"

class VXBuffer2D;
class VXImageMemory;
struct VXRect;

// Progress of a file load or save: rows done (or the row reached); false aborts.
using VXImageProgressCallback = bool (*)(VXBuffer2D* buffer, int32_t rows, void* user);

// A planar buffer over memory owned elsewhere: up to four plane pointers and one row stride in
// bytes shared by all planes. Row r of plane p starts at plane p + r x stride. Never frees plane
// memory; copies are views on the same memory.
class VXBuffer2D : public VXBuffer2DInfo
{
public:
  static constexpr uint32_t kMaxPlanes = 4;

  VXBuffer2D();
  // The description and stride; all planes null until SetPlane.
  VXBuffer2D(int32_t width, int32_t height, uint32_t channels, uint32_t bits, int32_t stride,
             bool isUnsigned);
  // A view on the same memory: description, planes and stride.
  VXBuffer2D(const VXBuffer2D& other);
  ~VXBuffer2D() override;

  // Assigning a description copies only the description; planes and stride stay. Assigning a
  // whole buffer is not offered, so that nobody mistakes it for a pixel copy (use CopyTo).
  VXBuffer2D& operator=(const VXBuffer2D&) = delete;
  using VXBuffer2DInfo::operator=;
  void AssignDescription(const VXBuffer2DInfo& description)
  {
    VXBuffer2DInfo::operator=(description);
  }

  virtual bool Save(const std::string& path, VXImageProgressCallback callback, void* user,
                    int32_t flags);
  bool Save(const std::string& path, int32_t flags);

  uint8_t* GetPlanePtr(uint32_t index) const
  {
    return index < kMaxPlanes ? planes_[index] : nullptr;
  }
  template <class T>
  T* GetPlaneAs(uint32_t index) const
  {
    return reinterpret_cast<T*>(GetPlanePtr(index));
  }
  int32_t GetStride() const { return stride_; }
  void SetStride(int32_t stride) { stride_ = stride; }

  // index above 3: false, nothing changed. The channel count is not changed.
  bool SetPlane(void* pointer, uint32_t index);
  void ClearPlanes(int32_t stride = 0);
  // channels not 0 and plane 0 set.
  bool IsValid() const;
  // Compatible pixel type and at least as wide and high (or the same object).
  bool FitsInto(const VXBuffer2D& other) const;
  // Copies this buffer's samples into the top-left corner of the destination.
  bool CopyTo(VXBuffer2D& destination) const;
  // A view on a rectangle; the rectangle is not tested against this buffer.
  bool GetSubBuffer(VXBuffer2D& destination, int32_t x, int32_t y, int32_t width,
                    int32_t height) const;
  bool GetSubBuffer(VXBuffer2D& destination, const VXRect& rect) const;
  // A one-plane view; false for an index at or above channels.
  bool GetPlane(VXBuffer2D& destination, uint32_t index) const;
  // Every sample of every plane := the clamped value. Expects a valid, non-empty buffer.
  bool Fill(const int32_t& value);
  bool Zero();
  // The destination becomes an owned copy of this buffer.
  bool DuplicateInto(VXImageMemory& destination, uint32_t alignment) const;

protected:
  uint8_t* planes_[kMaxPlanes] = {nullptr, nullptr, nullptr, nullptr};
  int32_t stride_ = 0;
};
