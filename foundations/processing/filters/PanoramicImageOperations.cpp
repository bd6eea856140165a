#include "foundations/processing/filters/PanoramicImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"
#include "foundations/processing/filters/VectorWidth.h"
#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/framework/ScratchImage.h"

using namespace velor::processing;

namespace {

template <class T>
T* RowOf(const VXBuffer2D* buffer, uint32_t plane, int64_t y)
{
  return reinterpret_cast<T*>(buffer->GetPlanePtr(plane) +
                              static_cast<ptrdiff_t>(y) * buffer->GetStride());
}

bool UsablePlane(const VXBuffer2D* buffer, uint32_t plane)
{
  return buffer != nullptr && buffer->IsValid() && plane < buffer->GetChannels() &&
         (buffer->GetContainerBits() == 8 || buffer->GetContainerBits() == 16);
}

// Source coordinate of destination index i along an axis of `from` source and `to` destination
// samples.
double SourceCoordinate(int64_t i, int64_t from, int64_t to)
{
  const double r = static_cast<double>(from) / static_cast<double>(to);
  return to >= from ? static_cast<double>(i) * r - 0.5 : (static_cast<double>(i) + 0.5) * r;
}

// Where one destination index reads along an axis: the first source index, the fraction
// towards the next, and whether only that one index is read (a negative coordinate or the last
// index).
struct Tap
{
  int64_t index = 0;
  double fraction = 0.0;
  bool single = false;
};

std::vector<Tap> AxisTaps(int64_t from, int64_t to)
{
  std::vector<Tap> taps(static_cast<size_t>(to));
  for (int64_t i = 0; i < to; ++i) {
    const double c = SourceCoordinate(i, from, to);
    Tap& t = taps[static_cast<size_t>(i)];
    t.index = c < 0 ? 0 : std::min(static_cast<int64_t>(std::floor(c)), from - 1);
    t.fraction = c < 0 ? 0.0 : c - std::floor(c);
    t.single = c < 0 || t.index == from - 1;
  }
  return taps;
}

// Bilinear resampling; the coordinates of every column and row are worked out once. Each
// sample is the same expression as the per-sample definition,
//   ((1 - fx) s0[x0] + fx s0[x0 + 1]) (1 - fy) + (fx s1[x0 + 1] + (1 - fx) s1[x0]) fy,
// whose row terms depend only on the source row and the column: they are worked out once per
// source row (IEEE addition and multiplication commute, so the swapped operands change no bit)
// and shared by every destination row that reads that source row.
// The destination rows are made one after the other: `rowAt(j)` gives the memory for row j and
// `made(j, row)` is told when it is filled, so a caller may take each row as it comes instead of
// holding the whole resampled plane.
template <class T, class RowAt, class Made>
void ResampleRows(int64_t dw, int64_t dh, const VXBuffer2D* source, uint32_t plane, RowAt&& rowAt,
                  Made&& made)
{
  const std::vector<Tap> columns = AxisTaps(source->GetWidth(), dw);
  const std::vector<Tap> rows = AxisTaps(source->GetHeight(), dh);
  // The row term of a source row: its bilinear mix along the row, or the sample itself where
  // the column reads one index only.
  std::vector<double> terms[2];
  int64_t termRow[2] = {-1, -1};
  terms[0].resize(static_cast<size_t>(dw));
  terms[1].resize(static_cast<size_t>(dw));
  // `keep` is the row whose terms must stay (the other row of the pair), -1 for none.
  const auto termsOf = [&](int64_t sourceRow, int64_t keep) -> const double* {
    for (int k = 0; k < 2; ++k) {
      if (termRow[k] == sourceRow) {
        return terms[k].data();
      }
    }
    const int k = termRow[0] == keep ? 1 : 0;
    const T* s = RowOf<const T>(source, plane, sourceRow);
    double* t = terms[k].data();
    for (int64_t i = 0; i < dw; ++i) {
      const Tap& c = columns[static_cast<size_t>(i)];
      const double fx = c.fraction;
      t[i] =
          c.single ? static_cast<double>(s[c.index]) : (1 - fx) * s[c.index] + fx * s[c.index + 1];
    }
    termRow[k] = sourceRow;
    return t;
  };
  for (int64_t j = 0; j < dh; ++j) {
    const Tap& r = rows[static_cast<size_t>(j)];
    const double* t0 = termsOf(r.index, -1);
    T* out = rowAt(j);
    if (r.single) {
      for (int64_t i = 0; i < dw; ++i) {
        out[i] = static_cast<T>(static_cast<int32_t>(t0[i]));
      }
      made(j, out);
      continue;
    }
    const double* t1 = termsOf(r.index + 1, r.index);
    const double fy = r.fraction;
    const double gy = 1 - fy;
    for (int64_t i = 0; i < dw; ++i) {
      // Samples and weights are never negative and the mix is at most the largest sample, so
      // truncation is the floor and fits 32 bits.
      out[i] = static_cast<T>(static_cast<int32_t>(t1[i] * fy + t0[i] * gy));
    }
    made(j, out);
  }
}

template <class T>
void Resample(VXBuffer2D* destination, const VXBuffer2D* source, uint32_t plane)
{
  ResampleRows<T>(
      destination->GetWidth(), destination->GetHeight(), source, plane,
      [&](int64_t j) { return RowOf<T>(destination, plane, j); }, [](int64_t, const T*) {});
}

template <class T>
void Average(VXBuffer2D* destination, const VXBuffer2D* second, const VXBuffer2D* first,
             uint32_t plane)
{
  for (int64_t y = 0; y < destination->GetHeight(); ++y) {
    const T* a = RowOf<T>(first, plane, y);
    const T* b = RowOf<T>(second, plane, y);
    T* d = RowOf<T>(destination, plane, y);
    // floor(0.5 + (a + b) / 2) of whole numbers: every step of it is exact in a double.
    for (int64_t x = 0; x < destination->GetWidth(); ++x) {
      d[x] = static_cast<T>((static_cast<uint32_t>(a[x]) + b[x] + 1u) >> 1);
    }
  }
}

// True when every partial sum of a convolution of T samples with these taps is exact in a
// double: each tap is a float, so a multiple of 2^-s for its own s, and each product with a
// sample is exact; when the finest of those steps and the largest possible partial sum fit in
// the 53 bits of a double, no addition rounds, and the sums do not depend on their order.
template <class T>
bool SumsAreExact(const float* taps, int64_t count)
{
  int32_t finest = 0;
  double magnitude = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    const float tap = taps[i];
    if (tap == 0.0f) {
      continue;
    }
    if (!std::isfinite(tap)) {
      return false;
    }
    int32_t exponent = 0;
    std::frexp(tap, &exponent);
    // A float holds 24 significant bits: its last one is worth 2^(exponent - 24).
    finest = std::max(finest, 24 - exponent);
    magnitude += std::fabs(static_cast<double>(tap));
  }
  const double largest = magnitude * static_cast<double>(std::numeric_limits<T>::max());
  return std::ldexp(largest, finest) < std::ldexp(1.0, 52);
}

