/*
 * Turns a panoramic image into three curve parameters and leaves the image they were measured on
 * in the caller's output. ComputeCurveParameters drives the steps: Preprocess fills the output,
 * one of two routes stretches it, and a histogram of the result is reduced, gap-filled and
 * median-filtered before the curve is derived from it. Subclasses alter the route by overriding
 * the small steps. The auxiliary tables are separate state, built by CreateTableForBuffer and
 * checked by Compute; the curve computation does not read them.
 */
#include "foundations/processing/filters/VXComputedPANOLut.h"

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImageMemory.h"
#include "foundations/processing/filters/PanoramicImageOperations.h"
#include "foundations/processing/filters/PanoramicPeakModel.h"
#include "foundations/processing/filters/PanoramicPercentiles.h"
#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/framework/ScratchImage.h"
#include "foundations/processing/histogram/VXHistogram.h"

using namespace velor::imaging;
using namespace velor::processing;

VXComputedPANOLut::VXComputedPANOLut(int32_t type) : VXCustomLut(type)
{
}

VXComputedPANOLut::~VXComputedPANOLut() = default;

// The auxiliary tables are built on the first successful call and kept; a later call with another
// buffer does not rebuild them. A null buffer is refused here only while they are still missing.
bool VXComputedPANOLut::CreateTableForBuffer(VXLut* target, const VXBuffer2DInfo* buffer)
{
  if (!HasAuxiliaryTables()) {
    if (buffer == nullptr) {
      return false;
    }
    for (auto& table : auxiliary_) {
      table = std::make_unique<VXLut>();
      if (!table->CreateForBuffer(*buffer, false)) {
        // All tables go, not just the failed one. That one is already non-null, so if it were the
        // last in the array, HasAuxiliaryTables would report a full set and the next call would
        // skip building it.
        for (auto& created : auxiliary_) {
          created.reset();
        }
        return false;
      }
    }
  }
  return VXCustomLut::CreateTableForBuffer(target, buffer);
}

bool VXComputedPANOLut::Compute(VXLut* /*target*/, const VXBuffer2DInfo* buffer)
{
  if (buffer == nullptr) {
    return false;
  }
  VXImageMemory work;
  // The check for a full set has to come before the loop below, which dereferences each table
  // without a test.
  if (!work.AllocateAs(*buffer, 0) || !HasAuxiliaryTables()) {
    return false;
  }
  for (const auto& table : auxiliary_) {
    if (table->Channels() != buffer->GetChannels()) {
      return false;
    }
  }
  // The tables and the work image are in order, but these generators fill no table: their
  // result is a, b, c from ComputeCurveParameters.
  return false;
}

// ComputeCurveParameters reads this once and hands the same value to its own stretch and to
// Flatten, so an override changes both.
uint32_t VXComputedPANOLut::GetMargin()
{
  return 0;
}

uint32_t VXComputedPANOLut::GetLimit()
{
  return 1000;
}

bool VXComputedPANOLut::GetOptionA()
{
  return true;
}

bool VXComputedPANOLut::GetOptionB()
{
  return true;
}

bool VXComputedPANOLut::GetOptionC()
{
  return false;
}

bool VXComputedPANOLut::Preprocess(BufferTools* /*tools*/, VXBuffer2D* input, VXBuffer2D* output)
{
  return CopyBuffer(input, output);
}

// Fills the work image for the flattening route. Both images must be valid and equal in width and
// height before any sample is replaced.
bool VXComputedPANOLut::PrepareWorkImage(BufferTools* /*tools*/, const VXBuffer2D* output,
                                         VXBuffer2D* work)
{
  if (output == nullptr || work == nullptr || !output->IsValid() || !work->IsValid() ||
      output->GetWidth() != work->GetWidth() || output->GetHeight() != work->GetHeight()) {
    return false;
  }
  return ReplaceInsideOutside(work, output, 0, 256, 257, -1);
}

bool VXComputedPANOLut::Flatten(BufferTools* tools, VXBuffer2D* work, VXBuffer2D* output,
                                uint32_t channel, uint32_t margin, float lowFraction,
                                float highFraction, int32_t smallSize, int32_t largeSize,
                                int32_t smallSpread, int32_t largeSpread, float smallFactor,
                                float largeFactor)
{
  if (work == nullptr || output == nullptr) {
    return false;
  }
  // A single plane of the work image's geometry takes the background in place of its old
  // samples, which nothing reads again, and averages it with the work image sample by sample
  // there: no image is held for it. Other outputs keep their other planes as they were.
  if (output != work && output->GetChannels() == 1 && work->GetChannels() == 1 &&
      output->GetWidth() == work->GetWidth() && output->GetHeight() == work->GetHeight() &&
      output->GetContainerBits() == work->GetContainerBits()) {
    // The order matters: the background is written to the output first, then the output serves as
    // both an operand and the target of the average. This is why the output may not be the work
    // image here.
    if (!FlattenBackground(work, tools, output, &smallSize, &largeSize, &smallSpread, &largeSpread,
                           &smallFactor, &largeFactor, channel) ||
        !AveragePlanes(output, output, work, channel)) {
      return false;
    }
    return StretchToPercentiles(output, lowFraction, highFraction, nullptr, false, margin);
  }
  // This route also serves an output that is the work image itself. The background gets its own
  // memory, so writing it does not overwrite the samples still to be averaged.
  ScratchImage background;
  if (!background.AllocateAs(*work) ||
      !FlattenBackground(work, tools, &background, &smallSize, &largeSize, &smallSpread,
                         &largeSpread, &smallFactor, &largeFactor, channel) ||
      !AveragePlanes(output, &background, work, channel)) {
    return false;
  }
  return StretchToPercentiles(output, lowFraction, highFraction, nullptr, false, margin);
}

