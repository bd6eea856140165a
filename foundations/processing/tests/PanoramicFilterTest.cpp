// The panoramic filter classes: each filter keeps its own measured curve, the parameter record,
// the size limit of the equalising types, and the panoramic filters and the sharpness filter on
// an acquisition-sized 3000 x 1500 16-bit phantom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundations/processing/factory/FilterFactory.h"
#include "foundations/processing/filters/Algorithm_EnhancePANOFilter.h"
#include "foundations/processing/filters/Algorithm_IOFilter.h"
#include "foundations/processing/filters/Algorithm_PANOFilter.h"
#include "foundations/processing/filters/InfosPANOV2.h"
#include "foundations/processing/filters/InfosZep.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/PanoramicPhantom.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

using velor::processing::PanoParameters;

namespace {

std::vector<int32_t> Entries(const VXLut& table)
{
  std::vector<int32_t> values(table.Entries());
  table.GetEntries(0, values.data(), table.Entries(), 0);
  return values;
}

std::vector<uint32_t> Samples(const VXBuffer2D& image)
{
  std::vector<uint32_t> values;
  values.reserve(static_cast<size_t>(image.GetWidth()) * image.GetHeight());
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      values.push_back(testimages::Get(image, 0, x, y));
    }
  }
  return values;
}

// Lowest and highest sample, and whether every sample is a multiple of `step`, of a 16-bit plane.
struct Extent
{
  uint32_t lowest = 65535;
  uint32_t highest = 0;
  bool multiples = true;
};

Extent Measure16(const VXBuffer2D& image, uint32_t step)
{
  Extent e;
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(
        image.GetPlanePtr(0) + static_cast<ptrdiff_t>(y) * image.GetStride());
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      e.lowest = std::min<uint32_t>(e.lowest, row[x]);
      e.highest = std::max<uint32_t>(e.highest, row[x]);
      e.multiples = e.multiples && row[x] % step == 0;
    }
  }
  return e;
}

// Mean of a small box around the point at (u, v) of the image's width and height.
double MeanAround(const VXBuffer2D& image, double u, double v)
{
  const auto cx = static_cast<int32_t>(u * image.GetWidth());
  const auto cy = static_cast<int32_t>(v * image.GetHeight());
  double sum = 0.0;
  int32_t count = 0;
  for (int32_t y = cy - 3; y <= cy + 3; ++y) {
    for (int32_t x = cx - 3; x <= cx + 3; ++x) {
      sum += testimages::Get(image, 0, x, y);
      ++count;
    }
  }
  return sum / count;
}

std::unique_ptr<Algorithm_PANOFilter> PanoFilter(int32_t id)
{
  std::unique_ptr<Algorithm> filter = CreateFilterById(id, nullptr);
  auto* pano = dynamic_cast<Algorithm_PANOFilter*>(filter.get());
  if (pano == nullptr) {
    return nullptr;
  }
  filter.release();
  return std::unique_ptr<Algorithm_PANOFilter>(pano);
}

} // namespace

