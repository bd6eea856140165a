#pragma once

#include <cstdint>

#include "foundations/imaging/BufferTools.h"

// The portable bodies of every BufferTools operation; the faster kinds fall back on them.
class BufferToolsGeneric : public BufferTools
{
public:
  explicit BufferToolsGeneric(bool buildTables);
  ~BufferToolsGeneric() override;

  const char* Description() override;
  const char* ShortName() override;
  int32_t TypeId() override;
  const char* Linkage() override;
  bool IsAvailable() override;

#define VX_DECLARE_OVERRIDE(result, name, params) result name params override;
  VX_BUFFER_TOOLS_OPERATIONS(VX_DECLARE_OVERRIDE)
#undef VX_DECLARE_OVERRIDE
};

namespace velor::imaging {

// Frame margins around a plane's interior: left and right in samples, top and bottom in rows.
struct FrameMargins
{
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
};

// Margins of an n x m window placed on its output sample (even sizes reach further right/down).
FrameMargins WindowMargins(int32_t width, int32_t height);

// Margins of a kernel with its anchor; an anchor outside the kernel places it by its centre.
FrameMargins KernelMargins(int32_t width, int32_t height, int32_t anchorX, int32_t anchorY);

// The float plane copy and border-frame copy that the float kernels fall back on; same rules as
// Copy8u and CopyBorder8u.
bool CopyPlane32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                  const int32_t& ss, const int32_t& ds);
bool CopyBorder32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                   const int32_t& left, const int32_t& right, const int32_t& top,
                   const int32_t& bottom, const int32_t& ss, const int32_t& ds);

} // namespace velor::imaging
