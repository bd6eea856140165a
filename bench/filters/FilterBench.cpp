// Every modality filter 20001-20040, created by identifier and applied as the data source does,
// on its modality's image (intraoral sensor 2000 x 1500 at 12 bits, panoramic 3000 x 1500 at 16
// bits, cephalometric 2400 x 3000 at 16 bits) and again on a 3000 x 1500 16-bit image of its kind
// (the product's goal: under 100 ms on one core). Each row runs OpenCV's CLAHE (8 x 8 tiles) on
// the same image as its anchor, interleaved with ours; the generic rows put the Gaussian filters
// beside cv::GaussianBlur, the pyramid enhancement beside a float Laplacian pyramid and the
// panoramic sharpness beside cv::morphologyEx's top-hat. One table at the end, then the goal.
// The slowest modality rows run again at half and twice the goal's area, for the cost's growth
// with the area.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/processing/factory/FilterFactory.h"
#include "foundations/processing/factory/FilterNames.h"
#include "foundations/processing/framework/Algorithm.h"
#include "foundations/processing/tests/PanoramicPhantom.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

constexpr int64_t kPairs = 5;
constexpr double kGoalSeconds = 0.100;

BufferTools* Tools()
{
  const bool buildTables = false;
  return GetBufferToolsInstance(BUFFERTOOLS_ANY, buildTables);
}

enum class Kind
{
  Intraoral,
  Panoramic,
  Cephalometric
};

// One input with its output, and the same samples as an OpenCV matrix for the anchors.
struct Scene
{
  std::string label;
  Kind kind;
  VXImage input;
  VXImage output;
  cv::Mat mat;
  cv::Mat matOut;
};

uint16_t* Row(VXImage& image, int32_t y)
{
  return reinterpret_cast<uint16_t*>(image.GetPlanePtr(0) +
                                     static_cast<ptrdiff_t>(y) * image.GetStride());
}

// A sensor image: dark cut corners, soft tissue on a gradient, bright teeth, noise.
void FillIntraoral(VXImage& image)
{
  const int32_t w = image.GetWidth();
  const int32_t h = image.GetHeight();
  const int32_t shift = static_cast<int32_t>(image.GetBits()) - 12;
  std::mt19937 random(11);
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = Row(image, y);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t corner = w / 8;
      const bool cut = x + y < corner || (w - 1 - x) + y < corner || x + (h - 1 - y) < corner ||
                       (w - 1 - x) + (h - 1 - y) < corner;
      int32_t v = 800 + 1300 * x / w;
      const int32_t dx = (x % (w / 3)) - w / 6;
      const int32_t dy = y - h / 2;
      if (dx * dx * 4 + dy * dy < (h / 3) * (h / 3)) {
        v = 3000 + 400 * y / h;
      }
      v += static_cast<int32_t>(random() % 101) - 50;
      row[x] = cut ? 0 : static_cast<uint16_t>(std::clamp(v, 0, 4095) << shift);
    }
  }
}

// A lateral skull on a 16-bit plate: dark background, soft tissue, bright bone, noise.
void FillCephalometric(VXImage& image)
{
  const int32_t w = image.GetWidth();
  const int32_t h = image.GetHeight();
  std::mt19937 random(17);
  const int64_t cx = w / 2;
  const int64_t cy = h / 2;
  const int64_t radius = std::min(cx * 2 / 3, cy);
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = Row(image, y);
    for (int32_t x = 0; x < w; ++x) {
      const int64_t dx = x - cx;
      const int64_t dy = y - cy;
      const int64_t r2 = dx * dx * 9 / 4 + dy * dy;
      int32_t v = 3000;
      if (r2 < radius * radius) {
        v = 12000 + static_cast<int32_t>(20000 * (radius * radius - r2) / (radius * radius));
      }
      if (r2 < radius * radius * 2 / 3) {
        v += 18000;
      }
      v += static_cast<int32_t>(random() % 801) - 400;
      row[x] = static_cast<uint16_t>(std::clamp(v, 0, 65535));
    }
  }
}

std::unique_ptr<Scene> MakeScene(Kind kind, int32_t width, int32_t height, uint32_t bits)
{
  auto scene = std::make_unique<Scene>();
  scene->kind = kind;
  scene->label = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits);
  scene->input.Allocate(width, height, 1, bits, 0);
  scene->output.Allocate(width, height, 1, bits, 0);
  switch (kind) {
  case Kind::Intraoral:
    FillIntraoral(scene->input);
    break;
  case Kind::Panoramic:
    testimages::FillPanoramicPhantom(scene->input);
    break;
  case Kind::Cephalometric:
    FillCephalometric(scene->input);
    break;
  }
  scene->mat.create(height, width, CV_16U);
  for (int32_t y = 0; y < height; ++y) {
    std::copy_n(Row(scene->input, y), width, scene->mat.ptr<uint16_t>(y));
  }
  scene->matOut.create(height, width, CV_16U);
  return scene;
}

