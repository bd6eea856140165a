#include "foundations/processing/filters/PanoramicImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"
#include "foundations/processing/framework/FilterBufferOperations.h"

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

// Bilinear resampling; the coordinates of every column and row are worked out once, and each
// sample is the same expression in the same order as the per-sample definition.
template <class T>
void Resample(VXBuffer2D* destination, const VXBuffer2D* source, uint32_t plane)
{
  const int64_t dw = destination->GetWidth();
  const int64_t dh = destination->GetHeight();
  const std::vector<Tap> columns = AxisTaps(source->GetWidth(), dw);
  const std::vector<Tap> rows = AxisTaps(source->GetHeight(), dh);
  for (int64_t j = 0; j < dh; ++j) {
    const Tap& r = rows[static_cast<size_t>(j)];
    const T* s0 = RowOf<const T>(source, plane, r.index);
    const T* s1 = r.single ? s0 : RowOf<const T>(source, plane, r.index + 1);
    const double fy = r.fraction;
    T* out = RowOf<T>(destination, plane, j);
    for (int64_t i = 0; i < dw; ++i) {
      const Tap& c = columns[static_cast<size_t>(i)];
      const int64_t x0 = c.index;
      const double fx = c.fraction;
      double v = 0.0;
      if (!c.single && !r.single) {
        v = (fx * s1[x0 + 1] + (1 - fx) * s1[x0]) * fy +
            ((1 - fx) * s0[x0] + fx * s0[x0 + 1]) * (1 - fy);
      } else if (!r.single) {
        v = (1 - fy) * s0[x0] + fy * s1[x0];
      } else if (!c.single) {
        v = (1 - fx) * s0[x0] + fx * s0[x0 + 1];
      } else {
        v = s0[x0];
      }
      // Samples and weights are never negative, so truncation is the floor.
      out[i] = static_cast<T>(v >= 0.0 ? static_cast<int64_t>(v) : std::floor(v));
    }
  }
}

template <class T>
void Average(VXBuffer2D* destination, const VXBuffer2D* second, const VXBuffer2D* first,
             uint32_t plane)
{
  for (int64_t y = 0; y < destination->GetHeight(); ++y) {
    const T* a = RowOf<T>(first, plane, y);
    const T* b = RowOf<T>(second, plane, y);
    T* d = RowOf<T>(destination, plane, y);
    for (int64_t x = 0; x < destination->GetWidth(); ++x) {
      d[x] = static_cast<T>(std::floor(0.5 + 0.5 * (static_cast<double>(a[x]) + b[x])));
    }
  }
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
  // take the fast form, four at a time, each summed over the taps in the same order as below.
  const int64_t firstInside = hw;
  const int64_t endInside = w - (kw - 1 - hw);
  std::vector<const T*> window(static_cast<size_t>(kh));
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
    if (rowsInside && firstInside < endInside) {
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

bool SameGeometry(const VXBuffer2D* a, const VXBuffer2D* b)
{
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
         a->GetContainerBits() == b->GetContainerBits();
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
  const auto width = static_cast<int32_t>(source->GetWidth() * static_cast<double>(*factor));
  const auto height = static_cast<int32_t>(source->GetHeight() * static_cast<double>(*factor));
  VXImage reduced;
  VXImage smoothed;
  return width > 0 && height > 0 &&
         reduced.Allocate(width, height, source->GetChannels(), source->GetBits(), 0) &&
         smoothed.Allocate(width, height, source->GetChannels(), source->GetBits(), 0) &&
         ResamplePlane(&reduced, source, plane) &&
         ConvolvePlane(&reduced, &smoothed, plane, kernel, 1) &&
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
  VXImage a;
  VXImage b;
  VXImage c;
  VXConvolutionKernel small;
  VXConvolutionKernel large;
  const int32_t total = 1000000;
  return a.AllocateAs(*source, 0) && b.AllocateAs(*source, 0) && c.AllocateAs(*source, 0) &&
         MakeGaussianKernel(size1, spread1, &small, &total) &&
         SmoothScaled(source, factor1, &a, &small, plane) &&
         MakeGaussianKernel(size2, spread2, &large, &total) &&
         SmoothScaled(source, factor2, &b, &large, plane) &&
         SubtractBuffers(tools, &a, &b, &c, 4096) && FillBuffer(tools, destination, 0, 0) &&
         AverageBuffers(tools, &c, destination, destination);
}

} // namespace velor::processing