// True when every sum of the convolution with these taps lies within 32-bit integers, so that
// truncating it to 32 bits gives the value truncating it to 64 bits gives.
template <class T>
bool SumsFitThirtyTwoBits(const float* taps, int64_t count)
{
  double magnitude = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    if (!std::isfinite(taps[i])) {
      return false;
    }
    magnitude += std::fabs(static_cast<double>(taps[i]));
  }
  return magnitude * static_cast<double>(std::numeric_limits<T>::max()) < 2147483647.0;
}

// Eight samples of a row whose whole kernel lies inside the plane, their sums kept in registers
// over every tap: for each sample the same additions in the same order as the per-sample form
// (rows, then taps along the row, every tap), so the same doubles. `window[j]` is the row of
// kernel row j widened to doubles, moved left by half the kernel's width.
template <class T>
struct InsideBlocks
{
  static constexpr int64_t kCount = 8;
  typedef double Sums __attribute__((vector_size(32)));
  typedef int32_t Whole __attribute__((vector_size(16)));
  typedef T Narrow __attribute__((vector_size(4 * sizeof(T))));

  static void Store(T* to, const Sums& sums)
  {
    const Narrow narrowed = __builtin_convertvector(__builtin_convertvector(sums, Whole), Narrow);
    std::memcpy(to, &narrowed, sizeof(narrowed));
  }

  static int64_t Run(const double* const* window, const float* taps, int64_t kw, int64_t kh, T* out,
                     int64_t x, int64_t end)
  {
    for (; x + kCount <= end; x += kCount) {
      Sums low = {0.0, 0.0, 0.0, 0.0};
      Sums high = {0.0, 0.0, 0.0, 0.0};
      for (int64_t j = 0; j < kh; ++j) {
        const double* row = window[j] + x;
        const float* t = taps + j * kw;
        for (int64_t k = 0; k < kw; ++k) {
          const double tap = t[k];
          Sums a;
          Sums b;
          std::memcpy(&a, row + k, sizeof(a));
          std::memcpy(&b, row + k + 4, sizeof(b));
          low += tap * a;
          high += tap * b;
        }
      }
      Store(out + x, low);
      Store(out + x + 4, high);
    }
    return x;
  }
};

