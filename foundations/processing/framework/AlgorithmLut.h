#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/framework/AlgorithmSingleInputEx.h"
#include "foundations/processing/framework/ScratchBuffer.h"

// A filter that works through a look-up table: Prepare computes each channel's value range,
// SetInput fills the table for the output ranges, Process applies it.
class AlgorithmLut : public AlgorithmSingleInputEx
{
public:
  explicit AlgorithmLut(BufferTools* tools);
  ~AlgorithmLut() override;

  bool Prepare(VXBuffer2D* input) override;
  bool SetInput(VXBuffer2D* input) override;
  bool Process(VXBuffer2D* output) override;

  // Prepares for the input once and remembers the output for Reprocess.
  virtual bool Bind(VXBuffer2D* input, VXBuffer2D* output);
  // The channel's natural value range of the input.
  virtual bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) = 0;
  // Fills the table channel for the range.
  virtual bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) = 0;
  virtual bool IsRangeUnchanged(int32_t channel);
  virtual void ReleaseResources();

  // A table of one channel that Process applies after the filter's own, with the filter's
  // samples taken at intermediateBits in between: the output then has the depth of that
  // table's output and holds what the filter's output mapped through it would, without that
  // image ever being made. Null for the filter's own output. The table must outlive Process.
  void SetFollowingLut(const VXLut* lut, uint32_t intermediateBits)
  {
    following_ = lut;
    intermediateBits_ = intermediateBits;
  }

  // Called by Process before it writes, to make the output it was given: the output then takes
  // its memory once the range computation's temporaries have been given back. False from it
  // fails Process. Empty for an output made by the caller.
  void SetOutputMaker(std::function<bool()> make) { makeOutput_ = std::move(make); }

  // The caller gives up the input's samples to the filter: a filter may work in the input in
  // place of a work image and leave its own samples there. Off unless set.
  void SetInputDisposable(bool disposable) { inputDisposable_ = disposable; }
  bool IsInputDisposable() const { return inputDisposable_; }

  // A work image of the input's geometry, made once; its planes come from the thread's scratch
  // cache, which a data source processing image after image finds already mapped.
  bool EnsureWorkImage(const VXBuffer2D* input);

  VXImage* GetWorkImage() const { return workImage_.get(); }
  bool GetUseWorkImage() const { return useWorkImage_; }
  void SetUseWorkImage(bool use) { useWorkImage_ = use; }
  int32_t GetTypeIndex() const { return typeIndex_; }

protected:
  // SetInput of the modality filters: the work image stands in for the input once a range
  // computation has asked for it; the filter must be prepared.
  bool SetModalityInput(VXBuffer2D* input);
  // The output range of a prepared filter takes effect at once: the table is refilled.
  bool SetOutputRangeAndRefill(int32_t low, int32_t high, int32_t channel);

  std::unique_ptr<VXImage> workImage_;
  velor::processing::ScratchBuffer workMemory_;
  const VXLut* following_ = nullptr;
  uint32_t intermediateBits_ = 0;
  std::function<bool()> makeOutput_;
  bool useWorkImage_ = false;
  bool inputDisposable_ = false;
  int32_t typeIndex_ = -2;
};

namespace velor::processing {

// The window low..high stretched linearly from 0 toward 2^outBits, 0 below it and the maximum
// above it; over the whole table it is the identity.
bool FillLinearWindow(VXLut* lut, int32_t low, int32_t high, int32_t channel);

} // namespace velor::processing
