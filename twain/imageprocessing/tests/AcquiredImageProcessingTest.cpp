/*
 * Tests the path from a 12-bit frame to the finished image: depth conversion, inversion, filter
 * choice by registry, mirroring, caption and the reporting of failures. The inputs are ramps in
 * which a sample's value follows from its position, so expected pixels can be computed or compared
 * one by one. Tests that depend on settings create a TempSystemRoot first and then write the
 * registry values the code under test reads. Expected filter output comes from running the same
 * filter directly.
 */
#include "twain/imageprocessing/AcquiredImageProcessing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/processing/factory/FilterFactory.h"
#include "foundations/processing/framework/Algorithm.h"
#include "platform/win32/Registry.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"
#include "twain/imageprocessing/CaptionBitmaps.h"
#include "twain/imageprocessing/ModalityFilterTable.h"

using namespace velor::imaging;
using namespace velor::processing;
using namespace velor::twain;

namespace {

using velor::twain::CaptionGroup;

// A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
// failed but runs on.
void SetUserDword(const std::string& key, const std::string& value, uint32_t number)
{
  ASSERT_EQ(
      win32::RegistrySetDword(win32::RegistryRoot::CurrentUser, "Software\\" + key, value, number),
      win32::RegistryStatus::Ok);
}

// A 12-bit image (16-bit containers) whose samples run through every value 0..4095, row by row.
void FillEveryTwelveBitValue(VXImage& image, int32_t width, int32_t height)
{
  // A 64 x 64 image holds each value exactly once. An 8 x 8 one reaches only 0..63, and larger
  // ones such as 160 x 120 start again at 0 after 4095.
  ASSERT_TRUE(image.Allocate(width, height, 1, 12, 0));
  for (int32_t y = 0; y < height; ++y) {
    // Rows are found through the stride, because it may be larger than the width times two bytes.
    auto* row = reinterpret_cast<uint16_t*>(image.GetPlanePtr(0) + y * image.GetStride());
    for (int32_t x = 0; x < width; ++x)
      row[x] = static_cast<uint16_t>((y * width + x) % 4096);
  }
}

// Reads plane 0 only. Up to 8 bits a sample takes one byte, above that two, so the same helper
// serves inputs, outputs and captions.
uint32_t Sample(const VXImage& image, int32_t x, int32_t y)
{
  const uint8_t* row = image.GetPlanePtr(0) + y * image.GetStride();
  return image.GetBits() <= 8 ? row[x] : reinterpret_cast<const uint16_t*>(row)[x];
}

TEST(AcquiredImageProcessingTest, TwelveBitsToEightAndSixteenExactly)
{
  velor::testing::TempSystemRoot root;
  for (uint32_t target : {8u, 16u}) {
    SetUserDword("Solvex", "TwainBitsPerPixel", target);
    VXImage image;
    FillEveryTwelveBitValue(image, 64, 64);
    ASSERT_TRUE(ConvertToBitsPerPixelSelected(image));
    ASSERT_EQ(image.GetBits(), target);
    for (int32_t i = 0; i < 4096; ++i) {
      // Nearest integer of i x 2^target / 4096, halves up, at most the top of the range.
      const double exact = std::floor(i * std::pow(2.0, target) / 4096.0 + 0.5);
      // For 8 bits, i = 7 gives 0.4375 and rounds to 0, while i = 8 gives exactly 0.5 and rounds
      // up to 1. The top value 4095 gives 255.94, which would round to 256 and is therefore held
      // at 255. For 16 bits the result is simply i x 16.
      const uint32_t expected = static_cast<uint32_t>(std::min(exact, std::pow(2.0, target) - 1));
      ASSERT_EQ(Sample(image, i % 64, i / 64), expected) << target << " " << i;
    }
  }
}

TEST(AcquiredImageProcessingTest, OutputDepthOutsideEightToSixteenFails)
{
  velor::testing::TempSystemRoot root;
  // The values 7 and 17 lie just outside the accepted range on either side.
  for (uint32_t target : {0u, 7u, 17u, 32u}) {
    SetUserDword("Solvex", "TwainBitsPerPixel", target);
    VXImage image;
    FillEveryTwelveBitValue(image, 8, 8);
    EXPECT_FALSE(ConvertToBitsPerPixelSelected(image)) << target;
  }
  // Absent: 8 bits.
  velor::testing::TempSystemRoot fresh;
  // The loop has left its last depth, 32, under the first root, which is why the absent value is
  // tried under a new one.
  VXImage image;
  FillEveryTwelveBitValue(image, 8, 8);
  ASSERT_TRUE(ConvertToBitsPerPixelSelected(image));
  EXPECT_EQ(image.GetBits(), 8u);
}

TEST(AcquiredImageProcessingTest, MonochromeOneInvertedAndUnfilteredCodesCopied)
{
  velor::testing::TempSystemRoot root;
  SetUserDword("Solvex", "TwainBitsPerPixel", 16);
  // These codes have no filter row, no mirroring and no caption, so each output sample can be
  // compared with the input sample at the same place.
  for (int32_t code : {0, 7, 21}) {
    for (bool monochrome1 : {false, true}) {
      VXImage input;
      FillEveryTwelveBitValue(input, 64, 64);
      VXImage output;
      ASSERT_TRUE(velor::twain::ProcessAcquiredImage(input, monochrome1, code, output));
      ASSERT_EQ(output.GetBits(), 16u);
      for (int32_t i = 0; i < 4096; i += 7) {
        // Going from 12 to 16 bits multiplies by 16. Sample 7 becomes 112, or (4095 - 7) x 16 =
        // 65408 when the input is inverted first.
        const uint32_t value = monochrome1 ? 4095 - i : i;
        ASSERT_EQ(Sample(output, i % 64, i / 64), value * 16) << code << " " << i;
      }
    }
  }
}

TEST(AcquiredImageProcessingTest, FilterTable)
{
  struct Case
  {
    int32_t code;
    bool present;
    int32_t value;
    int32_t filter;
  };
  // Covers the ways to reach a default: value absent, negative, past the list (4 and 9), or listed
  // as 0 (code 5, value 3). Code 22 shows that its default 20008 is not among its own filters,
  // though value 1 still picks 20011.
  const Case cases[] = {
      {2, false, 0, 20025},  {2, true, 3, 20028},   {3, true, 1, 20030},   {4, true, 2, 20035},
      {5, false, 0, 20016},  {5, true, 3, 20016},   {6, true, 2, 20021},   {11, false, 0, 20002},
      {12, true, 0, 20001},  {14, false, 0, 20005}, {17, true, 2, 20006},  {19, false, 0, 20008},
      {20, true, 0, 20007},  {22, false, 0, 20008}, {22, true, 1, 20011},  {22, true, 9, 20008},
      {30, false, 0, 20014}, {30, true, 2, 20015},  {31, false, 0, 20022}, {31, true, -1, 20022},
      {32, false, 0, 20037}, {32, true, 3, 20040},  {32, true, 4, 20037},  {2, true, 4, 20025},
  };
  for (const Case& c : cases) {
    const velor::twain::ModalityFilterRow* row = velor::twain::FindModalityRow(c.code);
    ASSERT_NE(row, nullptr) << c.code;
    EXPECT_EQ(velor::twain::SelectFilterId(*row, c.present, c.value), c.filter) << c.code;
  }
  // Zero must find nothing although it occurs in the table as padding; most of the others are gaps
  // or neighbours of listed codes.
  for (int32_t code : {0, 1, 7, 21, 23, 29, 33})
    EXPECT_EQ(velor::twain::FindModalityRow(code), nullptr) << code;
  // Runs past the highest listed code, 32, so that codes inside, between and beyond the ranges are
  // checked.
  for (int32_t code = 0; code < 40; ++code) {
    const bool mirrored = (code >= 11 && code <= 20) || code == 22 || code == 31;
    EXPECT_EQ(velor::twain::IsMirroredCode(code), mirrored) << code;
  }
  EXPECT_EQ(velor::twain::CaptionGroupOf(11), CaptionGroup::None);
  EXPECT_EQ(velor::twain::CaptionGroupOf(22), CaptionGroup::None);
  EXPECT_EQ(velor::twain::CaptionGroupOf(17), CaptionGroup::Io6a);
  EXPECT_EQ(velor::twain::CaptionGroupOf(32), CaptionGroup::Cr);
}

// The filter that the registry selects is the one applied, and intraoral and CR panoramic
// images are mirrored after it: the result equals the chosen filter's own output, mirrored.
TEST(AcquiredImageProcessingTest, RegistrySelectsTheFilterAndMirrorFollows)
{
  // One run: the registry value to write, the filter it should lead to, and the trace line that
  // should appear.
  struct Case
  {
    int32_t code;
    const char* key;
    const char* value;
    int32_t setting; // -1: absent
    int32_t filter;
    const char* trace;
  };
  // The trace gives the setting, not the filter: an absent value is logged as 0. For code 12 that
  // line goes with the default 20002, although a stored 0 would select 20001.
  const Case cases[] = {
      {5, "Solvex\\PANO\\FILTER", "Contrast", 1, 20017, "apply 1 PANO filter"},
      {5, "Solvex\\PANO\\FILTER", "Contrast", -1, 20016, "apply 0 PANO filter"},
      {31, "Solvex\\VEMRADENT\\FILTER", "CRPANO", 2, 20024, "apply 2 CRPANO filter"},
      {30, "Solvex\\VEMRADENT\\FILTER", "CRIO", 0, 20013, "apply 0 CRIO filter"},
      {12, "Solvex\\ZEP\\FILTER", "Contrast", -1, 20002, "apply 0 ZEP_5 filter"},
  };
  for (const Case& c : cases) {
    velor::testing::TempSystemRoot root;
    SetUserDword("Solvex", "TwainBitsPerPixel", 16);
    if (c.setting >= 0)
      SetUserDword(c.key, c.value, static_cast<uint32_t>(c.setting));
    VXImage input;
    FillEveryTwelveBitValue(input, 160, 120);
    VXImage expected;
    // Has the input's size and 12-bit depth, so the reference is the filter's plain output, before
    // mirroring, depth conversion and caption.
    ASSERT_TRUE(expected.Allocate(160, 120, 1, 12, 0));
    std::unique_ptr<Algorithm> filter =
        CreateFilterById(c.filter, GetBufferToolsInstance(BUFFERTOOLS_ANY, false));
    ASSERT_TRUE(filter);
    ASSERT_TRUE(filter->Apply(&input, &expected));

    // Started after the reference filter has run, so that only the traces of the call under test
    // are searched.
    velor::testing::TraceCapture trace;
    VXImage output;
    ASSERT_TRUE(velor::twain::ProcessAcquiredImage(input, false, c.code, output)) << c.code;
    EXPECT_THAT(trace.Texts(), ::testing::Contains(c.trace));
    const bool mirrored = velor::twain::IsMirroredCode(c.code);
    // Away from the caption in the bottom-right corner.
    for (int32_t y = 0; y < 60; ++y) {
      // The caption is 18 rows high and sits one row above the bottom edge, in rows 101 to 118 of
      // 120. The upper 60 rows are therefore clear of it.
      for (int32_t x = 0; x < 160; ++x) {
        // Column x of a mirrored image comes from column 159 - x of the reference. The factor 16
        // is the step from 12 to 16 bits.
        const uint32_t want = Sample(expected, mirrored ? 159 - x : x, y) * 16;
        ASSERT_EQ(Sample(output, x, y), want) << c.code << " at " << x << "," << y;
      }
    }
  }
}

TEST(AcquiredImageProcessingTest, CaptionInkFollowsTheBrightnessBeneath)
{
  VXImage caption;
  ASSERT_TRUE(velor::twain::LoadCaption(CaptionGroup::Cr, caption));
  BufferTools* tools = GetBufferToolsInstance(BUFFERTOOLS_ANY, false);
  // The CR caption is 98 x 18, so the image is 108 x 24 and the caption starts at (9, 5), with
  // column 107 and row 23 left as margin.
  const int32_t width = caption.GetWidth() + 10;
  const int32_t height = caption.GetHeight() + 6;
  // 16 bits: maximum 65535, half 32767.
  const std::pair<int32_t, uint32_t> cases[] = {
      {1000, 65535}, {32767, 65535}, {32768, 0}, {65535, 0}};
  for (const auto& [background, ink] : cases) {
    // A uniform background makes the mean under the caption equal to the fill value, so 32767 and
    // 32768 test both sides of the ink limit.
    VXImage image;
    ASSERT_TRUE(image.Allocate(width, height, 1, 16, 0));
    ASSERT_TRUE(image.Fill(background));
    ASSERT_TRUE(velor::twain::StampCaption(tools, image, caption,
                                           velor::twain::CaptionCorner::BottomRight));
    const int32_t left = width - caption.GetWidth() - 1;
    const int32_t top = height - caption.GetHeight() - 1;
    int32_t inked = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const bool inside = x >= left && x < width - 1 && y >= top && y < height - 1;
        const bool mark = inside && Sample(caption, x - left, y - top) == 255;
        // The mask blend weighs 255 as 255/256: the ink lands within 1/256 of the range.
        const int32_t want = mark ? static_cast<int32_t>(ink) : background;
        // Full ink may miss its value by 65535 / 256, just under 256. Outside the marks no
        // deviation is allowed, which also proves that the margin and the gaps in the letters stay
        // untouched.
        ASSERT_LE(std::abs(static_cast<int32_t>(Sample(image, x, y)) - want), mark ? 256 : 0)
            << background << " at " << x << "," << y;
        inked += mark ? 1 : 0;
      }
    }
    // Guards against an empty caption, with which the comparisons above would pass without testing
    // any ink.
    EXPECT_GT(inked, 20);
  }
  // One pixel larger than the caption: stamped at (0, 0), the margin column and row untouched.
  VXImage fitting;
  ASSERT_TRUE(fitting.Allocate(caption.GetWidth() + 1, caption.GetHeight() + 1, 1, 8, 0));
  ASSERT_TRUE(fitting.Fill(7));
  // At this size the offsets for the bottom-right corner come out as 0 and 0, the smallest that
  // are still accepted.
  EXPECT_TRUE(velor::twain::StampCaption(tools, fitting, caption,
                                         velor::twain::CaptionCorner::BottomRight));
  int32_t inked = 0;
  for (int32_t y = 0; y <= caption.GetHeight(); ++y) {
    for (int32_t x = 0; x <= caption.GetWidth(); ++x) {
      const bool mark =
          x < caption.GetWidth() && y < caption.GetHeight() && Sample(caption, x, y) == 255;
      // The background is 7, so bright ink lands near 254 after the blend. A threshold of 200
      // separates the two without depending on the exact rounding.
      ASSERT_EQ(Sample(fitting, x, y) > 200u, mark) << x << "," << y;
      inked += mark ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 20);
  // Too small for caption and margin: left alone.
  for (const auto& [w, h] : {std::pair{0, 1}, std::pair{1, 0}}) {
    // Each size is one pixel short in a single direction, so the width and the height are each
    // shown to stop the stamping alone. The call still returns true.
    VXImage tiny;
    ASSERT_TRUE(tiny.Allocate(caption.GetWidth() + w, caption.GetHeight() + h, 1, 8, 0));
    ASSERT_TRUE(tiny.Fill(7));
    EXPECT_TRUE(
        velor::twain::StampCaption(tools, tiny, caption, velor::twain::CaptionCorner::BottomRight));
    for (int32_t y = 0; y < tiny.GetHeight(); ++y)
      for (int32_t x = 0; x < tiny.GetWidth(); ++x)
        ASSERT_EQ(Sample(tiny, x, y), 7u) << w << " " << h << " at " << x << "," << y;
  }
}