// The blocks compiled for AVX2 (without fused multiply-adds, so with the same roundings).
template <class T>
__attribute__((target("avx2"), flatten)) int64_t
InsideBlocksWide(const double* const* window, const float* taps, int64_t kw, int64_t kh, T* out,
                 int64_t x, int64_t end)
{
  return InsideBlocks<T>::Run(window, taps, kw, kh, out, x, end);
}

template <class T>
bool Convolve(const VXBuffer2D* source, VXBuffer2D* destination, uint32_t plane,
              VXConvolutionKernel* kernel, int32_t borderMode)
{
  const float* taps = kernel->GetNormalisedTaps();
  if (taps == nullptr) {
    return false;
  }
  const int64_t w = source->GetWidth();
  const int64_t h = source->GetHeight();
  double outside = 0.0;
  if (borderMode == 1 && !PlaneMean(RowOf<const T>(source, plane, 0), static_cast<uint32_t>(w),
                                    static_cast<uint32_t>(h), source->GetStride(), &outside)) {
    return false;
  }
  const int64_t kw = kernel->GetWidth();
  const int64_t kh = kernel->GetHeight();
  const int64_t hw = kw / 2;
  const int64_t hh = kh / 2;
  // Where the whole kernel lies inside the plane no term is dropped or replaced: those samples
  // take a fast form. With exact sums it runs tap by tap over whole rows (vectorised, rows
  // widened to double once); otherwise four samples at a time, each summed over the taps in
  // the same order as below.
  const int64_t firstInside = hw;
  const int64_t endInside = w - (kw - 1 - hw);
  // Where every sum fits 32 bits, eight samples at a time with their sums in registers; the
  // forms below take what is left.
  const bool blocks = SumsFitThirtyTwoBits<T>(taps, kw * kh);
  const bool wide = WideVectors();
  const bool exact = !blocks && SumsAreExact<T>(taps, kw * kh);
  std::vector<const T*> window(static_cast<size_t>(kh));
  // Rows widened to double, kh of them in a ring indexed by source row modulo kh.
  std::vector<double> widened;
  std::vector<int64_t> widenedRow;
  std::vector<double> sums;
  std::vector<const double*> widenedWindow;
  if ((exact || blocks) && firstInside < endInside) {
    widenedWindow.resize(static_cast<size_t>(kh));
    widened.resize(static_cast<size_t>(kh * w));
    widenedRow.assign(static_cast<size_t>(kh), -1);
    sums.resize(static_cast<size_t>(w));
  }
  const auto widenedOf = [&](int64_t sy) -> const double* {
    const auto slot = static_cast<size_t>(sy % kh);
    double* row = widened.data() + slot * static_cast<size_t>(w);
    if (widenedRow[slot] != sy) {
      const T* from = RowOf<const T>(source, plane, sy);
      for (int64_t x = 0; x < w; ++x) {
        row[x] = from[x];
      }
      widenedRow[slot] = sy;
    }
    return row;
  };
  for (int64_t y = 0; y < h; ++y) {
    T* out = RowOf<T>(destination, plane, y);
    const bool rowsInside = y - hh >= 0 && y - hh + kh <= h;
    int64_t x = 0;
    const auto general = [&](int64_t at) {
      double sum = 0.0;
      for (int64_t j = 0; j < kh; ++j) {
        const int64_t sy = y - hh + j;
        const bool rowInside = sy >= 0 && sy < h;
        const T* row = rowInside ? RowOf<const T>(source, plane, sy) : nullptr;
        for (int64_t k = 0; k < kw; ++k) {
          const int64_t sx = at - hw + k;
          const double tap = taps[j * kw + k];
          if (rowInside && sx >= 0 && sx < w) {
            sum += tap * row[sx];
          } else if (borderMode == 1) {
            sum += tap * outside;
          }
        }
      }
      out[at] = static_cast<T>(static_cast<int64_t>(sum));
    };
    if (rowsInside && firstInside < endInside && blocks) {
      for (; x < firstInside; ++x) {
        general(x);
      }
      for (int64_t j = 0; j < kh; ++j) {
        widenedWindow[static_cast<size_t>(j)] = widenedOf(y - hh + j) - hw;
      }
      const double* const* rows = widenedWindow.data();
      x = wide ? InsideBlocksWide<T>(rows, taps, kw, kh, out, x, endInside)
               : InsideBlocks<T>::Run(rows, taps, kw, kh, out, x, endInside);
      for (; x < endInside; ++x) {
        double sum = 0.0;
        for (int64_t j = 0; j < kh; ++j) {
          const double* row = rows[j] + x;
          const float* t = taps + j * kw;
          for (int64_t k = 0; k < kw; ++k) {
            sum += static_cast<double>(t[k]) * row[k];
          }
        }
        out[x] = static_cast<T>(static_cast<int64_t>(sum));
      }
    } else if (rowsInside && firstInside < endInside && exact) {
      for (; x < firstInside; ++x) {
        general(x);
      }
      double* acc = sums.data();
      std::fill(acc + firstInside, acc + endInside, 0.0);
      for (int64_t j = 0; j < kh; ++j) {
        const double* row = widenedOf(y - hh + j) - hw;
        const float* t = taps + j * kw;
        for (int64_t k = 0; k < kw; ++k) {
          const double tap = t[k];
          if (tap == 0.0) {
            continue;
          }
          const double* from = row + k;
          for (int64_t i = firstInside; i < endInside; ++i) {
            acc[i] += tap * from[i];
          }
        }
      }
      for (; x < endInside; ++x) {
        out[x] = static_cast<T>(static_cast<int64_t>(acc[x]));
      }
    } else if (rowsInside && firstInside < endInside) {
      for (; x < firstInside; ++x) {
        general(x);
      }
      for (int64_t j = 0; j < kh; ++j) {
        window[static_cast<size_t>(j)] = RowOf<const T>(source, plane, y - hh + j) - hw;
      }
      for (; x + 4 <= endInside; x += 4) {
        double s0 = 0.0;
        double s1 = 0.0;
        double s2 = 0.0;
        double s3 = 0.0;
        for (int64_t j = 0; j < kh; ++j) {
          const T* row = window[static_cast<size_t>(j)] + x;
          const float* t = taps + j * kw;
          for (int64_t k = 0; k < kw; ++k) {
            const double tap = t[k];
            s0 += tap * row[k];
            s1 += tap * row[k + 1];
            s2 += tap * row[k + 2];
            s3 += tap * row[k + 3];
          }
        }
        out[x] = static_cast<T>(static_cast<int64_t>(s0));
        out[x + 1] = static_cast<T>(static_cast<int64_t>(s1));
        out[x + 2] = static_cast<T>(static_cast<int64_t>(s2));
        out[x + 3] = static_cast<T>(static_cast<int64_t>(s3));
      }
    }
    for (; x < w; ++x) {
      general(x);
    }
  }
  return true;
}

