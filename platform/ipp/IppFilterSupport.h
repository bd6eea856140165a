#pragma once

// Argument checks and origin of the mask-based filters.

#include <cstdint>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace ipp {

template <class T>
inline IppStatus CheckMaskCall(const T* src, int32_t ss, const T* dst, int32_t ds, IppiSize roi,
                               IppiSize mask, IppiPoint anchor)
{
  if (IppStatus s = CheckPlanes(roi, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  if (mask.width < 1 || mask.height < 1) {
    return ippStsMaskSizeErr;
  }
  if (anchor.x < 0 || anchor.x >= mask.width || anchor.y < 0 || anchor.y >= mask.height) {
    return ippStsAnchorErr;
  }
  return ippStsNoErr;
}

// Top-left source sample of the mask of the first destination sample.
template <class T>
inline const T* MaskOrigin(const T* src, int32_t ss, IppiPoint anchor)
{
  return Row(src, ss, -anchor.y) - anchor.x;
}

} // namespace ipp
