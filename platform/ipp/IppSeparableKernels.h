#pragma once

// Row and column passes of the separable integer convolution, shared by the SSE2 and AVX2
// sources (each compiles its own copy with internal linkage; no library templates, so neither
// copy stands in for the other). Plain loops written for the compiler's vectoriser.
//
// The arithmetic type W is unsigned (uint16_t or uint32_t) and wraps: the caller has checked that
// every true sum fits the signed or unsigned range the result is read in, so sums taken modulo
// 2^16 or 2^32 are exact whatever the order of the terms. That is what lets a symmetric kernel
// add the two samples of a tap pair before its one multiply.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppConvolveAvx2.h"
#include "platform/ipp/IppKernelRow.h"

namespace {

using ipp::SeparableFinish;
using ipp::SeparableJob;

// A sum read as the signed integer it stands for (uint16_t sums are never negative; a uint32_t
// sum converts modulo 2^32).
template <class W>
inline int32_t SeparableValue(W s)
{
  return static_cast<int32_t>(s);
}

template <class T, SeparableFinish F>
inline T SeparableSample(int32_t v, int32_t shift, double divisor)
{
  constexpr int32_t lo = std::is_signed_v<T> ? -(1 << (8 * sizeof(T) - 1)) : 0;
  constexpr int32_t hi =
      std::is_signed_v<T> ? (1 << (8 * sizeof(T) - 1)) - 1 : (1 << (8 * sizeof(T))) - 1;
  if constexpr (F == SeparableFinish::Shift) {
    // Negative sums are raised by divisor - 1 first, so the shift truncates toward zero.
    v = (v + ((v >> 31) & ((1 << shift) - 1))) >> shift;
  } else if constexpr (F == SeparableFinish::Divide) {
    v = static_cast<int32_t>(static_cast<double>(v) / divisor);
  }
  return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

// Row pass of N taps (N known here, so the tap loop unrolls and the sample loop vectorises).
template <class T, class W, int32_t N>
void SeparableRowPassN(const T* base, W* out, int32_t w, const W* taps, bool symmetric)
{
  W c[N];
  for (int32_t k = 0; k < N; ++k) {
    c[k] = taps[k];
  }
  if (symmetric) {
    for (int32_t x = 0; x < w; ++x) {
      W s = static_cast<W>(c[N / 2] * static_cast<W>(base[x + N / 2]));
      for (int32_t k = 0; k < N / 2; ++k) {
        const W pair =
            static_cast<W>(static_cast<W>(base[x + k]) + static_cast<W>(base[x + N - 1 - k]));
        s = static_cast<W>(s + static_cast<W>(c[k] * pair));
      }
      out[x] = s;
    }
    return;
  }
  for (int32_t x = 0; x < w; ++x) {
    W s = 0;
    for (int32_t k = 0; k < N; ++k) {
      s = static_cast<W>(s + static_cast<W>(c[k] * static_cast<W>(base[x + k])));
    }
    out[x] = s;
  }
}

// Any tap count: one pass over the row per tap.
template <class T, class W>
void SeparableRowPassAny(const T* base, W* out, int32_t w, const W* taps, int32_t n)
{
  for (int32_t x = 0; x < w; ++x) {
    out[x] = 0;
  }
  for (int32_t k = 0; k < n; ++k) {
    const W c = taps[k];
    if (c == 0) {
      continue;
    }
    const T* s = base + k;
    for (int32_t x = 0; x < w; ++x) {
      out[x] = static_cast<W>(out[x] + static_cast<W>(c * static_cast<W>(s[x])));
    }
  }
}

template <class T, class W, int32_t N, SeparableFinish F>
void SeparableColumnPassN(const W* const* rows, T* out, int32_t w, const W* taps, bool symmetric,
                          int32_t shift, double divisor)
{
  W c[N];
  const W* r[N];
  for (int32_t k = 0; k < N; ++k) {
    c[k] = taps[k];
    r[k] = rows[k];
  }
  if (symmetric) {
    for (int32_t x = 0; x < w; ++x) {
      W s = static_cast<W>(c[N / 2] * r[N / 2][x]);
      for (int32_t k = 0; k < N / 2; ++k) {
        const W pair = static_cast<W>(r[k][x] + r[N - 1 - k][x]);
        s = static_cast<W>(s + static_cast<W>(c[k] * pair));
      }
      out[x] = SeparableSample<T, F>(SeparableValue(s), shift, divisor);
    }
    return;
  }
  for (int32_t x = 0; x < w; ++x) {
    W s = 0;
    for (int32_t k = 0; k < N; ++k) {
      s = static_cast<W>(s + static_cast<W>(c[k] * r[k][x]));
    }
    out[x] = SeparableSample<T, F>(SeparableValue(s), shift, divisor);
  }
}

// Any tap count: the sums gather in `acc` (w values), then are finished.
template <class T, class W, SeparableFinish F>
void SeparableColumnPassAny(const W* const* rows, T* out, int32_t w, const W* taps, int32_t n,
                            int32_t shift, double divisor, W* acc)
{
  for (int32_t x = 0; x < w; ++x) {
    acc[x] = 0;
  }
  for (int32_t k = 0; k < n; ++k) {
    const W c = taps[k];
    if (c == 0) {
      continue;
    }
    const W* h = rows[k];
    for (int32_t x = 0; x < w; ++x) {
      acc[x] = static_cast<W>(acc[x] + static_cast<W>(c * h[x]));
    }
  }
  for (int32_t x = 0; x < w; ++x) {
    out[x] = SeparableSample<T, F>(SeparableValue(acc[x]), shift, divisor);
  }
}

template <class T, class W>
void SeparableRowPass(const T* base, W* out, int32_t w, const SeparableJob<W>& job)
{
  switch (job.rowCount) {
  case 3:
    SeparableRowPassN<T, W, 3>(base, out, w, job.rowTaps, job.rowSymmetric);
    return;
  case 5:
    SeparableRowPassN<T, W, 5>(base, out, w, job.rowTaps, job.rowSymmetric);
    return;
  case 7:
    SeparableRowPassN<T, W, 7>(base, out, w, job.rowTaps, job.rowSymmetric);
    return;
  default:
    SeparableRowPassAny(base, out, w, job.rowTaps, job.rowCount);
    return;
  }
}

template <class T, class W, SeparableFinish F>
void SeparableColumnPass(const W* const* rows, T* out, int32_t w, const SeparableJob<W>& job,
                         W* acc)
{
  const double divisor = job.divisor;
  switch (job.columnCount) {
  case 3:
    SeparableColumnPassN<T, W, 3, F>(rows, out, w, job.columnTaps, job.columnSymmetric, job.shift,
                                     divisor);
    return;
  case 5:
    SeparableColumnPassN<T, W, 5, F>(rows, out, w, job.columnTaps, job.columnSymmetric, job.shift,
                                     divisor);
    return;
  case 7:
    SeparableColumnPassN<T, W, 7, F>(rows, out, w, job.columnTaps, job.columnSymmetric, job.shift,
                                     divisor);
    return;
  default:
    SeparableColumnPassAny<T, W, F>(rows, out, w, job.columnTaps, job.columnCount, job.shift,
                                    divisor, acc);
    return;
  }
}

// The whole filter. `ring` holds columnCount rows of roi.width sums (the row passes of the source
// rows the current destination row needs), `acc` roi.width sums, `rows` columnCount pointers and
// `held` columnCount row numbers.
template <class T, class W>
void SeparableFilter(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize roi,
                     const SeparableJob<W>& job, W* ring, W* acc, const W** rows, int32_t* held)
{
  const int32_t w = roi.width;
  const int32_t n = job.columnCount;
  for (int32_t k = 0; k < n; ++k) {
    held[k] = INT32_MIN;
  }
  for (int32_t y = 0; y < roi.height; ++y) {
    for (int32_t k = 0; k < n; ++k) {
      const int32_t r = y + job.columnBase + k;
      const int32_t slot = ((r % n) + n) % n;
      W* h = ring + static_cast<size_t>(slot) * static_cast<size_t>(w);
      if (held[slot] != r) {
        SeparableRowPass(KernelRow(src, ss, r) + job.rowBase, h, w, job);
        held[slot] = r;
      }
      rows[k] = h;
    }
    T* out = KernelRow(dst, ds, y);
    switch (job.finish) {
    case SeparableFinish::None:
      SeparableColumnPass<T, W, SeparableFinish::None>(rows, out, w, job, acc);
      break;
    case SeparableFinish::Shift:
      SeparableColumnPass<T, W, SeparableFinish::Shift>(rows, out, w, job, acc);
      break;
    case SeparableFinish::Divide:
      SeparableColumnPass<T, W, SeparableFinish::Divide>(rows, out, w, job, acc);
      break;
    }
  }
}

} // namespace
