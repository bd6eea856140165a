// The portable, packed and library-backed kernel kinds against OpenCV's closest function (one
// thread, in-process, on the same planes) at 3000 x 1500 and 12000 x 1500, 8 and 16 bits. Each
// row runs ours and OpenCV alternately; the table at the end gives the medians and the ratio
// with its spread (bench/PeerTiming.h). Benchmark names are "<width>/<row>/<kind>", so
// --benchmark_filter=/IPP/ times the product's default kind only.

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

#include "bench/PeerTiming.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"

using namespace velor::imaging;

namespace {

// Times one image operation at a time through three BufferTools kinds and through OpenCV.
// MakePlanes builds the inputs and output buffers for one width, Rows describes each operation as
// a pair of closures, and main binds those closures to a width and a kind and hands them to the
// peer table. Closures of the same width read the same sources and overwrite the same outputs, so
// a result lasts only until the next call. Registration has to finish before the benchmarks run,
// and the run before the table is printed.
constexpr int32_t kHeight = 1500;
// Both widths and kHeight are even, so the x0.5 outputs are exact: 3000 x 1500 becomes 1500 x 750.
constexpr int32_t kWidths[] = {3000, 12000};

// Source planes and outputs shared by every benchmark; images of smooth content with noise,
// as a radiograph has.
struct Planes
{
  int32_t width = 0;
  cv::Mat src8;
  cv::Mat src16;
  cv::Mat src32f;
  cv::Mat dst8;
  cv::Mat dst16;
  cv::Mat dst32f;
  // The big and small planes are the x2 and x0.5 resize outputs; the turned planes have rows and
  // columns swapped for the quarter turn.
  cv::Mat big8;
  cv::Mat big16;
  cv::Mat small8;
  cv::Mat small16;
  cv::Mat turned8;
  cv::Mat turned16;
  std::vector<uint16_t> table16;
  std::vector<int32_t> hist;
};

// The result depends on the width alone: the generator has a fixed seed, so each run of the
// program measures the same pixels.
Planes MakePlanes(int32_t kWidth)
{
  {
    Planes q;
    q.width = kWidth;
    q.src8.create(kHeight, kWidth, CV_8U);
    q.src16.create(kHeight, kWidth, CV_16U);
    std::mt19937 rng(7);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t base = (x * 7 + y * 3) % 4096;
        // Noise of -128 to 128 on a ramp of 0 to 4095 can leave the 12-bit range at both ends. The
        // clamp after the scaling by 16 catches this: 4095 + 128 gives 67568, cut to 65535, and 0
        // - 128 gives -2048, cut to 0.
        const int32_t v = base + static_cast<int32_t>(rng() % 257) - 128;
        const int32_t v16 = std::clamp(v * 16, 0, 65535);
        q.src16.at<uint16_t>(y, x) = static_cast<uint16_t>(v16);
        // The 8-bit plane is the high byte of the 16-bit one, so both depths show the same
        // picture: v = 700 gives 11200 in 16 bits and 43 in 8.
        q.src8.at<uint8_t>(y, x) = static_cast<uint8_t>(v16 >> 8);
      }
    }
    // The float source holds whole numbers from 0 to 65535, so converting it back to 16 bits needs
    // no rounding or saturation.
    q.src16.convertTo(q.src32f, CV_32F);
    // Outputs are created with the exact size and type each operation produces. OpenCV keeps a
    // destination that already matches, so these calls write into the prepared buffer instead of
    // allocating one.
    q.dst8.create(kHeight, kWidth, CV_8U);
    q.dst16.create(kHeight, kWidth, CV_16U);
    q.dst32f.create(kHeight, kWidth, CV_32F);
    q.big8.create(kHeight * 2, kWidth * 2, CV_8U);
    q.big16.create(kHeight * 2, kWidth * 2, CV_16U);
    q.small8.create(kHeight / 2, kWidth / 2, CV_8U);
    q.small16.create(kHeight / 2, kWidth / 2, CV_16U);
    // cv::Mat::create takes rows first, so this plane is kHeight wide and kWidth high.
    q.turned8.create(kWidth, kHeight, CV_8U);
    q.turned16.create(kWidth, kHeight, CV_16U);
    q.table16.resize(65536);
    for (int32_t i = 0; i < 65536; ++i) {
      // A falling ramp over the upper half of the range: entry 0 is 65535 and entry 65535 is 65535
      // - 32767 = 32768.
      q.table16[i] = static_cast<uint16_t>(65535 - i / 2);
    }
    q.hist.resize(65536);
    return q;
  }
}

