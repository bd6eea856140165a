#pragma once

#include <cstdint>
#include <string>

#include "foundations/imaging/VXPixelType.h"

// Flags of the file operations (load, save, describe).
enum VXImageFileFlags : int32_t
{
  VXIMAGE_THUMBNAIL = 0x1,
  VXIMAGE_SCALE_BY_SIGNIFICANT_BITS = 0x2,
  VXIMAGE_DETECT_FORMAT = 0x4,
  VXIMAGE_SAVE_8BIT = 0x8,
  VXIMAGE_ALLOW_SIGNED = 0x10,
};

// First polymorphic level of the buffer classes. Load reads a file: only its description on
// the description and buffer classes, the whole image on VXImage. Paths are UTF-8.
class VXBufferInfo : public VXPixelType
{
public:
  VXBufferInfo() = default;
  VXBufferInfo(uint32_t channels, uint32_t bits, bool isUnsigned)
      : VXPixelType(channels, bits, isUnsigned)
  {
  }
  virtual ~VXBufferInfo();

  virtual bool Load(const std::string& path, int32_t flags) = 0;

protected:
  VXBufferInfo(const VXBufferInfo&) = default;
  VXBufferInfo& operator=(const VXBufferInfo&) = default;
};
