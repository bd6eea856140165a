// Every filter's output, and the equalisation at each sample depth, over deterministic phantoms
// held against checksums taken from the kernels as first built: the kernels are tuned for speed
// and must keep every output sample. A change of any sample changes the checksum.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/factory/FilterFactory.h"
#include "foundations/processing/filters/MultiLevelEqualisation.h"
#include "foundations/processing/framework/Algorithm.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/tests/CephalometricExposure.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

// FNV-1a over the samples of every row (the stride's padding left out), with the result flag.
uint64_t Checksum(const VXBuffer2D& image, bool applied)
{
  uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  add(applied ? 1 : 0);
  const auto rowBytes = static_cast<size_t>(image.GetWidth()) * (image.GetContainerBits() / 8);
  for (uint32_t plane = 0; plane < image.GetChannels(); ++plane) {
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
      const uint8_t* row = image.GetPlanePtr(plane) + static_cast<ptrdiff_t>(y) * image.GetStride();
      for (size_t i = 0; i < rowBytes; ++i) {
        add(row[i]);
      }
    }
  }
  return hash;
}

// A dental arch of bright teeth on a soft-tissue gradient with integer noise: structure at every
// scale for the band-pass levels, no floating-point library in its making.
std::unique_ptr<VXImage> Arch(int32_t w, int32_t h, uint32_t bits)
{
  auto image = testimages::Make(w, h, 1, bits);
  const int64_t top = (int64_t{1} << bits) - 1;
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    const int64_t dx = 2 * x - w;
    const int64_t dy = 3 * y - h;
    const int64_t r2 = dx * dx + 4 * dy * dy;
    const int64_t w2 = static_cast<int64_t>(w) * w;
    int64_t v = top / 10 + top * x / (5 * w);
    if (r2 > w2 / 5 && r2 < w2 / 2) {
      v = top / 2 + ((x / 7) % 2 == 0 ? top / 4 : top / 8);
    }
    const auto noise = static_cast<int64_t>(
        (static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u) % 97u);
    v += (noise - 48) * (top / 2000 + 1);
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, top));
  });
  return image;
}

struct Scene
{
  const char* name;
  std::unique_ptr<VXImage> input;
};

struct FilterCase
{
  int32_t id;
  int32_t scene; // index into the scenes below
  uint64_t checksum;
};

// Scenes: 0 intraoral 12-bit, 1 panoramic 16-bit, 2 cephalometric 16-bit (sizes not multiples
// of the equalisation's blocks, so the mirrored padding is taken), 3 panoramic 16-bit for the
// generic filters.
std::vector<Scene> Scenes()
{
  std::vector<Scene> scenes;
  scenes.push_back({"intraoral 12-bit", Arch(400, 300, 12)});
  scenes.push_back({"panoramic 16-bit", Arch(648, 330, 16)});
  scenes.push_back({"cephalometric 16-bit", testimages::CephExposure(520, 600, 16, true)});
  scenes.push_back({"generic 16-bit", Arch(301, 203, 16)});
  return scenes;
}