// Returns a shared instance, not a new one. The first call creates all three kinds and the static
// array owns them until the process ends, so callers must not delete the result. The index is not
// checked and must be 0, 1 or 2.
BufferTools& Kind(int32_t type)
{
  static std::unique_ptr<BufferTools> kinds[3] = {
      std::unique_ptr<BufferTools>(NewBufferToolsByType(0, false)),
      std::unique_ptr<BufferTools>(NewBufferToolsByType(1, false)),
      std::unique_ptr<BufferTools>(NewBufferToolsByType(2, false))};
  return *kinds[type];
}

// Indexed by the same number as Kind, so the order here must follow the types created there;
// otherwise timings appear under the wrong name.
const char* const kKindNames[3] = {"Generic", "MMX", "IPP"};

// Distance between row starts in bytes, not pixels: a 16-bit plane 3000 wide gives 6000.
int32_t Step(const cv::Mat& m)
{
  return static_cast<int32_t>(m.step[0]);
}

// The cast to T is not checked against the plane's depth; the caller has to pair uint8_t, uint16_t
// or float with the matching plane.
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

// Outer product of 1 4 6 4 1 with itself, so the centre is 6 x 6 = 36 and the weights add up to 16
// x 16 = 256, the number passed with it to the convolutions.
const int32_t kGauss[25] = {1,  4, 6, 4,  1,  4,  16, 24, 16, 4, 6, 24, 36,
                            24, 6, 4, 16, 24, 16, 4,  1,  4,  6, 4, 1};

// One row of the table: the same work for the three kinds and for OpenCV.
struct Row
{
  std::string name;
  // The planes come in as an argument rather than a capture, so one row serves whichever width
  // main binds it to.
  std::function<void(BufferTools&, Planes&)> kind;
  std::function<void(Planes&)> opencv; // empty: OpenCV has no such function
};

// Builds a row for a square-window filter from a member pointer. T selects the planes by its size:
// one byte means 8-bit, anything else 16-bit, so only uint8_t and uint16_t fit. The window n
// reaches only our side; the peer closure carries its own size, and the two must be changed
// together.
template <class T>
Row Window(const std::string& name, int32_t n,
           bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&),
           std::function<void(const cv::Mat&, cv::Mat&)> peer)
{
  // Captured by value, because the closures run long after this call has returned.
  return {name,
          [=](BufferTools& t, Planes& p) {
            const cv::Mat& s = sizeof(T) == 1 ? p.src8 : p.src16;
            cv::Mat& d = sizeof(T) == 1 ? p.dst8 : p.dst16;
            (t.*op)(In<T>(s), Out<T>(d), p.width, kHeight, n, Step(s), Step(d));
          },
          [=](Planes& p) {
            peer(sizeof(T) == 1 ? p.src8 : p.src16, sizeof(T) == 1 ? p.dst8 : p.dst16);
          }};
}

