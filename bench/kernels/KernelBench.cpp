// The portable, packed and library-backed kernel kinds against OpenCV (one thread) on a
// 3000 x 1500 plane at 8 and 16 bits. After the run, each kind's time is printed as a ratio to
// OpenCV's time for the same row (below 1: faster than OpenCV).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"

namespace {

constexpr int32_t kWidth = 3000;
constexpr int32_t kHeight = 1500;

// Source planes and outputs shared by every benchmark; images of smooth content with noise,
// as a radiograph has.
struct Planes
{
  cv::Mat src8;
  cv::Mat src16;
  cv::Mat src32f;
  cv::Mat dst8;
  cv::Mat dst16;
  cv::Mat dst32f;
  cv::Mat big8;
  cv::Mat big16;
  cv::Mat small8;
  cv::Mat small16;
  cv::Mat turned8;
  cv::Mat turned16;
  std::vector<uint16_t> table16;
  std::vector<int32_t> hist;
};

Planes& Shared()
{
  static Planes p = [] {
    Planes q;
    q.src8.create(kHeight, kWidth, CV_8U);
    q.src16.create(kHeight, kWidth, CV_16U);
    std::mt19937 rng(7);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t base = (x * 7 + y * 3) % 4096;
        const int32_t v = base + static_cast<int32_t>(rng() % 257) - 128;
        const int32_t v16 = std::clamp(v * 16, 0, 65535);
        q.src16.at<uint16_t>(y, x) = static_cast<uint16_t>(v16);
        q.src8.at<uint8_t>(y, x) = static_cast<uint8_t>(v16 >> 8);
      }
    }
    q.src16.convertTo(q.src32f, CV_32F);
    q.dst8.create(kHeight, kWidth, CV_8U);
    q.dst16.create(kHeight, kWidth, CV_16U);
    q.dst32f.create(kHeight, kWidth, CV_32F);
    q.big8.create(kHeight * 2, kWidth * 2, CV_8U);
    q.big16.create(kHeight * 2, kWidth * 2, CV_16U);
    q.small8.create(kHeight / 2, kWidth / 2, CV_8U);
    q.small16.create(kHeight / 2, kWidth / 2, CV_16U);
    q.turned8.create(kWidth, kHeight, CV_8U);
    q.turned16.create(kWidth, kHeight, CV_16U);
    q.table16.resize(65536);
    for (int32_t i = 0; i < 65536; ++i) {
      q.table16[i] = static_cast<uint16_t>(65535 - i / 2);
    }
    q.hist.resize(65536);
    return q;
  }();
  return p;
}

BufferTools& Kind(int32_t type)
{
  static std::unique_ptr<BufferTools> kinds[3] = {
      std::unique_ptr<BufferTools>(NewBufferToolsByType(0, false)),
      std::unique_ptr<BufferTools>(NewBufferToolsByType(1, false)),
      std::unique_ptr<BufferTools>(NewBufferToolsByType(2, false))};
  return *kinds[type];
}

const char* const kKindNames[4] = {"Generic", "MMX", "IPP", "OpenCV"};

int32_t Step(const cv::Mat& m)
{
  return static_cast<int32_t>(m.step[0]);
}

template <class T>
const T* In(const cv::Mat& m)
{
  return m.ptr<T>(0);
}

template <class T>
T* Out(cv::Mat& m)
{
  return m.ptr<T>(0);
}

const int32_t kGauss[25] = {1,  4, 6, 4,  1,  4,  16, 24, 16, 4, 6, 24, 36,
                            24, 6, 4, 16, 24, 16, 4,  1,  4,  6, 4, 1};

// One row of the table: the same work for the three kinds and for OpenCV.
struct Row
{
  std::string name;
  std::function<void(BufferTools&)> kind;
  std::function<void()> opencv;
};

