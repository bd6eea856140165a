#pragma once

#include <cstdint>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXMemory.h"

// A buffer that owns its planes: all planes in one block, plane p at the aligned block start
// + p x height x stride, rows padded to the alignment (32 bytes by default).
class VXImageMemory : public VXBuffer2D
{
public:
  static constexpr uint32_t kDefaultAlignment = 32;

  VXImageMemory();
  // Described (unsigned samples, stride 0), nothing allocated.
  VXImageMemory(int32_t width, int32_t height, uint32_t channels, uint32_t bits);
  ~VXImageMemory() override;

  VXImageMemory(const VXImageMemory&) = delete;
  VXImageMemory& operator=(const VXImageMemory&) = delete;
  using VXBuffer2D::operator=;

  // Planes for the current description; alignment 0 means the default, else a power of two.
  bool Allocate(uint32_t alignment);
  bool AllocateAs(const VXBuffer2DInfo& description, uint32_t alignment);
  bool Allocate(int32_t width, int32_t height, uint32_t channels, uint32_t bits,
                uint32_t alignment);
  // Frees the block; planes null, stride 0, channels 0; the geometry stays.
  bool FreePlanes();
  // FreePlanes, then width, height and bits 0 (the unsigned flag stays).
  bool Release();

  const VXMemory& GetMemory() const { return memory_; }

protected:
  VXMemory memory_;
};