const std::vector<FilterCase>& FilterCases()
{
  static const std::vector<FilterCase> cases = {
      {10001, 3, 8038769939333774572ull},  {10002, 3, 2221086584457741447ull},
      {10003, 3, 712029642937190409ull},   {10004, 3, 3980686812151398140ull},
      {10005, 3, 2570091100187733ull},     {10006, 3, 7114310078543193581ull},
      {10012, 3, 2221086584457741447ull},  {20001, 0, 11024444853051754307ull},
      {20002, 0, 11024444853051754307ull}, {20003, 0, 11024444853051754307ull},
      {20004, 0, 12545922470083535838ull}, {20005, 0, 2270904995939021306ull},
      {20006, 0, 17719892601239343469ull}, {20007, 0, 12545922470083535838ull},
      {20008, 0, 12029048897439523552ull}, {20009, 0, 14926929289753404833ull},
      {20010, 0, 12545922470083535838ull}, {20011, 0, 2491797852173517685ull},
      {20012, 0, 14926929289753404833ull}, {20013, 0, 9647341118473768452ull},
      {20014, 0, 5143846964204023542ull},  {20015, 0, 2593005723820460407ull},
      {20016, 1, 14629886799835496014ull}, {20017, 1, 64694240596952734ull},
      {20018, 1, 64694240596952734ull},    {20019, 1, 15033199774496940907ull},
      {20020, 1, 14777617387126788434ull}, {20021, 1, 10313836510239832904ull},
      {20022, 1, 6745360442637855955ull},  {20023, 1, 13000125161316275812ull},
      {20024, 1, 13000125161316275812ull}, {20025, 2, 8893206016912643059ull},
      {20026, 2, 8893206016912643059ull},  {20027, 2, 8893206016912643059ull},
      {20028, 2, 8893206016912643059ull},  {20029, 2, 9408239914519181611ull},
      {20030, 2, 2025407435506731075ull},  {20031, 2, 12547878087061464876ull},
      {20032, 2, 13023934485621403724ull}, {20033, 2, 9408239914519181611ull},
      {20034, 2, 2025407435506731075ull},  {20035, 2, 12547878087061464876ull},
      {20036, 2, 13023934485621403724ull}, {20037, 2, 9408239914519181611ull},
      {20038, 2, 2025407435506731075ull},  {20039, 2, 17853391604805029967ull},
      {20040, 2, 9415384402909577579ull},
  };
  return cases;
}

TEST(FilterChecksums, EveryFilterKeepsItsOutput)
{
  std::vector<Scene> scenes = Scenes();
  for (const FilterCase& c : FilterCases()) {
    Scene& scene = scenes[static_cast<size_t>(c.scene)];
    VXImage output;
    ASSERT_TRUE(output.AllocateAs(*scene.input, 0));
    output.Zero();
    std::unique_ptr<Algorithm> filter = CreateFilterById(c.id, testimages::Tools());
    ASSERT_NE(filter, nullptr) << c.id;
    const bool applied = filter->Apply(scene.input.get(), &output);
    EXPECT_EQ(Checksum(output, applied), c.checksum) << c.id << " on " << scene.name;
  }
}

// The equalisation itself at each depth and on odd sizes: 8-bit and deep samples are worked in
// wider types than they are stored in, 12-bit samples in their own. The histogram it leaves is
// part of the result.
TEST(FilterChecksums, EqualisationKeepsItsOutputAtEveryDepth)
{
  struct DepthCase
  {
    uint32_t bits;
    int32_t width;
    int32_t height;
    int32_t levelCount;
    int32_t border;
    uint64_t checksum;
  };
  const DepthCase cases[] = {
      {8, 301, 203, 4, 3, 2223256176867541073ull},
      {12, 333, 170, 3, 0, 3321988188346174869ull},
      {14, 290, 260, 5, 10, 11945809745412882992ull},
      {16, 517, 300, 6, 0, 12732706837165237057ull},
  };
  for (const DepthCase& c : cases) {
    auto input = Arch(c.width, c.height, c.bits);
    VXImage output;
    ASSERT_TRUE(output.AllocateAs(*input, 0));
    VXHistogram histogram;
    ASSERT_TRUE(histogram.CreateForBuffer(*input));
    const bool applied = EqualiseCeph(input.get(), testimages::Tools(), &output, &histogram,
                                      c.levelCount, 128, 60, 2, 7, 100, c.border, 0);
    uint64_t checksum = Checksum(output, applied);
    const uint32_t* counts = histogram.GetCountPointer(0, 0);
    for (uint32_t bin = 0; counts != nullptr && bin < histogram.Bins(); ++bin) {
      checksum = checksum * 31u + counts[bin];
    }
    EXPECT_EQ(checksum, c.checksum) << c.bits << "-bit " << c.width << "x" << c.height;
  }
}

} // namespace