template <class T>
Row Window(const std::string& name, int32_t n,
           bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&),
           std::function<void(const cv::Mat&, cv::Mat&)> peer)
{
  return {name,
          [=](BufferTools& t) {
            Planes& p = Shared();
            const cv::Mat& s = sizeof(T) == 1 ? p.src8 : p.src16;
            cv::Mat& d = sizeof(T) == 1 ? p.dst8 : p.dst16;
            (t.*op)(In<T>(s), Out<T>(d), kWidth, kHeight, n, Step(s), Step(d));
          },
          [=] {
            Planes& p = Shared();
            peer(sizeof(T) == 1 ? p.src8 : p.src16, sizeof(T) == 1 ? p.dst8 : p.dst16);
          }};
}

std::vector<Row> Rows()
{
  std::vector<Row> rows;
  const cv::Mat rect3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  cv::Mat gauss(5, 5, CV_32F);
  for (int32_t i = 0; i < 25; ++i) {
    gauss.at<float>(i / 5, i % 5) = static_cast<float>(kGauss[i]) / 256.0f;
  }
  for (int32_t bits : {8, 16}) {
    const std::string b = bits == 8 ? "8u" : "16u";
    if (bits == 8) {
      rows.push_back(Window<uint8_t>("box 3 " + b, 3, &BufferTools::FilterBox8u,
                                     [](const cv::Mat& s, cv::Mat& d) {
                                       cv::blur(s, d, {3, 3});
                                     }));
      rows.push_back(Window<uint8_t>("box 5 " + b, 5, &BufferTools::FilterBox8u,
                                     [](const cv::Mat& s, cv::Mat& d) {
                                       cv::blur(s, d, {5, 5});
                                     }));
      rows.push_back(
          Window<uint8_t>("min 3 " + b, 3, &BufferTools::FilterMin8u,
                          [=](const cv::Mat& s, cv::Mat& d) { cv::erode(s, d, rect3); }));
      rows.push_back(
          Window<uint8_t>("max 3 " + b, 3, &BufferTools::FilterMax8u,
                          [=](const cv::Mat& s, cv::Mat& d) { cv::dilate(s, d, rect3); }));
      rows.push_back(
          Window<uint8_t>("median 3 " + b, 3, &BufferTools::FilterMedian8u,
                          [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 3); }));
      rows.push_back(
          Window<uint8_t>("median 5 " + b, 5, &BufferTools::FilterMedian8u,
                          [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 5); }));
    } else {
      rows.push_back(Window<uint16_t>("box 3 " + b, 3, &BufferTools::FilterBox16u,
                                      [](const cv::Mat& s, cv::Mat& d) {
                                        cv::blur(s, d, {3, 3});
                                      }));
      rows.push_back(Window<uint16_t>("box 5 " + b, 5, &BufferTools::FilterBox16u,
                                      [](const cv::Mat& s, cv::Mat& d) {
                                        cv::blur(s, d, {5, 5});
                                      }));
      rows.push_back(
          Window<uint16_t>("min 3 " + b, 3, &BufferTools::FilterMin16u,
                           [=](const cv::Mat& s, cv::Mat& d) { cv::erode(s, d, rect3); }));
      rows.push_back(
          Window<uint16_t>("max 3 " + b, 3, &BufferTools::FilterMax16u,
                           [=](const cv::Mat& s, cv::Mat& d) { cv::dilate(s, d, rect3); }));
      rows.push_back(
          Window<uint16_t>("median 3 " + b, 3, &BufferTools::FilterMedian16u,
                           [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 3); }));
      rows.push_back(
          Window<uint16_t>("median 5 " + b, 5, &BufferTools::FilterMedian16u,
                           [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 5); }));
    }
    rows.push_back({"convolution 5x5 " + b,
                    [bits](BufferTools& t) {
                      Planes& p = Shared();
                      if (bits == 8) {
                        t.Convolve8u(In<uint8_t>(p.src8), Out<uint8_t>(p.dst8), kWidth, kHeight,
                                     kGauss, 5, 5, 256, -1, -1, Step(p.src8), Step(p.dst8));
                      } else {
                        t.Convolve16u(In<uint16_t>(p.src16), Out<uint16_t>(p.dst16), kWidth,
                                      kHeight, kGauss, 5, 5, 256, -1, -1, Step(p.src16),
                                      Step(p.dst16));
                      }
                    },
                    [bits, gauss] {
                      Planes& p = Shared();
                      if (bits == 8) {
                        cv::filter2D(p.src8, p.dst8, -1, gauss);
                      } else {
                        cv::filter2D(p.src16, p.dst16, -1, gauss);
                      }
                    }});
    for (int32_t up : {0, 1}) {
      for (int32_t mode : {1, 0}) {
        const std::string name = std::string("resize ") + (up ? "x2 " : "x0.5 ") +
                                 (mode == 1 ? "linear " : "cubic ") + b;
        rows.push_back({name,
                        [bits, up, mode](BufferTools& t) {
                          Planes& p = Shared();
                          if (bits == 8) {
                            cv::Mat& d = up ? p.big8 : p.small8;
                            t.Resize8u(In<uint8_t>(p.src8), Out<uint8_t>(d), kWidth, kHeight,
                                       d.cols, d.rows, mode, Step(p.src8), Step(d), 0, 255);
                          } else {
                            cv::Mat& d = up ? p.big16 : p.small16;
                            t.Resize16u(In<uint16_t>(p.src16), Out<uint16_t>(d), kWidth, kHeight,
                                        d.cols, d.rows, mode, Step(p.src16), Step(d), 0, 65535);
                          }
                        },
                        [bits, up, mode] {
                          Planes& p = Shared();
                          const int flag = mode == 1 ? cv::INTER_LINEAR : cv::INTER_CUBIC;
                          if (bits == 8) {
                            cv::Mat& d = up ? p.big8 : p.small8;
                            cv::resize(p.src8, d, d.size(), 0, 0, flag);
                          } else {
                            cv::Mat& d = up ? p.big16 : p.small16;
                            cv::resize(p.src16, d, d.size(), 0, 0, flag);
                          }
                        }});
      }
    }
    rows.push_back({"mirror " + b,
                    [bits](BufferTools& t) {
                      Planes& p = Shared();
                      if (bits == 8) {
                        t.Mirror8u(In<uint8_t>(p.src8), Out<uint8_t>(p.dst8), kWidth, kHeight, 1,
                                   Step(p.src8), Step(p.dst8));
                      } else {
                        t.Mirror16u(In<uint16_t>(p.src16), Out<uint16_t>(p.dst16), kWidth, kHeight,
                                    1, Step(p.src16), Step(p.dst16));
                      }
                    },
                    [bits] {
                      Planes& p = Shared();
                      if (bits == 8) {
                        cv::flip(p.src8, p.dst8, 1);
                      } else {
                        cv::flip(p.src16, p.dst16, 1);
                      }
                    }});
    rows.push_back({"quarter turn " + b,
                    [bits](BufferTools& t) {
                      Planes& p = Shared();
                      if (bits == 8) {
                        t.Rotate8u(In<uint8_t>(p.src8), Out<uint8_t>(p.turned8), kWidth, kHeight, 1,
                                   Step(p.src8), Step(p.turned8));
                      } else {
                        t.Rotate16u(In<uint16_t>(p.src16), Out<uint16_t>(p.turned16), kWidth,
                                    kHeight, 1, Step(p.src16), Step(p.turned16));
                      }
                    },
                    [bits] {
                      Planes& p = Shared();
                      if (bits == 8) {
                        cv::rotate(p.src8, p.turned8, cv::ROTATE_90_COUNTERCLOCKWISE);
                      } else {
                        cv::rotate(p.src16, p.turned16, cv::ROTATE_90_COUNTERCLOCKWISE);
                      }
                    }});
  }
  // 16-bit only rows.
  rows.push_back({"look-up 16u",
                  [](BufferTools& t) {
                    Planes& p = Shared();
                    t.Lut16u(In<uint16_t>(p.src16), Out<uint16_t>(p.dst16), p.table16.data(), 65536,
                             kWidth, kHeight, Step(p.src16), Step(p.dst16));
                  },
                  [] {
                    // OpenCV's look-up takes 8-bit sources only: an indexed loop over its rows.
                    Planes& p = Shared();
                    const uint16_t* table = p.table16.data();
                    for (int32_t y = 0; y < kHeight; ++y) {
                      const uint16_t* s = p.src16.ptr<uint16_t>(y);
                      uint16_t* d = p.dst16.ptr<uint16_t>(y);
                      for (int32_t x = 0; x < kWidth; ++x) {
                        d[x] = table[s[x]];
                      }
                    }
                  }});
  rows.push_back({"histogram 16u",
                  [](BufferTools& t) {
                    Planes& p = Shared();
                    t.Histogram16u(In<uint16_t>(p.src16), kWidth, kHeight, Step(p.src16),
                                   p.hist.data(), 65536);
                  },
                  [] {
                    Planes& p = Shared();
                    cv::Mat hist;
                    const int channels[1] = {0};
                    const int bins[1] = {65536};
                    const float range[2] = {0.0f, 65536.0f};
                    const float* ranges[1] = {range};
                    cv::calcHist(&p.src16, 1, channels, cv::Mat(), hist, 1, bins, ranges);
                  }});
  rows.push_back({"convert 16u to 32f",
                  [](BufferTools& t) {
                    Planes& p = Shared();
                    t.Convert16u32f(In<uint16_t>(p.src16), Out<float>(p.dst32f), kWidth, kHeight,
                                    Step(p.src16), Step(p.dst32f));
                  },
                  [] {
                    Planes& p = Shared();
                    p.src16.convertTo(p.dst32f, CV_32F);
                  }});
  rows.push_back({"convert 32f to 16u",
                  [](BufferTools& t) {
                    Planes& p = Shared();
                    t.Convert32f16u(In<float>(p.src32f), Out<uint16_t>(p.dst16), kWidth, kHeight,
                                    Step(p.src32f), Step(p.dst16));
                  },
                  [] {
                    Planes& p = Shared();
                    p.src32f.convertTo(p.dst16, CV_16U);
                  }});
  return rows;
}