// row := (saturate(row + 4096 - subtrahend) + 0) / 2, per sample.
template <class T>
void HalfDifferenceRow(T* row, const T* subtrahend, int64_t width)
{
  constexpr int64_t top = std::numeric_limits<T>::max();
  for (int64_t x = 0; x < width; ++x) {
    const int64_t d = static_cast<int64_t>(row[x]) + 4096 - subtrahend[x];
    const auto saturated = static_cast<uint32_t>(std::clamp<int64_t>(d, 0, top));
    row[x] = static_cast<T>(saturated >> 1);
  }
}

bool SameGeometry(const VXBuffer2D* a, const VXBuffer2D* b)
{
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
         a->GetContainerBits() == b->GetContainerBits();
}

// The source reduced by the factor (0 < factor < 1) and convolved there, the plane mean taken
// for the terms outside: the small image a scaled smoothing is brought back from.
bool SmoothReduced(const VXBuffer2D* source, float factor, VXConvolutionKernel* kernel,
                   uint32_t plane, VXImage& smoothed)
{
  const auto width = static_cast<int32_t>(source->GetWidth() * static_cast<double>(factor));
  const auto height = static_cast<int32_t>(source->GetHeight() * static_cast<double>(factor));
  VXImage reduced;
  return width > 0 && height > 0 &&
         reduced.Allocate(width, height, source->GetChannels(), source->GetBits(), 0) &&
         smoothed.Allocate(width, height, source->GetChannels(), source->GetBits(), 0) &&
         ResamplePlane(&reduced, source, plane) &&
         ConvolvePlane(&reduced, &smoothed, plane, kernel, 1);
}

