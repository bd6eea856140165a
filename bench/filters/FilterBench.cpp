// The intraoral filters, the Gaussian filter and the pyramid enhancement on a 2000 x 1500
// 12-bit sensor image, and the cephalometric filters on a 2400 x 3000 16-bit image, beside
// OpenCV's closest building blocks (GaussianBlur, pyrDown + pyrUp, CLAHE) in the same run. Run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true to interleave ours and the
// peer and report medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_CEPHV1Filter.h"
#include "foundations/processing/filters/Algorithm_CEPHV2Filter.h"
#include "foundations/processing/filters/Algorithm_CRCEPHFilter.h"
#include "foundations/processing/filters/Algorithm_EnhanceFilter.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/Algorithm_IOFilter.h"

namespace {

constexpr int32_t kWidth = 2000;
constexpr int32_t kHeight = 1500;

BufferTools* Tools()
{
  const bool buildTables = false;
  return GetBufferToolsInstance(BUFFERTOOLS_ANY, buildTables);
}

// A sensor image: dark cut corners, soft tissue on a gradient, bright teeth, noise.
struct Images
{
  VXImage input;
  VXImage output;
  cv::Mat mat16;
  cv::Mat out16;
  cv::Mat float32;
  cv::Mat half32;
  cv::Mat back32;
};

void Fill(Images& q)
{
  q.input.Allocate(kWidth, kHeight, 1, 12, 0);
  q.output.Allocate(kWidth, kHeight, 1, 12, 0);
  q.mat16.create(kHeight, kWidth, CV_16U);
  std::mt19937 random(11);
  for (int32_t y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(q.input.GetPlanePtr(0) +
                                            static_cast<ptrdiff_t>(y) * q.input.GetStride());
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t corner = kWidth / 8;
      const bool cut = x + y < corner || (kWidth - 1 - x) + y < corner ||
                       x + (kHeight - 1 - y) < corner ||
                       (kWidth - 1 - x) + (kHeight - 1 - y) < corner;
      int32_t v = 800 + 1300 * x / kWidth;
      const int32_t dx = (x % (kWidth / 3)) - kWidth / 6;
      const int32_t dy = y - kHeight / 2;
      if (dx * dx * 4 + dy * dy < (kHeight / 3) * (kHeight / 3)) {
        v = 3000 + 400 * y / kHeight;
      }
      v += static_cast<int32_t>(random() % 101) - 50;
      row[x] = cut ? 0 : static_cast<uint16_t>(std::clamp(v, 0, 4095));
      q.mat16.at<uint16_t>(y, x) = row[x];
    }
  }
  q.out16.create(kHeight, kWidth, CV_16U);
  q.mat16.convertTo(q.float32, CV_32F);
}

Images& Shared()
{
  static Images images;
  static const bool filled = (Fill(images), true);
  (void)filled;
  return images;
}

void IntraoralFilter(benchmark::State& state)
{
  Images& images = Shared();
  const auto type = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<Algorithm_IOFilter> filter;
    if (type <= 2) {
      filter = std::make_unique<Algorithm_Zep5Filter>(Tools(), type, -1, -1);
    } else {
      filter = std::make_unique<Algorithm_IOFilter>(Tools(), type, -1, -1);
    }
    benchmark::DoNotOptimize(filter->Apply(&images.input, &images.output));
  }
  state.SetLabel("ZEP/CRIO type " + std::to_string(type));
}
BENCHMARK(IntraoralFilter)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

void GaussianFilter(benchmark::State& state)
{
  Images& images = Shared();
  for (auto _ : state) {
    Algorithm_Gaussian filter(Tools(), static_cast<int32_t>(state.range(0)));
    benchmark::DoNotOptimize(filter.Apply(&images.input, &images.output));
  }
}
BENCHMARK(GaussianFilter)->Arg(100)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// The peer: the same standard deviation and tap count (9, 17, 25 taps at 12 bits).
void OpenCvGaussianBlur(benchmark::State& state)
{
  Images& images = Shared();
  const double sigma = static_cast<double>(state.range(0)) / 100.0;
  const int ksize = state.range(0) == 100 ? 9 : (state.range(0) == 200 ? 17 : 25);
  cv::setNumThreads(1);
  for (auto _ : state) {
    cv::GaussianBlur(images.mat16, images.out16, cv::Size(ksize, ksize), sigma, sigma,
                     cv::BORDER_REFLECT);
    benchmark::DoNotOptimize(images.out16.data);
  }
}
BENCHMARK(OpenCvGaussianBlur)->Arg(100)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

void PyramidEnhancement(benchmark::State& state)
{
  Images& images = Shared();
  for (auto _ : state) {
    Algorithm_EnhanceFilter filter(Tools(), 1);
    benchmark::DoNotOptimize(filter.Apply(&images.input, &images.output));
  }
}
BENCHMARK(PyramidEnhancement)->Unit(benchmark::kMillisecond);

