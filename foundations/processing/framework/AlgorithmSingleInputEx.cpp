/*
 * Keeps the per-channel input and output ranges of a table filter and repeats processing on a
 * remembered output. The arrays and their count are set up by the derived class, so reads and
 * writes here check both before indexing.
 */
#include "foundations/processing/framework/AlgorithmSingleInputEx.h"

#include "foundations/processing/lut/VXLut.h"

AlgorithmSingleInputEx::AlgorithmSingleInputEx(BufferTools* tools) : AlgorithmSingleInput(tools)
{
}

AlgorithmSingleInputEx::~AlgorithmSingleInputEx() = default;

bool AlgorithmSingleInputEx::SetOutputRange(int32_t low, int32_t high, int32_t channel)
{
  if (!prepared_ || !outputLow_ || !outputHigh_ || channel < 0 || channel >= rangeCount_) {
    return false;
  }
  outputLow_[channel] = low;
  outputHigh_[channel] = high;
  return true;
}

bool AlgorithmSingleInputEx::ResetOutputRanges()
{
  bool result = true;
  for (int32_t c = 0; c < channelCount_; ++c) {
    // A refused channel does not stop the loop, so the others are still reset.
    if (!SetOutputRange(GetInputLow(c), GetInputHigh(c), c)) {
      result = false;
    }
  }
  return result;
}

bool AlgorithmSingleInputEx::Reprocess()
{
  // Runs Process alone, with the input and table as they stand: a new range must be in the table
  // first.
  return boundOutput_ != nullptr && Process(boundOutput_);
}

namespace {

int32_t RangeEntry(const std::unique_ptr<int32_t[]>& values, int32_t count, int32_t channel)
{
  // 0 also answers a missing array or a channel outside the count, so it does not prove a range
  // bound of 0.
  return values && channel >= 0 && channel < count ? values[channel] : 0;
}

} // namespace

int32_t AlgorithmSingleInputEx::GetInputLow(int32_t channel)
{
  return RangeEntry(inputLow_, rangeCount_, channel);
}

int32_t AlgorithmSingleInputEx::GetInputHigh(int32_t channel)
{
  return RangeEntry(inputHigh_, rangeCount_, channel);
}

int32_t AlgorithmSingleInputEx::GetOutputLow(int32_t channel)
{
  return RangeEntry(outputLow_, rangeCount_, channel);
}

int32_t AlgorithmSingleInputEx::GetOutputHigh(int32_t channel)
{
  return RangeEntry(outputHigh_, rangeCount_, channel);
}

VXLut* AlgorithmSingleInputEx::GetLut()
{
  return lut_.get();
}

int32_t AlgorithmSingleInputEx::GetAuxiliaryValue()
{
  return auxiliaryValue_;
}

bool AlgorithmSingleInputEx::IsBound()
{
  // AlgorithmLut::Process may remember an output without setting this, so Reprocess can work while
  // it is false.
  return bound_;
}

bool AlgorithmSingleInputEx::SetParameters(const InfosBase* parameters)
{
  // Checks for null only; no parameter is read here.
  return parameters != nullptr;
}

int32_t AlgorithmSingleInputEx::GetChannelCount()
{
  return channelCount_;
}
