#pragma once

// The box filter's row kernel, shared by the SSE2 and AVX2 sources (each compiles its own copy
// with internal linkage; no library templates, so neither copy stands in for the other).

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppKernelRow.h"

namespace {

// Sums of the mask's columns are kept per column and slid down one row at a time; the row sum
// over the mask's width then gives the window sum. S is wide enough for any window sum.
template <class T, class S, uint32_t Area>
void DivideRow(const S* sums, T* out, int32_t w, uint32_t area)
{
  if constexpr (Area != 0) {
    for (int32_t x = 0; x < w; ++x) {
      out[x] = static_cast<T>(static_cast<S>(sums[x] / static_cast<S>(Area)));
    }
  } else {
    for (int32_t x = 0; x < w; ++x) {
      out[x] = static_cast<T>(static_cast<uint32_t>(sums[x]) / area);
    }
  }
}

// `column` holds roi.width + mask.width - 1 sums, `sums` roi.width.
template <class T, class S>
void BoxRows(const T* origin, int32_t ss, T* dst, int32_t ds, IppiSize roi, IppiSize mask,
             S* column, S* sums)
{
  const int32_t width = roi.width + mask.width - 1;
  const uint32_t area = static_cast<uint32_t>(mask.width) * static_cast<uint32_t>(mask.height);
  for (int32_t c = 0; c < width; ++c) {
    column[c] = 0;
  }
  for (int32_t r = 0; r < mask.height; ++r) {
    const T* row = KernelRow(origin, ss, r);
    for (int32_t c = 0; c < width; ++c) {
      column[c] = static_cast<S>(column[c] + row[c]);
    }
  }
  for (int32_t y = 0; y < roi.height; ++y) {
    if (y > 0) {
      const T* leaving = KernelRow(origin, ss, y - 1);
      const T* entering = KernelRow(origin, ss, y + mask.height - 1);
      for (int32_t c = 0; c < width; ++c) {
        column[c] = static_cast<S>(column[c] + entering[c] - leaving[c]);
      }
    }
    for (int32_t x = 0; x < roi.width; ++x) {
      sums[x] = column[x];
    }
    for (int32_t k = 1; k < mask.width; ++k) {
      const S* shifted = column + k;
      for (int32_t x = 0; x < roi.width; ++x) {
        sums[x] = static_cast<S>(sums[x] + shifted[x]);
      }
    }
    T* out = KernelRow(dst, ds, y);
    switch (area) {
    case 9:
      DivideRow<T, S, 9>(sums, out, roi.width, area);
      break;
    case 25:
      DivideRow<T, S, 25>(sums, out, roi.width, area);
      break;
    case 49:
      DivideRow<T, S, 49>(sums, out, roi.width, area);
      break;
    default:
      DivideRow<T, S, 0>(sums, out, roi.width, area);
      break;
    }
  }
}

} // namespace