// What the data source does with an identifier: create, apply, delete.
bool RunFilter(int32_t id, Scene& scene)
{
  std::unique_ptr<Algorithm> filter = CreateFilterById(id, Tools());
  return filter != nullptr && filter->Apply(&scene.input, &scene.output);
}

// Our own record of each modality row: whether the filter took the image and its times.
struct FilterRow
{
  std::string name;
  bool goal = false;
  bool applies = true;
  std::vector<double> seconds;
};

std::vector<std::unique_ptr<FilterRow>>& FilterRows()
{
  static std::vector<std::unique_ptr<FilterRow>> rows;
  return rows;
}

// The name of a generic filter, which the name functions give only from name to identifier.
std::string GenericName(int32_t id)
{
  for (const char* name : {"ENHANCEFILTER", "ENHANCEFILTEREX", "PANOSHARPNESS", "GAUSSIAN_100",
                           "GAUSSIAN_200", "GAUSSIAN_300", "FLIP_H", "FLIP_V", "ROTATE_180",
                           "ROTATE_90R", "ROTATE_90L", "EMBOSSFILTER"}) {
    if (GenericFilterIdFromName(name) == id) {
      return name;
    }
  }
  return "?";
}

std::string FilterLabel(int32_t id)
{
  return std::to_string(id) + " " + FilterNameFromId(id, GenericName(id));
}

void AddModalityRow(velor::bench::PeerTable& table, Scene& scene, int32_t id, bool goal)
{
  FilterRows().push_back(std::make_unique<FilterRow>());
  FilterRow* row = FilterRows().back().get();
  row->name = FilterLabel(id) + " " + scene.label;
  row->goal = goal;
  auto ours = [id, &scene, row] {
    const auto start = std::chrono::steady_clock::now();
    const bool applied = RunFilter(id, scene);
    row->seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    row->applies = row->applies && applied;
  };
  auto clahe = std::shared_ptr<cv::CLAHE>(cv::createCLAHE(2.0, cv::Size(8, 8)));
  table.Add(
      row->name, ours, [clahe, &scene] { clahe->apply(scene.mat, scene.matOut); },
      "cv::CLAHE 8x8 tiles");
}

// The Gaussian filters' tap counts at 16 bits: 9, 19 and 29.
void AddGaussianRows(velor::bench::PeerTable& table, Scene& scene)
{
  for (int32_t id : {10004, 10005, 10006}) {
    const int32_t spread = (id - 10003) * 100;
    const int ksize = id == 10004 ? 9 : (id == 10005 ? 19 : 29);
    const double sigma = spread / 100.0;
    table.Add(
        FilterLabel(id) + " " + scene.label,
        [id, &scene] { benchmark::DoNotOptimize(RunFilter(id, scene)); },
        [&scene, ksize, sigma] {
          cv::GaussianBlur(scene.mat, scene.matOut, cv::Size(ksize, ksize), sigma, sigma,
                           cv::BORDER_REFLECT);
        },
        "cv::GaussianBlur same taps");
  }
}

// Six pyrDown/pyrUp pairs in float with the detail subtraction and addition, plus the
// conversions in and out.
void LaplacianPyramid(Scene& scene)
{
  cv::Mat levels[7];
  scene.mat.convertTo(levels[0], CV_32F);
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
  levels[0].convertTo(scene.matOut, CV_16U);
}

// The same pipeline as the sharpness filter: to 8 bits, 5 x 5 top-hat, back.
void TopHat(Scene& scene)
{
  cv::Mat eight;
  cv::Mat hat;
  scene.mat.convertTo(eight, CV_8U, 1.0 / 256.0);
  cv::medianBlur(eight, eight, 3);
  cv::morphologyEx(eight, hat, cv::MORPH_TOPHAT, cv::Mat::ones(5, 5, CV_8U));
  hat.convertTo(scene.matOut, CV_16U, 256.0);
}

