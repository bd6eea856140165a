#include "twain/imageprocessing/AcquiredImageProcessing.h"

#include <memory>

#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/processing/factory/FilterFactory.h"
#include "foundations/processing/filters/Algorithm_IOFilter.h"
#include "foundations/processing/framework/Algorithm.h"
#include "foundations/processing/framework/AlgorithmLut.h"
#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/framework/ScratchImage.h"
#include "foundations/processing/lut/VXLut.h"
#include "twain/imageprocessing/CaptionBitmaps.h"
#include "twain/imageprocessing/ModalityFilterTable.h"

using namespace velor::core;
using namespace velor::imaging;
using namespace velor::processing;
using namespace velor::twain;
using velor::core::Status;
using velor::core::StatusCode;

namespace {

constexpr const char* kSettingsKey = "Solvex";
constexpr const char* kBitsPerPixelValue = "TwainBitsPerPixel";
constexpr int32_t kDefaultBitsPerPixel = 8;

} // namespace

int32_t velor::twain::SelectedFilterId(const ModalityFilterRow& row, int32_t& value)
{
  value = 0;
  const bool present = ReadRegistryDword(row.registryKey, row.registryValue, value, 0,
                                         kRegistryNoBound, kRegistryNoBound);
  if (!present)
    value = 0;
  return SelectFilterId(row, present, value);
}

namespace {

// The "TwainBitsPerPixel" depth, 8 when absent.
int32_t SelectedBitsPerPixel()
{
  int32_t target = kDefaultBitsPerPixel;
  ReadRegistryDword(kSettingsKey, kBitsPerPixelValue, target, kDefaultBitsPerPixel,
                    kRegistryNoBound, kRegistryNoBound);
  return target;
}

// The source through the linear ramp from its depth to the output's; false when either depth
// lies outside 8 to 16.
bool ApplyRamp(BufferTools* tools, VXBuffer2D& source, VXImage& output)
{
  VXLut lut;
  return lut.Create(source.GetBits(), output.GetBits(), 1, false) && lut.FillRamp(0) &&
         ApplyLut(tools, &source, &output, &lut);
}

} // namespace

namespace velor::twain {

bool ConvertToBitsPerPixelSelected(VXImage& image)
{
  VX_TRACE(TraceLog::INFORMATION)("ConvertToBitsPerPixelSelected");
  const int32_t target = SelectedBitsPerPixel();
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  const uint32_t planes = image.GetChannels();
  const uint32_t bits = image.GetBits();
  VX_TRACE(TraceLog::INFORMATION)
  ("construct the source  VXWidth %d VXHeight %d VXCount %d "
   "VXCount %d",
   width, height, planes, bits);
  // The source is held only while the reduced image is made: scratch memory, which a data
  // source processing image after image finds already mapped.
  velor::processing::ScratchImage source;
  if (!source.AllocateAs(VXBuffer2DInfo(width, height, planes, bits, true))) {
    VX_TRACE(TraceLog::ERROR)("failed to construct the source");
    image.Release();
    return false;
  }
  if (!image.CopyTo(source)) {
    image.Release();
    VX_TRACE(TraceLog::ERROR)("failed to copy the source");
    return false;
  }
  image.Release();
  bool result =
      target > 0 && image.Allocate(width, height, planes, static_cast<uint32_t>(target), 0);
  if (result) {
    result = ApplyRamp(GetBufferToolsInstance(BUFFERTOOLS_ANY, false), source, image);
  }
  VX_TRACE(TraceLog::INFORMATION)("ended ConvertToBitsPerPixelSelected %d", result);
  return result;
}

} // namespace velor::twain

