/*
 * Tests the order of steps that Apply runs, and the brightness, contrast, gamma, table and DX
 * filters built on that protocol. A probe class records the steps without touching pixels. The
 * filter tests use small images whose samples follow from their column, so each expected output
 * can be worked out by hand. Several tests reuse one filter across calls, and there the order of
 * the statements is part of what is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundations/processing/filters/Algorithm_BCGFilter.h"
#include "foundations/processing/filters/Algorithm_DXFilter.h"
#include "foundations/processing/filters/Algorithm_LutFilter.h"
#include "foundations/processing/filters/InfosBCG.h"
#include "foundations/processing/framework/Algorithm.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

// Records the protocol steps; each step's answer is set by the test.
class ProtocolProbe : public Algorithm
{
public:
  ProtocolProbe() : Algorithm(nullptr) {}
  bool Prepare(VXBuffer2D*) override { return Step("prepare", prepare); }
  bool SetInput(VXBuffer2D*) override { return Step("input", input); }
  bool Process(VXBuffer2D*) override { return Step("process", process); }
  // Answers false on purpose: the success case still expects true from Apply, so the result of
  // Finish must not decide the outcome.
  bool Finish() override { return Step("finish", false); }
  bool SupportsInPlace() override { return inPlace; }

  bool prepare = true;
  bool input = true;
  bool process = true;
  bool inPlace = false;
  std::string steps;

private:
  bool Step(const char* name, bool result)
  {
    // Steps are joined by single spaces with none in front, which lets a case compare the whole
    // sequence as one string.
    steps += steps.empty() ? name : std::string(" ") + name;
    return result;
  }
};

TEST(AlgorithmApply, RunsTheStepsInOrderAndFinishesAfterEveryPrepare)
{
  struct Case
  {
    const char* name;
    bool prepare, input, process, inPlace, sameBuffer;
    bool result;
    const char* steps;
  };
  // Once Prepare succeeds, Finish must run even if a later step fails, but a failed Prepare gets
  // no Finish. Refusing the same buffer for input and output happens before the first step, hence
  // the empty string.
  const Case cases[] = {
      {"success", true, true, true, false, false, true, "prepare input process finish"},
      {"process fails", true, true, false, false, false, false, "prepare input process finish"},
      {"input fails", true, false, true, false, false, false, "prepare input finish"},
      {"prepare fails", false, true, true, false, false, false, "prepare"},
      {"in place refused", true, true, true, false, true, false, ""},
      {"in place allowed", true, true, true, true, true, true, "prepare input process finish"},
  };
  auto a = testimages::Make(2, 2, 1, 8);
  auto b = testimages::Make(2, 2, 1, 8);
  for (const Case& c : cases) {
    // A new probe for each case, since the recorded steps accumulate.
    ProtocolProbe probe;
    probe.prepare = c.prepare;
    probe.input = c.input;
    probe.process = c.process;
    probe.inPlace = c.inPlace;
    EXPECT_EQ(probe.Apply(a.get(), c.sameBuffer ? a.get() : b.get()), c.result) << c.name;
    EXPECT_EQ(probe.steps, c.steps) << c.name;
    EXPECT_NE(probe.GetTools(), nullptr) << "null tools take the process-wide instance";
  }
}

std::unique_ptr<VXImage> Ramp8(int32_t width = 256)
{
  auto image = testimages::Make(width, 2, 1, 8);
  // Each sample equals its column, so column x of an output shows what the filter makes of the
  // value x. The modulo keeps wider images within 8 bits.
  testimages::FillWith(*image, [](uint32_t, int32_t x, int32_t) { return x % 256; });
  return image;
}

TEST(BcgFilters, NeutralParametersGiveTheIdentityInPlace)
{
  BufferTools* tools = testimages::Tools();
  Algorithm_BrightnessFilter brightness(tools, 0);
  Algorithm_ContrastFilter contrast(tools, 0);
  Algorithm_GammaFilter gamma(tools, 0);
  for (Algorithm* filter : std::vector<Algorithm*>{&brightness, &contrast, &gamma}) {
    // Processing in place overwrites the ramp, so each filter gets a new one.
    auto image = Ramp8();
    ASSERT_TRUE(filter->SupportsInPlace());
    ASSERT_TRUE(filter->Apply(image.get(), image.get()));
    for (int32_t x = 0; x < 256; ++x) {
      ASSERT_EQ(testimages::Get(*image, 0, x, 1), static_cast<uint32_t>(x));
    }
  }
  // Each filter puts its parameter in its own position of the curve (gamma 64 at 100:
  // 9248 / (287 - 100) - 32 + 0.5 = 17.95).
  Algorithm_BrightnessFilter brighter(tools, 64);
  Algorithm_ContrastFilter steeper(tools, 64);
  Algorithm_GammaFilter darker(tools, 64);
  // Values expected at columns 0, 100 and 255. Brightness 64 adds 64 and saturates at the top (100
  // becomes 164), while contrast 64 keeps both ends and pushes 100 down to 72.
  const std::pair<Algorithm*, std::vector<uint32_t>> expected[] = {
      {&brighter, {64, 164, 255}}, {&steeper, {0, 72, 255}}, {&darker, {0, 17, 255}}};
  for (const auto& [filter, values] : expected) {
    auto image = Ramp8();
    auto output = testimages::Make(256, 2, 1, 8);
    ASSERT_TRUE(filter->Apply(image.get(), output.get()));
    EXPECT_EQ(testimages::Get(*output, 0, 0, 0), values[0]);
    EXPECT_EQ(testimages::Get(*output, 0, 100, 0), values[1]);
    EXPECT_EQ(testimages::Get(*output, 0, 255, 0), values[2]);
  }
}

TEST(BcgFilters, ParameterRecordsOfTheirOwnKindOnly)
{
  // Shares only the base class with InfosBCG, so it shows whether a filter checks the kind of
  // record it is given.
  struct OtherRecord : InfosBase
  {
  };
  Algorithm_GammaFilter gamma(testimages::Tools(), 5);
  const InfosBCG record(-20);
  const OtherRecord other;
  EXPECT_FALSE(gamma.SetParameters(&other));
  // A refused record must leave the old parameter in place.
  EXPECT_EQ(gamma.GetParameter(), 5);
  EXPECT_FALSE(gamma.SetParameters(nullptr));
  ASSERT_TRUE(gamma.SetParameters(&record));
  EXPECT_EQ(gamma.GetParameter(), -20);

  // The other filters are less strict: the table filter accepts a null record, and the DX filter
  // accepts a record of another kind but not null.
  Algorithm_LutFilter negative(testimages::Tools(), 20045);
  EXPECT_TRUE(negative.SetParameters(nullptr));
  Algorithm_DXFilter dx(testimages::Tools(), 40);
  EXPECT_TRUE(dx.SetParameters(&other));
  EXPECT_FALSE(dx.SetParameters(nullptr));
}

TEST(OutputRanges, ChangeTheTableAtOnceAndReprocessTheBoundOutput)
{
  Algorithm_BrightnessFilter filter(testimages::Tools(), 0);
  EXPECT_EQ(filter.GetInputHigh(0), 0) << "never prepared";
  EXPECT_EQ(filter.GetLut(), nullptr);
  EXPECT_FALSE(filter.SetOutputRange(0, 100, 0)) << "before the first Prepare";
  auto image = Ramp8();
  auto output = testimages::Make(256, 2, 1, 8);
  auto other = testimages::Make(256, 2, 1, 12);
  // This output differs from the first one only in its 12-bit depth, which is enough for the first
  // Bind to refuse it.
  EXPECT_FALSE(filter.Bind(image.get(), other.get()));
  ASSERT_TRUE(filter.Bind(image.get(), output.get()));
  EXPECT_TRUE(filter.IsBound());
  EXPECT_TRUE(filter.Bind(image.get(), other.get())) << "a second Bind checks nothing";
  EXPECT_EQ(filter.GetInputLow(0), 0);
  EXPECT_EQ(filter.GetInputHigh(0), 255);
  EXPECT_TRUE(filter.IsRangeUnchanged(0));

  // Setting the range refills the table at once, which the entry read below shows before Reprocess
  // has run. Narrowing the window to 0..127 roughly doubles the values inside it, so 64 becomes
  // 128, and values above it, such as 200, saturate at 255.
  ASSERT_TRUE(filter.SetOutputRange(0, 127, 0));
  EXPECT_EQ(filter.GetOutputHigh(0), 127);
  EXPECT_FALSE(filter.IsRangeUnchanged(0));
  int32_t entry = 0;
  ASSERT_TRUE(filter.GetLut()->GetEntry(64, &entry, 0));
  EXPECT_EQ(entry, 128) << "the table was refilled for the window 0..127";
  // Writes to the output of the first successful Bind; the second Bind did not replace it.
  ASSERT_TRUE(filter.Reprocess());
  EXPECT_EQ(testimages::Get(*output, 0, 64, 0), 128u);
  EXPECT_EQ(testimages::Get(*output, 0, 200, 0), 255u);

  // Resetting restores the identity, but the output changes only with the next Reprocess.
  ASSERT_TRUE(filter.ResetOutputRanges());
  EXPECT_TRUE(filter.IsRangeUnchanged(0));
  ASSERT_TRUE(filter.Reprocess());
  EXPECT_EQ(testimages::Get(*output, 0, 200, 0), 200u);
}

TEST(LutFilter, PredefinedTablesThroughTheFilter)
{
  BufferTools* tools = testimages::Tools();
  auto image = testimages::Make(3, 1, 1, 12);
  // The samples are 0, 2000 and 4000, so the 12-bit negative gives 4095 for the first and 4095 -
  // 4000 = 95 for the last.
  testimages::FillWith(*image, [](uint32_t, int32_t x, int32_t) { return x * 2000u; });
  auto output = testimages::Make(3, 1, 1, 12);
  Algorithm_LutFilter negative(tools, 20045);
  EXPECT_FALSE(negative.Apply(image.get(), image.get())) << "not in place";
  ASSERT_TRUE(negative.Apply(image.get(), output.get()));
  EXPECT_EQ(testimages::Get(*output, 0, 0, 0), 4095u);
  EXPECT_EQ(testimages::Get(*output, 0, 2, 0), 95u);

  // "COLOR1" on a grey image: the table becomes three channels, one per output plane.
  auto grey = Ramp8();
  auto colour = testimages::Make(256, 2, 3, 8);
  Algorithm_LutFilter color1(tools, 20048);
  ASSERT_TRUE(color1.Apply(grey.get(), colour.get()));
  ASSERT_EQ(color1.GetLut()->Channels(), 3u);
  EXPECT_EQ(testimages::Get(*colour, 0, 64, 0), 255u);
  EXPECT_EQ(testimages::Get(*colour, 1, 64, 0), 0u);
  EXPECT_EQ(testimages::Get(*colour, 2, 3, 0), 1u);

  // An identifier without a table is accepted by the constructor and shows up as a failure only in
  // Apply.
  Algorithm_LutFilter unknown(tools, 20044);
  EXPECT_FALSE(unknown.Apply(grey.get(), colour.get()));
}

TEST(DxFilter, StretchesTheOccupiedRange)
{
  BufferTools* tools = testimages::Tools();
  auto image = testimages::Make(101, 1, 1, 8);
  // The samples run from 50 to 150, an occupied range of 101 values.
  testimages::FillWith(*image, [](uint32_t, int32_t x, int32_t) { return 50u + x; });
  auto output = testimages::Make(101, 1, 1, 8);
  Algorithm_DXFilter dx(tools, 40);
  EXPECT_EQ(dx.GetTypeIndex(), 40);
  EXPECT_FALSE(dx.Apply(image.get(), image.get()));
  ASSERT_TRUE(dx.Apply(image.get(), output.get()));
  EXPECT_EQ(testimages::Get(*output, 0, 0, 0), 0u);
  EXPECT_EQ(testimages::Get(*output, 0, 50, 0), 127u); // 256 x 50 / 101, halves up
  // The step is 256 / 101, so the highest occupied value gets 256 x 100 / 101 = 253.47, rounded to
  // 253, and not the full 255.
  EXPECT_EQ(testimages::Get(*output, 0, 100, 0), 253u);
  int32_t above = 0;
  // Entry 151 is the first one above the occupied range and already holds the maximum.
  ASSERT_TRUE(dx.GetLut()->GetEntry(151, &above, 0));
  EXPECT_EQ(above, 255);

  // With a single value the window starts and ends at 77, and the start of a window maps to 0.
  auto constant = testimages::Make(5, 5, 1, 8);
  testimages::FillWith(*constant, [](uint32_t, int32_t, int32_t) { return 77u; });
  auto flat = testimages::Make(5, 5, 1, 8);
  Algorithm_DXFilter one(tools, 40);
  ASSERT_TRUE(one.Apply(constant.get(), flat.get()));
  EXPECT_EQ(testimages::Get(*flat, 0, 4, 4), 0u) << "a window of one entry";

  // No samples at all: the window is the last bin alone and the table is all 0.
  VXBuffer2D nothing;
  // A view of zero width has a plane but no samples to count.
  ASSERT_TRUE(constant->GetSubBuffer(nothing, 0, 0, 0, 5));
  int32_t low = -1;
  int32_t high = -1;
  ASSERT_TRUE(one.ComputeRange(&nothing, low, high, 0));
  // Low above high is the expected answer for an empty input, and FillLut has to accept this
  // reversed pair.
  EXPECT_EQ(low, 255);
  EXPECT_EQ(high, 0);
  VXLut lut;
  // Created as identity, where entry 255 holds 255, so reading 0 afterwards proves that FillLut
  // overwrote it.
  ASSERT_TRUE(lut.Create(8, 8, 1, true));
  ASSERT_TRUE(one.FillLut(low, high, &lut, 0));
  int32_t top = -1;
  ASSERT_TRUE(lut.GetEntry(255, &top, 0));
  EXPECT_EQ(top, 0);
}

TEST(DxFilter, LaterInputsWithMoreChannelsAndFillLinearWindow)
{
  BufferTools* tools = testimages::Tools();
  Algorithm_DXFilter dx(tools, 40);
  auto grey = testimages::Make(4, 4, 1, 8);
  auto greyOut = testimages::Make(4, 4, 1, 8);
  // A one-channel run comes first, so the filter has to extend its ranges when the three-channel
  // image follows.
  ASSERT_TRUE(dx.Apply(grey.get(), greyOut.get()));
  auto colour = testimages::Make(4, 4, 3, 8);
  // Each plane has its own range: plane 2 holds 2 x 10 + 0..3, which is the 20..23 expected below.
  testimages::FillWith(*colour, [](uint32_t p, int32_t x, int32_t) { return p * 10 + x; });
  auto colourOut = testimages::Make(4, 4, 3, 8);
  ASSERT_TRUE(dx.Apply(colour.get(), colourOut.get()));
  EXPECT_EQ(dx.GetInputLow(2), 20);
  EXPECT_EQ(dx.GetInputHigh(2), 23);
  // A later input whose range cannot be computed leaves the filter unprepared.
  auto floats = testimages::Make(4, 4, 3, 32);
  EXPECT_FALSE(dx.Prepare(floats.get()));
  EXPECT_FALSE(dx.SetInput(floats.get()));

  VXLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, false));
  // The table is created without identity, so the value read below must come from this call.
  ASSERT_TRUE(FillLinearWindow(&lut, 0, 255, 0));
  int32_t entry = 0;
  ASSERT_TRUE(lut.GetEntry(200, &entry, 0));
  EXPECT_EQ(entry, 200) << "the whole table as window is the identity";
  EXPECT_FALSE(FillLinearWindow(&lut, 200, 300, 0)) << "a window past the table";
  EXPECT_FALSE(FillLinearWindow(nullptr, 0, 255, 0));
}

} // namespace