// destination := (saturate(destination + 4096 - background) + 0) / 2 row by row, the background
// the smoothed image brought back to the destination's size one row at a time: no plane of it
// is held.
template <class T>
bool HalfDifferenceFromSmoothed(VXBuffer2D* destination, const VXBuffer2D* smoothed, uint32_t plane)
{
  const int64_t w = destination->GetWidth();
  std::vector<T> row;
  try {
    row.resize(static_cast<size_t>(w));
  } catch (const std::bad_alloc&) {
    return false;
  }
  ResampleRows<T>(
      w, destination->GetHeight(), smoothed, plane, [&](int64_t) { return row.data(); },
      [&](int64_t j, const T* background) {
        HalfDifferenceRow(RowOf<T>(destination, 0, j), background, w);
      });
  return true;
}

} // namespace

namespace velor::processing {

template <class T>
bool PlaneMean(const T* plane, uint32_t width, uint32_t height, int32_t stride, double* mean)
{
  if (plane == nullptr || mean == nullptr || width == 0 || height == 0) {
    return false;
  }
  double sum = 0.0;
  for (uint32_t y = 0; y < height; ++y) {
    const T* row = reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(plane) +
                                              static_cast<ptrdiff_t>(y) * stride);
    for (uint32_t x = 0; x < width; ++x) {
      sum += row[x];
    }
  }
  *mean = sum / (static_cast<double>(width) * height);
  return true;
}

template bool PlaneMean<uint8_t>(const uint8_t*, uint32_t, uint32_t, int32_t, double*);
template bool PlaneMean<uint16_t>(const uint16_t*, uint32_t, uint32_t, int32_t, double*);

bool ResamplePlane(VXBuffer2D* destination, const VXBuffer2D* source, uint32_t plane)
{
  if (!UsablePlane(destination, plane) || !UsablePlane(source, plane) ||
      destination->GetContainerBits() != source->GetContainerBits() ||
      destination->GetWidth() <= 0 || destination->GetHeight() <= 0 || source->GetWidth() <= 0 ||
      source->GetHeight() <= 0) {
    return false;
  }
  if (source->GetContainerBits() == 8) {
    Resample<uint8_t>(destination, source, plane);
  } else {
    Resample<uint16_t>(destination, source, plane);
  }
  return true;
}

bool AveragePlanes(VXBuffer2D* destination, const VXBuffer2D* second, const VXBuffer2D* first,
                   uint32_t plane)
{
  if (!UsablePlane(destination, plane) || !UsablePlane(second, plane) ||
      !UsablePlane(first, plane) || !SameGeometry(destination, second) ||
      !SameGeometry(destination, first)) {
    return false;
  }
  if (destination->GetContainerBits() == 8) {
    Average<uint8_t>(destination, second, first, plane);
  } else {
    Average<uint16_t>(destination, second, first, plane);
  }
  return true;
}

bool MakeGaussianKernel(const int32_t* size, const int32_t* spread, VXConvolutionKernel* kernel,
                        const int32_t* total)
{
  if (size == nullptr || spread == nullptr || kernel == nullptr || total == nullptr ||
      *spread <= 0 || !kernel->CreateBox(*size, *size)) {
    return false;
  }
  const int32_t n = *size;
  const double sigma = *spread / 100.0;
  const double centre = (n - n % 2) / 2;
  const double offset = n % 2 == 1 ? 0.0 : 0.5;
  std::vector<double> weights(static_cast<size_t>(n) * n);
  double sum = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t k = 0; k < n; ++k) {
      const double dj = j + offset - centre;
      const double dk = k + offset - centre;
      const double weight = std::exp(-(dj * dj + dk * dk) / (2 * sigma * sigma));
      weights[static_cast<size_t>(j * n + k)] = weight;
      sum += weight;
    }
  }
  int32_t divisor = 0;
  int32_t* taps = kernel->GetTaps();
  for (size_t i = 0; i < weights.size(); ++i) {
    taps[i] = static_cast<int32_t>(weights[i] * *total / sum);
    divisor += taps[i];
  }
  kernel->SetDivisor(divisor);
  return divisor > 0;
}

bool ConvolvePlane(const VXBuffer2D* source, VXBuffer2D* destination, uint32_t plane,
                   VXConvolutionKernel* kernel, int32_t borderMode)
{
  if (!UsablePlane(source, plane) || !UsablePlane(destination, plane) || kernel == nullptr ||
      !kernel->IsValid() || !SameGeometry(source, destination) || source == destination ||
      (borderMode != 0 && borderMode != 1)) {
    return false;
  }
  return source->GetContainerBits() == 8
             ? Convolve<uint8_t>(source, destination, plane, kernel, borderMode)
             : Convolve<uint16_t>(source, destination, plane, kernel, borderMode);
}