// Keeps every run's time per iteration, by row and kind.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      const size_t slash = name.rfind('/');
      if (slash == std::string::npos || run.iterations == 0) {
        continue;
      }
      std::string kind = name.substr(slash + 1);
      const size_t extra = kind.find('/');
      if (extra != std::string::npos) {
        kind = kind.substr(0, extra);
      }
      times_[name.substr(0, slash)][kind] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios(const std::vector<std::string>& order) const
  {
    std::printf("\nTime as a ratio to OpenCV's (one thread); OpenCV in milliseconds\n");
    std::printf("%-26s %9s %9s %9s %11s\n", "row", "Generic", "MMX", "IPP", "OpenCV ms");
    for (const std::string& row : order) {
      const auto it = times_.find(row);
      if (it == times_.end() || it->second.count("OpenCV") == 0) {
        continue;
      }
      const double peer = it->second.at("OpenCV");
      std::printf("%-26s", row.c_str());
      for (const char* kind : {"Generic", "MMX", "IPP"}) {
        const auto k = it->second.find(kind);
        std::printf(" %9.2f", k == it->second.end() ? 0.0 : k->second / peer);
      }
      std::printf(" %11.2f\n", peer);
    }
  }

private:
  std::map<std::string, std::map<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
  cv::setNumThreads(1);
  benchmark::Initialize(&argc, argv);
  Shared();
  std::vector<std::string> order;
  for (const Row& row : Rows()) {
    order.push_back(row.name);
    for (int32_t kind = 0; kind < 4; ++kind) {
      const std::string name = row.name + "/" + kKindNames[kind];
      if (kind < 3) {
        auto body = row.kind;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [body, kind](benchmark::State& state) {
                                       BufferTools& tools = Kind(kind);
                                       for (auto _ : state) {
                                         body(tools);
                                       }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.2);
      } else {
        auto body = row.opencv;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [body](benchmark::State& state) {
                                       for (auto _ : state) {
                                         body();
                                       }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.2);
      }
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(order);
  benchmark::Shutdown();
  return 0;
}