bool VXComputedPANOLut::FlattensByCopy()
{
  return false;
}

// The margin is ignored and the whole buffer is counted, so the 50 passed by
// ComputeCurveParameters has no effect in this implementation.
bool VXComputedPANOLut::ComputeRegionHistogram(BufferTools* tools, const VXBuffer2D* buffer,
                                               VXHistogram* histogram, uint32_t /*margin*/)
{
  return ComputeHistogram(tools, buffer, histogram);
}

bool VXComputedPANOLut::ComputeCurveParameters(BufferTools* tools, VXBuffer2D* input, float* a,
                                               float* b, float* c, VXBuffer2D* output,
                                               const uint32_t* channel, const float* lowFraction,
                                               const float* highFraction, const uint32_t* window,
                                               const uint32_t* scale, const float* minimumAreaShare,
                                               const float* minimumSpreadShare,
                                               const float* soloAreaShare)
{
  // The settings arrive as pointers and are dereferenced below without further tests, so a single
  // null one ends the call before the output is touched.
  if (tools == nullptr || input == nullptr || output == nullptr || a == nullptr || b == nullptr ||
      c == nullptr || channel == nullptr || lowFraction == nullptr || highFraction == nullptr ||
      window == nullptr || scale == nullptr || minimumAreaShare == nullptr ||
      minimumSpreadShare == nullptr || soloAreaShare == nullptr) {
    return false;
  }
  if (!Preprocess(tools, input, output)) {
    return false;
  }
  const uint32_t margin = GetMargin();
  // The copy route stretches once, in place, with the caller's fractions. The other route
  // stretches twice: the work image with the caller's fractions, then, inside Flatten, the
  // averaged output with the fixed 0.01 and 0.99.
  if (FlattensByCopy()) {
    if (!StretchToPercentiles(output, *lowFraction, *highFraction, nullptr, false, margin)) {
      return false;
    }
  } else {
    ScratchImage work;
    if (!work.AllocateAs(*output) || !PrepareWorkImage(tools, output, &work)) {
      return false;
    }
    if (!StretchToPercentiles(&work, *lowFraction, *highFraction, nullptr, false, margin) ||
        !Flatten(tools, &work, output, *channel, margin, 0.01f, 0.99f, 3, 16, 60, 320, 1.0f,
                 0.0625f)) {
      return false;
    }
  }
  // The histogram is taken from the output only after stretching and flattening, so the parameters
  // describe that processed image and not the input.
  VXHistogram full;
  if (!full.CreateForBuffer(*output) || !ComputeRegionHistogram(tools, output, &full, 50)) {
    return false;
  }
  VXHistogram reduced;
  uint32_t filled = 0;
  if (!HistogramRebin8(tools, &full, &reduced, *channel) ||
      !HistogramFillGaps(tools, &reduced, &filled, *channel)) {
    return false;
  }
  // The two median passes swap the histograms' roles, so the second pass works from the first
  // one's result and a single extra histogram is enough. Copying the reduced histogram gives it
  // the matching layout.
  VXHistogram once(reduced);
  if (!MedianFilterHistogram(&reduced, &once, *window, *channel) ||
      !MedianFilterHistogram(&once, &reduced, *window, *channel)) {
    return false;
  }
  // Results go to locals first, so a, b and c keep their old values whenever this method returns
  // false. The output image has no such guarantee, as earlier steps may already have rewritten it.
  float na = 0.0f;
  float nb = 0.0f;
  float nc = 0.0f;
  if (!velor::processing::PanoCurveFromHistogram(tools, &reduced, *window, *scale,
                                                 *minimumAreaShare, *minimumSpreadShare,
                                                 *soloAreaShare, *channel, &na, &nb, &nc)) {
    return false;
  }
  *a = na;
  *b = nb;
  *c = nc;
  return true;
}

bool VXComputedPANOLut::HasAuxiliaryTables() const
{
  for (const auto& table : auxiliary_) {
    if (!table) {
      return false;
    }
  }
  return true;
}

bool VXComputedPANOLut::CopyBuffer(const VXBuffer2D* source, VXBuffer2D* destination)
{
  return source != nullptr && destination != nullptr && source->CopyTo(*destination);
}
