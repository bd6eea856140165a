#pragma once

#include <cstdint>
#include <memory>

#include "foundations/processing/framework/AlgorithmSingleInput.h"

class InfosBase;
class VXLut;

// A single-input filter with per-channel input and output value ranges, an owned look-up table
// and an output it can be bound to for re-processing with other ranges.
class AlgorithmSingleInputEx : public AlgorithmSingleInput
{
public:
  explicit AlgorithmSingleInputEx(BufferTools* tools);
  ~AlgorithmSingleInputEx() override;

  virtual bool SetOutputRange(int32_t low, int32_t high, int32_t channel);
  // Every channel's output range back to its input range; every channel is visited.
  virtual bool ResetOutputRanges();
  // Process into the bound output.
  virtual bool Reprocess();
  // 0 when the ranges do not exist; callers pass channels below the channel count.
  virtual int32_t GetInputLow(int32_t channel);
  virtual int32_t GetInputHigh(int32_t channel);
  virtual int32_t GetOutputLow(int32_t channel);
  virtual int32_t GetOutputHigh(int32_t channel);
  virtual VXLut* GetLut();
  virtual int32_t GetAuxiliaryValue();
  virtual bool IsBound();
  // Filters with a parameter record of their own kind override this; here any record will do.
  virtual bool SetParameters(const InfosBase* parameters);
  virtual int32_t GetChannelCount();

protected:
  int32_t channelCount_ = 0;
  std::unique_ptr<VXLut> lut_;
  bool prepared_ = false;
  bool bound_ = false;
  std::unique_ptr<int32_t[]> inputLow_;
  std::unique_ptr<int32_t[]> inputHigh_;
  std::unique_ptr<int32_t[]> outputLow_;
  std::unique_ptr<int32_t[]> outputHigh_;
  // Entries in each range array.
  int32_t rangeCount_ = 0;
  VXBuffer2D* boundOutput_ = nullptr;
  int32_t auxiliaryValue_ = 0;
};
