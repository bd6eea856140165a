/*
 * Maps an image through a table built from its own value ranges. Prepare measures each channel and
 * sets its output range equal to the input range, SetInput fills the table from the output ranges,
 * and Process applies it, so the three must run in that order. Changing an output range later only
 * needs the table refilled and Process run again on the stored input. SetInput and Process refuse
 * while prepared_ is false.
 */
#include "foundations/processing/framework/AlgorithmLut.h"

#include <algorithm>
#include <new>

#include "foundations/processing/framework/ScratchImage.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::processing;

AlgorithmLut::AlgorithmLut(BufferTools* tools) : AlgorithmSingleInputEx(tools)
{
}

AlgorithmLut::~AlgorithmLut()
{
  ReleaseResources();
}

void AlgorithmLut::ReleaseResources()
{
  lut_.reset();
  // The image goes before the memory its planes may lie in.
  workImage_.reset();
  workMemory_.Reserve(0);
  inputLow_.reset();
  inputHigh_.reset();
  outputLow_.reset();
  outputHigh_.reset();
  // With the count at 0 the range getters answer 0 and SetOutputRange refuses.
  rangeCount_ = 0;
}

bool AlgorithmLut::Prepare(VXBuffer2D* input)
{
  if (input == nullptr || !AlgorithmSingleInputEx::Prepare(input)) {
    return false;
  }
  channelCount_ = static_cast<int32_t>(input->GetChannels());
  // The range arrays follow the channel count: an input with more channels than the first
  // one gets arrays of its own size instead of indexing past the old ones.
  if (!prepared_ || rangeCount_ < channelCount_) {
    const size_t n = static_cast<size_t>(std::max(channelCount_, 1));
    lut_.reset(new (std::nothrow) VXLut());
    inputLow_.reset(new (std::nothrow) int32_t[n]());
    inputHigh_.reset(new (std::nothrow) int32_t[n]());
    outputLow_.reset(new (std::nothrow) int32_t[n]());
    outputHigh_.reset(new (std::nothrow) int32_t[n]());
    if (!lut_ || !inputLow_ || !inputHigh_ || !outputLow_ || !outputHigh_) {
      ReleaseResources();
      prepared_ = false;
      return false;
    }
    rangeCount_ = static_cast<int32_t>(n);
  }
  for (int32_t c = 0; c < GetChannelCount(); ++c) {
    int32_t low = 0;
    int32_t high = 0;
    if (!ComputeRange(input, low, high, c)) {
      // The ranges are partly of this input now: nothing may run on them.
      prepared_ = false;
      return false;
    }
    // Output starts equal to input, so a new Prepare discards ranges set for an earlier image.
    inputLow_[c] = outputLow_[c] = low;
    inputHigh_[c] = outputHigh_[c] = high;
  }
  prepared_ = lut_->CreateForBuffer(*input, false);
  return prepared_;
}

bool AlgorithmLut::SetInput(VXBuffer2D* input)
{
  if (!prepared_ || input == nullptr || !AlgorithmSingleInputEx::SetInput(input)) {
    return false;
  }
  bool result = true;
  for (int32_t c = 0; c < GetChannelCount(); ++c) {
    // A channel that fails does not stop the others from being filled, but the call still fails.
    if (!FillLut(outputLow_[c], outputHigh_[c], GetLut(), c)) {
      result = false;
    }
  }
  return result;
}

bool AlgorithmLut::Process(VXBuffer2D* output)
{
  if (!prepared_ || output == nullptr || (makeOutput_ && !makeOutput_())) {
    return false;
  }
  // The first output stays the one Reprocess writes to; later calls with another output do not
  // replace it.
  if (boundOutput_ == nullptr) {
    boundOutput_ = output;
  }
  if (following_ == nullptr) {
    return ApplyLut(tools_, input_, output, GetLut());
  }
  // Both tables in one, so that each sample is mapped once and the filter's own output is not
  // made.
  VXLut composed;
  const VXLut* own = GetLut();
  return own != nullptr &&
         ComposeThroughImage(*own, intermediateBits_, *following_, following_->OutputBits(),
                             composed) &&
         ApplyLut(tools_, input_, output, &composed);
}

bool AlgorithmLut::Bind(VXBuffer2D* input, VXBuffer2D* output)
{
  // Once bound, the arguments are not looked at and the first pair stays.
  if (bound_) {
    return true;
  }
  if (input == nullptr || output == nullptr || input->GetWidth() != output->GetWidth() ||
      input->GetHeight() != output->GetHeight() || input->GetChannels() != output->GetChannels() ||
      input->GetBits() != output->GetBits() ||
      input->GetContainerBits() != output->GetContainerBits()) {
    return false;
  }
  if (!Prepare(input) || !SetInput(input)) {
    return false;
  }
  boundOutput_ = output;
  bound_ = true;
  return true;
}

bool AlgorithmLut::IsRangeUnchanged(int32_t channel)
{
  return GetOutputLow(channel) == GetInputLow(channel) &&
         GetOutputHigh(channel) == GetInputHigh(channel);
}

bool AlgorithmLut::EnsureWorkImage(const VXBuffer2D* input)
{
  // A work image whose allocation failed earlier is allocated again.
  if (workImage_ && workImage_->IsValid()) {
    return true;
  }
  if (input == nullptr) {
    return false;
  }
  if (!workImage_) {
    workImage_.reset(new (std::nothrow) VXImage());
  }
  if (!workImage_) {
    return false;
  }
  // Memory a kernel gave the image of its own goes first.
  workImage_->Release();
  return velor::processing::LayOutInScratch(*workImage_, workMemory_,
                                            VXBuffer2DInfo(input->GetWidth(), input->GetHeight(),
                                                           input->GetChannels(), input->GetBits(),
                                                           true));
}

bool AlgorithmLut::SetModalityInput(VXBuffer2D* input)
{
  if (input == nullptr) {
    return false;
  }
  VXBuffer2D* image = useWorkImage_ ? workImage_.get() : input;
  // The qualified call matters: a derived SetInput that delegates here would otherwise call itself
  // without end.
  return AlgorithmLut::SetInput(image) && prepared_;
}

bool AlgorithmLut::SetOutputRangeAndRefill(int32_t low, int32_t high, int32_t channel)
{
  if (!prepared_ || !AlgorithmSingleInputEx::SetOutputRange(low, high, channel)) {
    return false;
  }
  // The new range stays stored even when the refill fails, as it does while no input has been set;
  // output samples change only at the next Process.
  return SetInput(input_);
}

namespace velor::processing {

bool FillLinearWindow(VXLut* lut, int32_t low, int32_t high, int32_t channel)
{
  if (lut == nullptr || low < 0 || channel < 0) {
    return false;
  }
  // A high below low counts as a one-entry window: 100..50 gives 1. The 64-bit sum keeps
  // 0..2147483647 from overflowing.
  const int64_t count = static_cast<int64_t>(std::max(high, low)) - low + 1;
  const int32_t y0 = 0;
  // The end value is one past the largest output: in an 8-bit table the window 0..255 has 256
  // entries for 0 to 256, a step of 1.
  const int32_t y1 = int32_t{1} << lut->OutputBits();
  return lut->FillSegment(static_cast<uint32_t>(low), static_cast<uint32_t>(count), &y0, &y1,
                          static_cast<uint32_t>(channel));
}

} // namespace velor::processing