void AddGenericRows(velor::bench::PeerTable& table, Scene& scene)
{
  table.Add(
      FilterLabel(10001) + " " + scene.label,
      [&scene] { benchmark::DoNotOptimize(RunFilter(10001, scene)); },
      [&scene] { LaplacianPyramid(scene); }, "cv::pyrDown/pyrUp Laplacian pyramid");
  table.Add(
      FilterLabel(10003) + " " + scene.label,
      [&scene] { benchmark::DoNotOptimize(RunFilter(10003, scene)); }, [&scene] { TopHat(scene); },
      "8-bit medianBlur 3 + morphologyEx top-hat 5x5");
  AddGaussianRows(table, scene);
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PrintModalitySummary()
{
  std::printf("\nModality filters (median of our own timings, first untimed call included in "
              "\"applies\")\n");
  std::printf("%-44s %10s  %s\n", "filter", "ours ms", "applies");
  for (const auto& row : FilterRows()) {
    if (!row->seconds.empty()) {
      std::printf("%-44s %10.1f  %s\n", row->name.c_str(), Median(row->seconds) * 1e3,
                  row->applies ? "yes" : "no: the filter refuses this image");
    }
  }
  std::printf("\nGoal: every modality filter under %.0f ms on a 3000 x 1500 16-bit image, one "
              "core\n",
              kGoalSeconds * 1e3);
  std::printf("%-44s %10s  %s\n", "filter", "ours ms", "goal");
  for (const auto& row : FilterRows()) {
    if (row->goal && !row->seconds.empty()) {
      const double median = Median(row->seconds);
      std::printf("%-44s %10.1f  %s\n", row->name.c_str(), median * 1e3,
                  !row->applies ? "refuses this image" : (median < kGoalSeconds ? "met" : "over"));
    }
  }
  std::fflush(stdout);
}

// ms per megapixel of each scaled filter at each size: a flat line is a cost linear in area.
template <size_t N>
void PrintAreaScaling(const int32_t (&ids)[N], const std::vector<std::string>& sizes)
{
  std::printf("\nCost against area (median ms and ms per megapixel; linear: equal per-megapixel "
              "figures)\n");
  std::printf("%-24s", "filter");
  for (const std::string& size : sizes) {
    std::printf(" %26s", size.c_str());
  }
  std::printf("\n");
  for (int32_t id : ids) {
    std::printf("%-24s", FilterLabel(id).c_str());
    for (const std::string& size : sizes) {
      const std::string name = FilterLabel(id) + " " + size;
      const double megapixels = [&size] {
        const size_t x = size.find('x');
        return std::stod(size.substr(0, x)) * std::stod(size.substr(x + 1)) / 1e6;
      }();
      bool found = false;
      for (const auto& row : FilterRows()) {
        if (row->name == name && !row->seconds.empty()) {
          const double ms = Median(row->seconds) * 1e3;
          std::printf(" %12.1f ms %7.2f/MP", ms, ms / megapixels);
          found = true;
          break;
        }
      }
      if (!found) {
        std::printf(" %26s", "-");
      }
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
  cv::setNumThreads(1);
  benchmark::Initialize(&argc, argv);
  // The images live through the whole run; the rows refer to them.
  static std::vector<std::unique_ptr<Scene>> scenes;
  scenes.push_back(MakeScene(Kind::Intraoral, 2000, 1500, 12));
  scenes.push_back(MakeScene(Kind::Panoramic, 3000, 1500, 16));
  scenes.push_back(MakeScene(Kind::Cephalometric, 2400, 3000, 16));
  scenes.push_back(MakeScene(Kind::Intraoral, 3000, 1500, 16));
  scenes.push_back(MakeScene(Kind::Cephalometric, 3000, 1500, 16));
  Scene& intraoral = *scenes[0];
  Scene& panoramic = *scenes[1];
  Scene& cephalometric = *scenes[2];
  Scene& intraoralGoal = *scenes[3];
  Scene& cephalometricGoal = *scenes[4];

  velor::bench::PeerTable table(kPairs);
  for (int32_t id = 20001; id <= 20015; ++id) {
    AddModalityRow(table, intraoral, id, false);
  }
  // The panoramic image is of the goal's size already.
  for (int32_t id = 20016; id <= 20024; ++id) {
    AddModalityRow(table, panoramic, id, true);
  }
  for (int32_t id = 20025; id <= 20040; ++id) {
    AddModalityRow(table, cephalometric, id, false);
  }
  for (int32_t id = 20001; id <= 20015; ++id) {
    AddModalityRow(table, intraoralGoal, id, true);
  }
  for (int32_t id = 20025; id <= 20040; ++id) {
    AddModalityRow(table, cephalometricGoal, id, true);
  }
  AddGenericRows(table, panoramic);
  // Cost in the image's area: the slowest rows again at half and twice the goal's area (the
  // goal's own size is the row above), one table, per-megapixel times side by side.
  static constexpr int32_t kScaledIds[] = {20020, 20023, 20026};
  const std::pair<int32_t, int32_t> areas[] = {{2121, 1061}, {4243, 2121}};
  for (const auto& [width, height] : areas) {
    scenes.push_back(MakeScene(Kind::Panoramic, width, height, 16));
    Scene& scaledPanoramic = *scenes.back();
    scenes.push_back(MakeScene(Kind::Cephalometric, width, height, 16));
    Scene& scaledCephalometric = *scenes.back();
    for (int32_t id : kScaledIds) {
      AddModalityRow(table, id < 20025 ? scaledPanoramic : scaledCephalometric, id, false);
    }
  }

  benchmark::RunSpecifiedBenchmarks();
  PrintAreaScaling(kScaledIds, {"2121x1061x16", "3000x1500x16", "4243x2121x16"});
  table.Print("Modality filters by identifier beside OpenCV anchors on the same image (ratio "
              "above 1: ours faster)");
  PrintModalitySummary();
  benchmark::Shutdown();
  return 0;
}
