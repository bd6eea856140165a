#pragma once

#include <cstdint>
#include <string>

#include "foundations/imaging/VXBufferInfo.h"

// Geometry of a planar image: width (samples per row) and height (rows).
class VXBuffer2DInfo : public VXBufferInfo
{
public:
  VXBuffer2DInfo() = default;
  VXBuffer2DInfo(int32_t width, int32_t height, uint32_t channels, uint32_t bits, bool isUnsigned);
  VXBuffer2DInfo(const VXBuffer2DInfo& other) = default;
  ~VXBuffer2DInfo() override;

  // Copies channels, bits, the unsigned flag, width and height; nothing else.
  VXBuffer2DInfo& operator=(const VXBuffer2DInfo& other);

  // Reads only the description of the file (no pixels).
  bool Load(const std::string& path, int32_t flags) override;

  int32_t GetWidth() const { return width_; }
  void SetWidth(int32_t width) { width_ = width; }
  int32_t GetHeight() const { return height_; }
  void SetHeight(int32_t height) { height_ = height; }

  // Bytes of one row without alignment.
  int32_t GetRowBytes() const;

protected:
  int32_t width_ = 0;
  int32_t height_ = 0;
};