// A second panoramic filter prepared between another's range computation and its table fill
// leaves that table and that output as they are when each filter runs alone.
TEST(PanoramicFilter, InterleavedFiltersGiveTheSameTablesAsEachAlone)
{
  auto first = testimages::Make(400, 300, 1, 12);
  auto second = testimages::Make(400, 300, 1, 12);
  testimages::FillPanoramicPhantom(*first, 0.01, 1);
  testimages::FillPanoramicPhantom(*second, 0.03, 2);
  testimages::FillWith(*second, [&](uint32_t, int32_t x, int32_t y) {
    return testimages::Get(*second, 0, x, y) / 2 + 300;
  });
  auto firstOut = testimages::Make(400, 300, 1, 12);
  auto secondOut = testimages::Make(400, 300, 1, 12);

  for (const auto& [firstId, secondId] : {std::pair{20017, 20019}, std::pair{20023, 20021}}) {
    SCOPED_TRACE(std::to_string(firstId) + " and " + std::to_string(secondId));
    auto aloneA = PanoFilter(firstId);
    auto aloneB = PanoFilter(secondId);
    ASSERT_TRUE(aloneA->Apply(first.get(), firstOut.get()));
    const auto firstSamples = Samples(*firstOut);
    ASSERT_TRUE(aloneB->Apply(second.get(), secondOut.get()));
    const auto secondSamples = Samples(*secondOut);
    ASSERT_NE(Entries(*aloneA->GetLut()), Entries(*aloneB->GetLut()));

    auto a = PanoFilter(firstId);
    auto b = PanoFilter(secondId);
    ASSERT_TRUE(a->Prepare(first.get()));
    ASSERT_TRUE(b->Prepare(second.get()));
    ASSERT_TRUE(a->SetInput(first.get()));
    ASSERT_TRUE(b->SetInput(second.get()));
    firstOut->Zero();
    secondOut->Zero();
    ASSERT_TRUE(a->Process(firstOut.get()));
    ASSERT_TRUE(b->Process(secondOut.get()));
    EXPECT_EQ(Entries(*a->GetLut()), Entries(*aloneA->GetLut()));
    EXPECT_EQ(Entries(*b->GetLut()), Entries(*aloneB->GetLut()));
    EXPECT_EQ(Samples(*firstOut), firstSamples);
    EXPECT_EQ(Samples(*secondOut), secondSamples);
  }
}