TEST(AcquiredImageProcessingTest, EveryCaptionIsZeroOr255)
{
  // Walks the groups by number up to the count, so a group without a loadable text would fail
  // here.
  for (int32_t group = 0; group < velor::twain::kCaptionGroupCount; ++group) {
    VXImage caption;
    ASSERT_TRUE(velor::twain::LoadCaption(static_cast<CaptionGroup>(group), caption));
    EXPECT_EQ(caption.GetChannels(), 1u);
    EXPECT_EQ(caption.GetBits(), 8u);
    for (int32_t y = 0; y < caption.GetHeight(); ++y)
      for (int32_t x = 0; x < caption.GetWidth(); ++x)
        ASSERT_TRUE(Sample(caption, x, y) == 0 || Sample(caption, x, y) == 255);
  }
  VXImage none;
  EXPECT_FALSE(velor::twain::LoadCaption(CaptionGroup::None, none));
}

} // namespace

namespace {

using velor::core::StatusCode;

// A refused image names the step that refused it and why; for the filter, the modality row's
// filter and the filter's own step.
TEST(AcquiredImageProcessingTest, RefusalNamesTheStepAndTheReason)
{
  // One run: the input is a square of the given side, and the last four fields are what the
  // failure report must contain. Steps that do not apply are empty strings, not null.
  struct Case
  {
    const char* name;
    int32_t code;
    int32_t side;
    uint32_t depth; // "TwainBitsPerPixel"
    const char* step;
    const char* filter;
    const char* filterStep;
    StatusCode reason;
  };
  // The filter cases use a valid depth and the depth cases use code 0, which has no filter, so
  // only one step can refuse at a time. Depth 0 is refused by "output", while 7 and 32 get as far
  // as "ramp".
  const Case cases[] = {
      {"accepted", 0, 8, 8, "", "", "", StatusCode::Ok},
      {"intraoral filter on 3 x 3", 13, 3, 8, "filter", "ZEP_6", "Prepare",
       StatusCode::Unsupported},
      {"panoramic filter on 2 x 2", 6, 2, 16, "filter", "PANO", "Prepare", StatusCode::Unsupported},
      {"output depth 0", 0, 8, 0, "output", "", "", StatusCode::Unsupported},
      {"output depth 32", 0, 8, 32, "ramp", "", "", StatusCode::Unsupported},
      {"output depth 7", 0, 8, 7, "ramp", "", "", StatusCode::Unsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velor::testing::TempSystemRoot root;
    SetUserDword("Solvex", "TwainBitsPerPixel", c.depth);
    VXImage input;
    FillEveryTwelveBitValue(input, c.side, c.side);
    VXImage output;
    ProcessingFailure failure;
    const velor::core::Status status =
        velor::twain::ProcessAcquiredImage(input, false, c.code, output, failure);
    EXPECT_EQ(status.Code(), c.reason) << status.Text();
    EXPECT_STREQ(failure.step, c.step);
    EXPECT_STREQ(failure.filter, c.filter);
    EXPECT_STREQ(failure.filterStep, c.filterStep);
    EXPECT_EQ(failure.reason.Code(), c.reason);
    // The answer without the reason agrees.
    VXImage again;
    // Filled again so that the second run starts from the same samples, whatever the first did to
    // its input.
    FillEveryTwelveBitValue(input, c.side, c.side);
    EXPECT_EQ(velor::twain::ProcessAcquiredImage(input, false, c.code, again),
              c.reason == StatusCode::Ok);
  }
}

// The caller may give the decoded frame back once it is told the input is read no more: the
// frame scribbled over at that moment leaves the result as it was, on every path (no filter,
// a filter whose table leads into the output, an intraoral filter, an inverted plate).
TEST(AcquiredImageProcessingTest, InputGivenBackEarlyLeavesTheResult)
{
  // One run, with whether the callback is expected. Where givenBack is false the output still
  // draws on the input, so the callback must not be called.
  struct Case
  {
    int32_t code;
    bool monochrome1;
    bool givenBack; // told before the end: the filtered image holds all the output is made from
  };
  const Case cases[] = {
      {0, false, false}, {5, false, false}, {3, false, false},
      {12, false, true}, {30, true, true},  {32, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    velor::testing::TempSystemRoot root;
    SetUserDword("Solvex", "TwainBitsPerPixel", 8);
    VXImage input;
    FillEveryTwelveBitValue(input, 160, 120);
    VXImage expected;
    // The reference comes from the overload without a callback, so the input stays intact for the
    // whole run.
    ASSERT_TRUE(velor::twain::ProcessAcquiredImage(input, c.monochrome1, c.code, expected));

    // Restores the ramp, so both runs begin with identical input.
    FillEveryTwelveBitValue(input, 160, 120);
    int32_t calls = 0;
    // Imitates a caller that frees the frame. Each 12-bit sample takes two bytes, hence the width
    // times 2; every sample becomes 0xA5A5 = 42405, far above 4095, so a late read would change
    // the result.
    const auto scribble = [&]() {
      ++calls;
      for (int32_t y = 0; y < input.GetHeight(); ++y)
        std::memset(input.GetPlanePtr(0) + y * input.GetStride(), 0xA5,
                    static_cast<size_t>(input.GetWidth()) * 2);
    };
    VXImage output;
    ProcessingFailure failure;
    ASSERT_TRUE(
        velor::twain::ProcessAcquiredImage(input, c.monochrome1, c.code, output, failure, scribble)
            .IsOk());
    // Exactly one call is allowed, since a caller that removes its frame in the callback should
    // not be told twice.
    EXPECT_EQ(calls, c.givenBack ? 1 : 0);
    // The depth is compared first because Sample chooses its sample size by it. The loops then
    // cover the whole image, including the caption area.
    ASSERT_EQ(output.GetBits(), expected.GetBits());
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 160; ++x)
        ASSERT_EQ(Sample(output, x, y), Sample(expected, x, y)) << x << "," << y;
  }
}

} // namespace