// Gives 13 rows for each depth and 4 that are 16-bit only, 30 in all; with three kinds and two
// widths main registers 180 benchmarks.
std::vector<Row> Rows()
{
  std::vector<Row> rows;
  // The closures that use it copy the Mat header, which shares the counted pixel data, so the
  // element outlives this function.
  const cv::Mat rect3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  for (int32_t bits : {8, 16}) {
    const std::string b = bits == 8 ? "8u" : "16u";
    // The 8-bit and 16-bit filters are separate members with different pointer types, so the
    // choice has to be made by a branch with its own template argument, not by a value at run
    // time.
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
                    [bits](BufferTools& t, Planes& p) {
                      if (bits == 8) {
                        t.Convolve8u(In<uint8_t>(p.src8), Out<uint8_t>(p.dst8), p.width, kHeight,
                                     kGauss, 5, 5, 256, -1, -1, Step(p.src8), Step(p.dst8));
                      } else {
                        t.Convolve16u(In<uint16_t>(p.src16), Out<uint16_t>(p.dst16), p.width,
                                      kHeight, kGauss, 5, 5, 256, -1, -1, Step(p.src16),
                                      Step(p.dst16));
                      }
                    },
                    // The same kernel: OpenCV's 5-tap Gaussian at sigma 0 is 1 4 6 4 1 / 16.
                    [bits](Planes& p) {
                      if (bits == 8) {
                        cv::GaussianBlur(p.src8, p.dst8, {5, 5}, 0, 0);
                      } else {
                        cv::GaussianBlur(p.src16, p.dst16, {5, 5}, 0, 0);
                      }
                    }});
    for (int32_t up : {0, 1}) {
      // Mode 1 is compared with OpenCV's linear interpolation and mode 0 with its cubic one; the
      // name and the flag below both depend on this mapping.
      for (int32_t mode : {1, 0}) {
        const std::string name = std::string("resize ") + (up ? "x2 " : "x0.5 ") +
                                 (mode == 1 ? "linear " : "cubic ") + b;
        rows.push_back({name,
                        [bits, up, mode](BufferTools& t, Planes& p) {
                          if (bits == 8) {
                            cv::Mat& d = up ? p.big8 : p.small8;
                            t.Resize8u(In<uint8_t>(p.src8), Out<uint8_t>(d), p.width, kHeight,
                                       d.cols, d.rows, mode, Step(p.src8), Step(d), 0, 255);
                          } else {
                            cv::Mat& d = up ? p.big16 : p.small16;
                            t.Resize16u(In<uint16_t>(p.src16), Out<uint16_t>(d), p.width, kHeight,
                                        d.cols, d.rows, mode, Step(p.src16), Step(d), 0, 65535);
                          }
                        },
                        [bits, up, mode](Planes& p) {
                          const int flag = mode == 1 ? cv::INTER_LINEAR : cv::INTER_CUBIC;
                          if (bits == 8) {
                            cv::Mat& d = up ? p.big8 : p.small8;
                            // The scale factors are 0, which makes OpenCV derive them from the two
                            // sizes.
                            cv::resize(p.src8, d, d.size(), 0, 0, flag);
                          } else {
                            cv::Mat& d = up ? p.big16 : p.small16;
                            cv::resize(p.src16, d, d.size(), 0, 0, flag);
                          }
                        }});
      }
    }
    rows.push_back({"mirror " + b,
                    [bits](BufferTools& t, Planes& p) {
                      if (bits == 8) {
                        t.Mirror8u(In<uint8_t>(p.src8), Out<uint8_t>(p.dst8), p.width, kHeight, 1,
                                   Step(p.src8), Step(p.dst8));
                      } else {
                        t.Mirror16u(In<uint16_t>(p.src16), Out<uint16_t>(p.dst16), p.width, kHeight,
                                    1, Step(p.src16), Step(p.dst16));
                      }
                    },
                    [bits](Planes& p) {
                      if (bits == 8) {
                        cv::flip(p.src8, p.dst8, 1);
                      } else {
                        cv::flip(p.src16, p.dst16, 1);
                      }
                    }});
    rows.push_back({"quarter turn " + b,
                    [bits](BufferTools& t, Planes& p) {
                      if (bits == 8) {
                        t.Rotate8u(In<uint8_t>(p.src8), Out<uint8_t>(p.turned8), p.width, kHeight,
                                   1, Step(p.src8), Step(p.turned8));
                      } else {
                        t.Rotate16u(In<uint16_t>(p.src16), Out<uint16_t>(p.turned16), p.width,
                                    kHeight, 1, Step(p.src16), Step(p.turned16));
                      }
                    },
                    [bits](Planes& p) {
                      if (bits == 8) {
                        // Counterclockwise: the source's top right pixel lands at the top left.
                        cv::rotate(p.src8, p.turned8, cv::ROTATE_90_COUNTERCLOCKWISE);
                      } else {
                        cv::rotate(p.src16, p.turned16, cv::ROTATE_90_COUNTERCLOCKWISE);
                      }
                    }});
  }
  // 16-bit only rows.
  rows.push_back({"look-up 16u",
                  [](BufferTools& t, Planes& p) {
                    // With 65536 entries the table covers each possible 16-bit pixel, so no source
                    // value can index past its end.
                    t.Lut16u(In<uint16_t>(p.src16), Out<uint16_t>(p.dst16), p.table16.data(), 65536,
                             p.width, kHeight, Step(p.src16), Step(p.dst16));
                  },
                  // OpenCV's look-up takes 8-bit sources only; none of our peers has a
                  // 16-bit table look-up.
                  nullptr});
  rows.push_back({"histogram 16u",
                  [](BufferTools& t, Planes& p) {
                    t.Histogram16u(In<uint16_t>(p.src16), p.width, kHeight, Step(p.src16),
                                   p.hist.data(), 65536);
                  },
                  [](Planes& p) {
                    cv::Mat hist;
                    const int channels[1] = {0};
                    const int bins[1] = {65536};
                    // OpenCV's upper bound is exclusive, so it must be 65536 for the value 65535
                    // to be counted; each bin is then one grey value wide.
                    const float range[2] = {0.0f, 65536.0f};
                    const float* ranges[1] = {range};
                    cv::calcHist(&p.src16, 1, channels, cv::Mat(), hist, 1, bins, ranges);
                  }});
  rows.push_back({"convert 16u to 32f",
                  [](BufferTools& t, Planes& p) {
                    t.Convert16u32f(In<uint16_t>(p.src16), Out<float>(p.dst32f), p.width, kHeight,
                                    Step(p.src16), Step(p.dst32f));
                  },
                  [](Planes& p) { p.src16.convertTo(p.dst32f, CV_32F); }});
  rows.push_back({"convert 32f to 16u",
                  [](BufferTools& t, Planes& p) {
                    t.Convert32f16u(In<float>(p.src32f), Out<uint16_t>(p.dst16), p.width, kHeight,
                                    Step(p.src32f), Step(p.dst16));
                  },
                  [](Planes& p) { p.src32f.convertTo(p.dst16, CV_16U); }});
  return rows;
}

} // namespace