bool SmoothScaled(const VXBuffer2D* source, const float* factor, VXBuffer2D* destination,
                  VXConvolutionKernel* kernel, uint32_t plane)
{
  if (!UsablePlane(source, plane) || !UsablePlane(destination, plane) || factor == nullptr ||
      !(*factor > 0.0f && *factor <= 1.0f)) {
    return false;
  }
  if (*factor == 1.0f) {
    return ConvolvePlane(source, destination, plane, kernel, 0);
  }
  VXImage smoothed;
  return SmoothReduced(source, *factor, kernel, plane, smoothed) &&
         ResamplePlane(destination, &smoothed, plane);
}

bool FlattenBackground(const VXBuffer2D* source, BufferTools* tools, VXBuffer2D* destination,
                       const int32_t* size1, const int32_t* size2, const int32_t* spread1,
                       const int32_t* spread2, const float* factor1, const float* factor2,
                       uint32_t plane)
{
  const auto unit = [](const float* f) { return f != nullptr && *f >= 0.0f && *f <= 1.0f; };
  if (!UsablePlane(source, plane) || !UsablePlane(destination, plane) || size1 == nullptr ||
      size2 == nullptr || spread1 == nullptr || spread2 == nullptr || *size1 >= *size2 ||
      *spread1 >= *spread2 || !unit(factor1) || !unit(factor2)) {
    return false;
  }
  VXConvolutionKernel small;
  VXConvolutionKernel large;
  const int32_t total = 1000000;
  if (!SameGeometry(source, destination) || source->GetChannels() != 1 ||
      destination->GetChannels() != 1) {
    // The general form: the other planes of the smoothed images are cleared ones.
    VXImage a;
    VXImage b;
    VXImage c;
    return a.AllocateAs(*source, 0) && b.AllocateAs(*source, 0) && c.AllocateAs(*source, 0) &&
           MakeGaussianKernel(size1, spread1, &small, &total) &&
           SmoothScaled(source, factor1, &a, &small, plane) &&
           MakeGaussianKernel(size2, spread2, &large, &total) &&
           SmoothScaled(source, factor2, &b, &large, plane) &&
           SubtractBuffers(tools, &a, &b, &c, 4096) && FillBuffer(tools, destination, 0, 0) &&
           AverageBuffers(tools, &c, destination, destination);
  }
  // One plane of the destination's size: the small-kernel image is made in the destination,
  // and the difference around 4096 with the large-kernel one, saturated, is averaged with zero
  // in place, (difference + 0) / 2, as the average with a cleared plane gives. A reduced
  // large-kernel image is brought back row by row as the difference takes it.
  if (*factor2 > 0.0f && *factor2 < 1.0f) {
    VXImage smoothed;
    if (!MakeGaussianKernel(size1, spread1, &small, &total) ||
        !SmoothScaled(source, factor1, destination, &small, plane) ||
        !MakeGaussianKernel(size2, spread2, &large, &total) ||
        !SmoothReduced(source, *factor2, &large, plane, smoothed) ||
        !UsablePlane(&smoothed, plane)) {
      return false;
    }
    return destination->GetContainerBits() == 8
               ? HalfDifferenceFromSmoothed<uint8_t>(destination, &smoothed, plane)
               : HalfDifferenceFromSmoothed<uint16_t>(destination, &smoothed, plane);
  }
  ScratchImage b;
  if (!b.AllocateAs(*source) || !MakeGaussianKernel(size1, spread1, &small, &total) ||
      !SmoothScaled(source, factor1, destination, &small, plane) ||
      !MakeGaussianKernel(size2, spread2, &large, &total) ||
      !SmoothScaled(source, factor2, &b, &large, plane)) {
    return false;
  }
  for (int64_t y = 0; y < destination->GetHeight(); ++y) {
    if (destination->GetContainerBits() == 8) {
      HalfDifferenceRow(RowOf<uint8_t>(destination, 0, y), RowOf<const uint8_t>(&b, 0, y),
                        destination->GetWidth());
    } else {
      HalfDifferenceRow(RowOf<uint16_t>(destination, 0, y), RowOf<const uint16_t>(&b, 0, y),
                        destination->GetWidth());
    }
  }
  return true;
}

} // namespace velor::processing