// The peer: six pyrDown/pyrUp pairs in float with the subtraction and addition of a Laplacian
// pyramid, plus the conversions in and out.
void OpenCvLaplacianPyramid(benchmark::State& state)
{
  Images& images = Shared();
  cv::setNumThreads(1);
  for (auto _ : state) {
    images.mat16.convertTo(images.float32, CV_32F);
    cv::Mat levels[7];
    levels[0] = images.float32;
    cv::Mat details[6];
    for (int i = 0; i < 6; ++i) {
      cv::pyrDown(levels[i], levels[i + 1]);
      cv::Mat up;
      cv::pyrUp(levels[i + 1], up, levels[i].size());
      details[i] = levels[i] - up;
    }
    for (int i = 5; i >= 0; --i) {
      cv::Mat up;
      cv::pyrUp(levels[i + 1], up, details[i].size());
      levels[i] = up + details[i] * 2.0f;
    }
    levels[0].convertTo(images.out16, CV_16U);
    benchmark::DoNotOptimize(images.out16.data);
  }
}
BENCHMARK(OpenCvLaplacianPyramid)->Unit(benchmark::kMillisecond);

// A lateral skull on a 16-bit plate: dark background, soft tissue, bright bone, noise.
constexpr int32_t kCephWidth = 2400;
constexpr int32_t kCephHeight = 3000;

struct CephImages
{
  VXImage input;
  VXImage output;
  cv::Mat mat16;
  cv::Mat out16;
};

void FillCeph(CephImages& q)
{
  q.input.Allocate(kCephWidth, kCephHeight, 1, 16, 0);
  q.output.Allocate(kCephWidth, kCephHeight, 1, 16, 0);
  q.mat16.create(kCephHeight, kCephWidth, CV_16U);
  q.out16.create(kCephHeight, kCephWidth, CV_16U);
  std::mt19937 random(17);
  const int64_t cx = kCephWidth / 2;
  const int64_t cy = kCephHeight / 2;
  for (int32_t y = 0; y < kCephHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(q.input.GetPlanePtr(0) +
                                            static_cast<ptrdiff_t>(y) * q.input.GetStride());
    for (int32_t x = 0; x < kCephWidth; ++x) {
      const int64_t dx = x - cx;
      const int64_t dy = y - cy;
      const int64_t r2 = dx * dx * 9 / 4 + dy * dy;
      int32_t v = 3000;
      if (r2 < cy * cy)
        v = 12000 + static_cast<int32_t>(20000 * (cy * cy - r2) / (cy * cy));
      if (r2 < cy * cy * 2 / 3)
        v += 18000;
      v += static_cast<int32_t>(random() % 801) - 400;
      row[x] = static_cast<uint16_t>(std::clamp(v, 0, 65535));
      q.mat16.at<uint16_t>(y, x) = row[x];
    }
  }
}

CephImages& SharedCeph()
{
  static CephImages images;
  static const bool filled = (FillCeph(images), true);
  (void)filled;
  return images;
}

// Identifiers 20025-20040: the first version (types 24-27), the second (28-35) and the plate
// scanner's (36-39, no pre-filter spread).
void CephalometricFilter(benchmark::State& state)
{
  CephImages& images = SharedCeph();
  const auto type = static_cast<int32_t>(state.range(0));
  bool applied = false;
  for (auto _ : state) {
    std::unique_ptr<Algorithm_CEPHFilter> filter;
    if (type <= 27) {
      filter = std::make_unique<Algorithm_CEPHV1Filter>(Tools(), type);
    } else if (type <= 35) {
      filter = std::make_unique<Algorithm_CEPHV2Filter>(Tools(), type, 1003, 4);
    } else {
      filter = std::make_unique<Algorithm_CRCEPHFilter>(Tools(), type, 0, 1003, 4);
    }
    applied = filter->Apply(&images.input, &images.output);
    benchmark::DoNotOptimize(applied);
  }
  state.SetLabel("id " + std::to_string(20001 + type) + (applied ? "" : " (refused)"));
}
BENCHMARK(CephalometricFilter)->DenseRange(24, 39)->Unit(benchmark::kMillisecond);

// The anchors of the same size: CLAHE (8 x 8 tiles) and a 25-tap Gaussian.
void OpenCvClaheCeph(benchmark::State& state)
{
  CephImages& images = SharedCeph();
  cv::setNumThreads(1);
  cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(2.0, cv::Size(8, 8));
  for (auto _ : state) {
    clahe->apply(images.mat16, images.out16);
    benchmark::DoNotOptimize(images.out16.data);
  }
}
BENCHMARK(OpenCvClaheCeph)->Unit(benchmark::kMillisecond);

void OpenCvGaussianBlurCeph(benchmark::State& state)
{
  CephImages& images = SharedCeph();
  cv::setNumThreads(1);
  for (auto _ : state) {
    cv::GaussianBlur(images.mat16, images.out16, cv::Size(25, 25), 3.0, 3.0, cv::BORDER_REFLECT);
    benchmark::DoNotOptimize(images.out16.data);
  }
}
BENCHMARK(OpenCvGaussianBlurCeph)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