int main(int argc, char** argv)
{
  cv::setNumThreads(1);
  benchmark::Initialize(&argc, argv);
  // Planes of both sizes live through the whole run; rows and kinds refer to them.
  static std::vector<Planes> planes;
  // Fill the vector completely before anything is registered: the closures below keep references
  // to its elements, and a later push_back could move them. The planes take about 134 MB for width
  // 3000 and 536 MB for 12000.
  for (int32_t width : kWidths) {
    planes.push_back(MakePlanes(width));
  }
  velor::bench::PeerTable table(15);
  for (Planes& p : planes) {
    for (const Row& row : Rows()) {
      for (int32_t kind = 0; kind < 3; ++kind) {
        const std::string name = std::to_string(p.width) + "/" + row.name + "/" + kKindNames[kind];
        // The row's function is copied because the vector from Rows is gone once the loop ends,
        // while the benchmarks run after it. The planes are held by reference.
        auto ours = [body = row.kind, kind, &p] { body(Kind(kind), p); };
        std::function<void()> peer;
        // An empty function must stay empty here. Wrapped in a lambda it would look like a real
        // peer and throw std::bad_function_call when run.
        if (row.opencv) {
          peer = [body = row.opencv, &p] { body(p); };
        }
        table.Add(name, ours, peer, row.opencv ? "OpenCV" : "none: OpenCV has no such function");
      }
    }
  }
  // Runs what was registered above, limited by any filter that Initialize took from the command
  // line.
  benchmark::RunSpecifiedBenchmarks();
  table.Print("Kernel kinds against OpenCV (ratio above 1: ours faster)");
  benchmark::Shutdown();
  return 0;
}
