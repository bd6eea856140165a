/*
 * Replaces the inner samples of a line with the median of the window centred on each. Prepare must
 * succeed first: it checks the settings, allocates both buffers and saves the border samples.
 * Apply then picks the sample type, lets Filter write medians to the result buffer and copies that
 * buffer back over the line. Since Filter reads the line and writes elsewhere, no median enters a
 * later window.
 */
#include "foundations/processing/histogram/MedianFilterBuffer1D.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Adjacent-swap passes: cheap for the small windows histograms are smoothed with.
template <class T>
void SortSmall(T* values, int32_t n)
{
  for (int32_t pass = 0; pass < n - 1; ++pass) {
    for (int32_t i = 0; i < n - 1 - pass; ++i) {
      if (values[i] > values[i + 1]) {
        std::swap(values[i], values[i + 1]);
      }
    }
  }
}

// Reorders values, so Filter passes a scratch copy. Prepare admits only odd windows, which makes n
// / 2 the true middle: index 2 for n = 5.
template <class T>
T MedianOf(T* values, int32_t n)
{
  const int32_t middle = n / 2;
  if (n <= 5) {
    SortSmall(values, n);
  } else {
    std::nth_element(values, values + middle, values + n);
  }
  return values[middle];
}

} // namespace

MedianFilterBuffer1D::MedianFilterBuffer1D(void* line, int32_t count, int32_t sampleSize,
                                           int32_t window)
    : count_(count), sampleSize_(sampleSize), window_(window), line_(line)
{
}

MedianFilterBuffer1D::~MedianFilterBuffer1D()
{
  Release();
}

bool MedianFilterBuffer1D::Prepare()
{
  // Once prepared, a further call is refused until Release resets the flag.
  if (line_ == nullptr || prepared_) {
    return false;
  }
  if (window_ <= 0 || window_ % 2 == 0 || count_ < 0) {
    return false;
  }
  if (sampleSize_ != 1 && sampleSize_ != 2 && sampleSize_ != 4) {
    return false;
  }
  const size_t size = static_cast<size_t>(sampleSize_);
  windowBuffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(window_) * size]);
  result_.reset(new (std::nothrow) uint8_t[std::max<size_t>(1, count_ * size)]);
  if (!windowBuffer_ || !result_) {
    Release();
    return false;
  }
  // The borders keep their values; a line shorter than the window is all border.
  const size_t border = std::min<size_t>(window_ / 2, count_) * size;
  const auto* line = static_cast<const uint8_t*>(line_);
  const size_t total = static_cast<size_t>(count_) * size;
  // Apply writes these copies back, so a border sample changed in the line after this point is
  // overwritten.
  std::memcpy(result_.get(), line, border);
  std::memcpy(result_.get() + total - border, line + total - border, border);
  prepared_ = true;
  return true;
}

void MedianFilterBuffer1D::Release()
{
  result_.reset();
  windowBuffer_.reset();
  prepared_ = false;
}

double MedianFilterBuffer1D::ReservedOperation(double, double)
{
  return 0.0;
}

template <class T>
void MedianFilterBuffer1D::Filter()
{
  const auto* line = static_cast<const T*>(line_);
  auto* result = reinterpret_cast<T*>(result_.get());
  auto* window = reinterpret_cast<T*>(windowBuffer_.get());
  const int32_t half = window_ / 2;
  // With 10 samples and a window of 5, p runs from 2 to 7, and the last window ends exactly on
  // sample 9.
  for (int32_t p = half; p < count_ - half; ++p) {
    std::memcpy(window, line + (p - half), static_cast<size_t>(window_) * sizeof(T));
    result[p] = MedianOf(window, window_);
  }
}

bool MedianFilterBuffer1D::Apply()
{
  if (!prepared_) {
    return false;
  }
  switch (sampleSize_) {
  case 1:
    Filter<uint8_t>();
    break;
  case 2:
    Filter<uint16_t>();
    break;
  case 4:
    Filter<uint32_t>();
    break;
  default:
    return false;
  }
  std::memcpy(line_, result_.get(), static_cast<size_t>(count_) * sampleSize_);
  return true;
}
