/*
 * Checks generated radiographs by their properties rather than against stored pixels, and checks
 * how scenario files and comma-separated text are read. One table of shapes drives the same
 * assertions for every picture. The scenario test writes an INI file into a temporary root, loads
 * it and compares the fields. The tests share no state, so they can run in any order.
 */
#include "platform/devices/SyntheticRadiograph.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/devices/Scenario.h"
#include "testing/TempSystemRoot.h"

namespace {

using velor::devices::RadiographKind;

TEST(SyntheticRadiographTest, EveryKindStaysInRangeWithTheMarkerTopLeft)
{
  const struct
  {
    RadiographKind kind;
    uint32_t width, height, bits;
  } cases[] = {
      {RadiographKind::Intraoral, 300, 400, 12},
      {RadiographKind::Panoramic, 900, 450, 16},
      {RadiographKind::Cephalometric, 500, 400, 8},
      {RadiographKind::Intraoral, 7, 5, 1},
  };
  for (const auto& c : cases) {
    const auto samples = velor::devices::MakeRadiograph({c.kind, c.width, c.height, c.bits, 3});
    ASSERT_EQ(samples.size(), size_t{c.width} * c.height);
    // Full scale for the depth: 12 bits give 4095, 16 bits give 65535. The shift is done on an
    // unsigned int, so it has room for 1 << 16 before the cast.
    const uint16_t top = static_cast<uint16_t>((1u << c.bits) - 1);
    EXPECT_LE(*std::max_element(samples.begin(), samples.end()), top);
    // The 7 x 5 case ends here. With one bit, top is 1 and top / 3 is 0, so no sample could lie
    // strictly between them in the count below.
    if (c.width < 40)
      continue;
    const auto marker = velor::devices::MarkerFor(c.width, c.height);
    auto at = [&](uint32_t x, uint32_t y) { return samples[size_t{y} * c.width + x]; };
    // The square and the bar are at full scale; the mirrored corner and the bar's lower half
    // are not: the marker tells left from right and up from down.
    EXPECT_EQ(at(marker.margin, marker.margin), top);
    EXPECT_EQ(at(marker.margin + marker.side + marker.barLength - 1, marker.margin), top);
    EXPECT_LT(at(marker.margin + marker.side + 1, marker.margin + marker.side - 1), top);
    EXPECT_LT(at(c.width - 1 - marker.margin, marker.margin), top);
    EXPECT_LT(at(marker.margin, c.height - 1 - marker.margin), top);
    // Something is drawn besides the plate.
    const auto bright = std::count_if(samples.begin(), samples.end(),
                                      [&](uint16_t v) { return v > top / 3 && v < top; });
    // Two percent of the plate: a 300 x 400 picture needs more than 2400 such samples.
    EXPECT_GT(bright, static_cast<long>(samples.size() / 50));
  }
  EXPECT_TRUE(velor::devices::MakeRadiograph({RadiographKind::Panoramic, 0, 10, 8, 1}).empty());
}

TEST(ScenarioTest, ReadsImagesAndEnding)
{
  velor::testing::TempSystemRoot root;
  const std::string file = root.Write("scenario.ini", "[Scenario]\nImages=2\nExitCode=5\n"
                                                      "Delay=20\nFault=crash\n"
                                                      "[Image1]\nKind=PAN\nWidth=10\n"
                                                      "Height=20\nBits=40\nSpacingX=0.1\n"
                                                      "Truncate=100\nWrite=0\n"
                                                      "[Image2]\nKindText=Intra-Oral x\n");
  const auto scenario = velor::devices::LoadScenario(file);
  ASSERT_EQ(scenario.images.size(), 2u);
  EXPECT_EQ(scenario.exitCode, 5);
  EXPECT_EQ(scenario.delayMs, 20u);
  EXPECT_EQ(scenario.fault, "crash");
  EXPECT_EQ(scenario.images[0].kind, RadiographKind::Panoramic);
  EXPECT_EQ(scenario.images[0].width, 10u);
  // The file asks for 40 bits; the loaded value is 16, the widest a uint16_t sample can hold.
  EXPECT_EQ(scenario.images[0].bits, 16u);
  EXPECT_DOUBLE_EQ(scenario.images[0].spacingX, 0.1);
  EXPECT_EQ(scenario.images[0].truncate, 100u);
  EXPECT_FALSE(scenario.images[0].write);
  EXPECT_EQ(scenario.images[1].kindText, "Intra-Oral x");
  EXPECT_TRUE(scenario.images[1].write);

  // The file does not exist, yet one image is still described. The exit code stays unset, which a
  // caller can tell from an explicit 0.
  const auto fallback = velor::devices::LoadScenario(root / "none.ini");
  EXPECT_EQ(fallback.images.size(), 1u);
  EXPECT_FALSE(fallback.exitCode.has_value());
}

TEST(ScenarioTest, PatientFieldsSplitAtEveryComma)
{
  using Fields = std::vector<std::string>;
  EXPECT_EQ(velor::devices::SplitFields("1,Jane,Doe,12345"), (Fields{"1", "Jane", "Doe", "12345"}));
  // Neighbouring commas give empty fields, so later fields keep their index: 12345 stays at 3.
  EXPECT_EQ(velor::devices::SplitFields("1,,,12345"), (Fields{"1", "", "", "12345"}));
  // No quoting: quotes are part of the names, and a comma always ends a field.
  EXPECT_EQ(velor::devices::SplitFields("1,Ann Mary,O\"Neil,7"),
            (Fields{"1", "Ann Mary", "O\"Neil", "7"}));
  EXPECT_EQ(velor::devices::SplitFields("1,\"Ann, Mary\",x,7"),
            (Fields{"1", "\"Ann", " Mary\"", "x", "7"}));
}

} // namespace