namespace velor::twain {

bool ProcessAcquiredImage(VXBuffer2D& input, bool monochrome1, int32_t code, VXImage& output)
{
  ProcessingFailure failure;
  return ProcessAcquiredImage(input, monochrome1, code, output, failure).IsOk();
}

Status ProcessAcquiredImage(VXBuffer2D& input, bool monochrome1, int32_t code, VXImage& output,
                            ProcessingFailure& failure, const std::function<void()>& inputDone)
{
  failure = ProcessingFailure{};
  const auto fail = [&failure](const char* step, Status reason) {
    failure.step = step;
    failure.reason = reason;
    return reason;
  };
  BufferTools* tools = GetBufferToolsInstance(BUFFERTOOLS_ANY, false);
  if (tools == nullptr)
    return fail("kernels", {StatusCode::Internal, "no buffer tools"});
  const uint32_t bits = input.GetBits();
  if (monochrome1 && bits >= 1 && bits <= 16 &&
      !XorBuffer(tools, &input, &input, static_cast<int32_t>((1u << bits) - 1)))
    return fail("inversion", {StatusCode::Unsupported, "the samples cannot be inverted"});
  // The filter works in scratch memory, which a data source processing image after image finds
  // already mapped; the ramp to the output depth then reads the filtered samples where they are,
  // and no whole image is copied. The output is made after the filter has run, in the memory
  // the filter's own images gave back.
  const int32_t target = SelectedBitsPerPixel();
  output.Release();
  // The output is an image of its own, whose plane comes from the cache of large blocks like the
  // scratch: given back with the image, it is there again for the next one.
  const VXBuffer2DInfo geometry(input.GetWidth(), input.GetHeight(), input.GetChannels(),
                                input.GetBits(), true);
  const auto makeOutput = [&]() {
    if (target <= 0)
      return fail("output", {StatusCode::Unsupported, "the output depth is not positive"});
    if (!output.Allocate(geometry.GetWidth(), geometry.GetHeight(), geometry.GetChannels(),
                         static_cast<uint32_t>(target), 0))
      return fail("output", {StatusCode::OutOfMemory, "no memory for the output image"});
    return Status::Ok();
  };
  const auto outputAndRamp = [&](VXBuffer2D& source) {
    if (const Status made = makeOutput(); !made.IsOk())
      return made;
    if (!ApplyRamp(tools, source, output))
      return fail("ramp", {StatusCode::Unsupported, "no ramp between the image's depths"});
    return Status::Ok();
  };
  Status result;
  std::unique_ptr<Algorithm> filter;
  if (const ModalityFilterRow* row = FindModalityRow(code)) {
    int32_t value = 0;
    const int32_t filterId = SelectedFilterId(*row, value);
    VX_TRACE(TraceLog::INFORMATION)("apply %d %s filter", value, row->traceName);
    filter = CreateFilterById(filterId, tools);
    failure.filter = row->traceName;
  }
  const auto applyFilter = [&](VXBuffer2D& destination) {
    const Status applied = filter->ApplyWithReason(&input, &destination);
    if (applied.IsOk())
      return applied;
    failure.filterStep = filter->GetFailedStep();
    return fail("filter", applied);
  };
  auto* mapped = dynamic_cast<AlgorithmLut*>(filter.get());
  // The intraoral filters work on their own output after their table: they give it whole.
  if (mapped != nullptr && dynamic_cast<Algorithm_IOFilter*>(mapped) == nullptr &&
      input.GetChannels() == 1) {
    // The filter's table and the ramp in one pass straight into the output: the filtered image
    // at the input's depth is never made.
    // The output is made only when the filter writes it, after its range computation.
    VXLut ramp;
    if (target <= 0)
      result = fail("output", {StatusCode::Unsupported, "the output depth is not positive"});
    else if (!ramp.Create(input.GetBits(), static_cast<uint32_t>(target), 1, false) ||
             !ramp.FillRamp(0))
      result = fail("ramp", {StatusCode::Unsupported, "no ramp between the image's depths"});
    if (result.IsOk()) {
      // The decoded frame is not read after the filter: the filter may work in it.
      mapped->SetInputDisposable(true);
      Status made;
      mapped->SetFollowingLut(&ramp, input.GetBits());
      mapped->SetOutputMaker([&]() {
        made = makeOutput();
        return made.IsOk();
      });
      result = applyFilter(output);
      mapped->SetOutputMaker({});
      mapped->SetFollowingLut(nullptr, 0);
      if (!made.IsOk()) {
        failure.filterStep = "";
        result = fail("output", made);
      }
    }
    filter.reset();
    // A filter that failed leaves no half-written output behind.
    if (!result.IsOk())
      output.Release();
  } else if (filter) {
    ScratchImage filtered;
    if (!filtered.AllocateAs(geometry)) {
      result = fail("filter", {StatusCode::OutOfMemory, "no memory for the filtered image"});
    } else {
      result = applyFilter(filtered);
    }
    filter.reset();
    // The filtered image holds all that the output is made from: the decoded frame may go
    // before the output takes its memory.
    if (inputDone)
      inputDone();
    if (result.IsOk())
      result = outputAndRamp(filtered);
  } else {
    result = outputAndRamp(input);
  }
  // The ramp maps each sample alone, so the mirror may follow it.
  if (result.IsOk() && IsMirroredCode(code) && !MirrorBufferLeftRight(tools, &output, &output))
    result = fail("mirror", {StatusCode::Internal, "the image cannot be mirrored"});
  const CaptionGroup group = CaptionGroupOf(code);
  if (result.IsOk() && group != CaptionGroup::None) {
    VXImage caption;
    if (!LoadCaption(group, caption))
      result = fail("caption", {StatusCode::Io, "the caption bitmap cannot be loaded"});
    else if (!StampCaption(tools, output, caption, CaptionCorner::BottomRight))
      result = fail("caption", {StatusCode::Unsupported, "the caption does not fit the image"});
  }
  return result;
}

} // namespace velor::twain