TEST(PanoramicFilter, EqualisingTypesNeedTwoToTheLevelCountRowsAndColumns)
{
  // "PANOV2BEST" has seven levels (128 samples), "PANOV2HIGH" five (32).
  const struct
  {
    int32_t id;
    int32_t width;
    int32_t height;
    bool applies;
  } cases[] = {
      {20020, 300, 100, false}, {20020, 100, 300, false}, {20020, 300, 128, true},
      {20021, 300, 31, false},  {20021, 300, 32, true},   {20019, 300, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    auto input = testimages::Make(c.width, c.height, 1, 16);
    auto output = testimages::Make(c.width, c.height, 1, 16);
    testimages::FillPanoramicPhantom(*input, 0.01);
    testimages::FillWith(*output, [](uint32_t, int32_t, int32_t) { return 1234u; });
    auto filter = PanoFilter(c.id);
    EXPECT_EQ(filter->Apply(input.get(), output.get()), c.applies);
    if (!c.applies) {
      EXPECT_EQ(testimages::Get(*output, 0, c.width / 2, c.height / 2), 1234u);
      EXPECT_FALSE(filter->GetUseWorkImage());
    }
  }
}

TEST(PanoramicFilter, ParameterRecordOfItsOwnKindOnly)
{
  auto filter = PanoFilter(20016);
  PanoParameters values;
  values.levelCount = 3;
  values.factor = 2;
  values.bandGain[7] = 42;
  values.windowScale[0] = 500;
  const InfosPANOV2 record(values);
  const InfosZep other(5, 6);
  EXPECT_FALSE(filter->SetParameters(nullptr));
  EXPECT_FALSE(filter->SetParameters(&other));
  EXPECT_EQ(filter->GetPanoParameters().levelCount, 0);
  EXPECT_TRUE(filter->SetParameters(&record));
  EXPECT_EQ(filter->GetPanoParameters().levelCount, 3);
  EXPECT_EQ(filter->GetPanoParameters().factor, 2);
  EXPECT_EQ(filter->GetPanoParameters().bandGain[7], 42);
  EXPECT_EQ(filter->GetPanoParameters().windowScale[0], 500);

  // An intraoral filter refuses the panoramic record and keeps its tunings.
  Algorithm_IOFilter intraoral(nullptr, 3, -1, -1);
  EXPECT_FALSE(intraoral.SetParameters(&record));
  EXPECT_EQ(intraoral.GetTuningA(), -1);
  EXPECT_EQ(intraoral.GetTuningB(), -1);
}

// A caller that gives up the input lets the filter work there: no work image is made and the
// output is the same. Without that, the input is left as it was.
TEST(PanoramicFilter, ADisposableInputServesAsTheWorkImage)
{
  for (const uint32_t bits : {12u}) {
    auto input = testimages::Make(320, 200, 1, bits);
    testimages::FillPanoramicPhantom(*input, 0.01, bits);
    const auto original = Samples(*input);
    for (int32_t id = 20016; id <= 20024; ++id) {
      SCOPED_TRACE(std::to_string(bits) + "-bit " + std::to_string(id));
      auto expected = testimages::Make(320, 200, 1, bits);
      auto kept = PanoFilter(id);
      ASSERT_TRUE(kept->Apply(input.get(), expected.get()));
      EXPECT_EQ(Samples(*input), original);

      auto given = testimages::Make(320, 200, 1, bits);
      ASSERT_TRUE(input->CopyTo(*given));
      auto output = testimages::Make(320, 200, 1, bits);
      auto filter = PanoFilter(id);
      filter->SetInputDisposable(true);
      ASSERT_TRUE(filter->Apply(given.get(), output.get()));
      EXPECT_EQ(Samples(*output), Samples(*expected));
      EXPECT_EQ(filter->GetWorkImage(), nullptr);
      EXPECT_FALSE(filter->GetUseWorkImage());
    }
  }
}

// The nine panoramic filters and "PANOSHARPNESS" on the acquisition size: every one applies,
// keeps air below soft tissue below teeth and spreads the image over most of the output range.
TEST(PanoramicFilter, AllPanoramicFiltersOnAFullSizePhantom)
{
  const int32_t width = 3000;
  const int32_t height = 1500;
  auto input = testimages::Make(width, height, 1, 16);
  auto output = testimages::Make(width, height, 1, 16);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(output, nullptr);
  testimages::FillPanoramicPhantom(*input);
  const double air = MeanAround(*input, 0.5, 0.03);
  const double tissue = MeanAround(*input, 0.5, 0.2);
  const double tooth = MeanAround(*input, 0.2 + 10.3 / 32.0, 0.4);
  ASSERT_LT(air, tissue);
  ASSERT_LT(tissue, tooth);

  for (int32_t id = 20016; id <= 20024; ++id) {
    SCOPED_TRACE(id);
    auto filter = PanoFilter(id);
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->Apply(input.get(), output.get()));
    const bool linear = id == 20016 || id == 20022;
    EXPECT_EQ(filter->GetUseWorkImage(), !linear);
    EXPECT_LT(MeanAround(*output, 0.5, 0.03), MeanAround(*output, 0.5, 0.2));
    EXPECT_LT(MeanAround(*output, 0.5, 0.2), MeanAround(*output, 0.2 + 10.3 / 32.0, 0.4));
    const Extent extent = Measure16(*output, 1);
    EXPECT_LT(extent.lowest, 65536u / 10);
    EXPECT_GT(extent.highest, 65536u * 9 / 10);
  }

  std::unique_ptr<Algorithm> sharpness = CreateFilterById(10003, nullptr);
  ASSERT_TRUE(sharpness->Apply(input.get(), output.get()));
  // The 8-bit top-hat scaled back: multiples of 256, zero inside flat areas, bright on the
  // narrow pulp walls of the teeth.
  EXPECT_TRUE(Measure16(*output, 256).multiples);
  EXPECT_LT(MeanAround(*output, 0.5, 0.2), 256.0 * 4);
  double wall = 0.0;
  for (int32_t x = 0; x < width; ++x) {
    wall = std::max(wall, static_cast<double>(testimages::Get(*output, 0, x, height * 4 / 10)));
  }
  EXPECT_GT(wall, 256.0 * 40);
}
