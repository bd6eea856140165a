#pragma once

#include <cstdint>
#include <memory>

#include "foundations/processing/framework/AlgorithmFilter.h"

// "ENHANCEFILTER": sharpens through a Laplacian pyramid whose detail levels pass through the gain
// curves of a preset.
class Algorithm_EnhanceFilter : public AlgorithmFilter
{
public:
  Algorithm_EnhanceFilter(BufferTools* tools, int32_t preset);
  ~Algorithm_EnhanceFilter() override;

  bool Process(VXBuffer2D* output) override;
  bool SetParameters(const InfosBase* parameters) override;

  int32_t GetPreset() const { return preset_; }
  const float* GetGains() const { return gains_.get(); }

protected:
  int32_t preset_ = 0;
  // The per-level gains of preset 6.
  std::unique_ptr<float[]> gains_;
};

// "ENHANCEFILTEREX": preset 6 with six gains set from outside, 1.0 each at first.
class Algorithm_EnhanceFilterForTuning : public Algorithm_EnhanceFilter
{
public:
  explicit Algorithm_EnhanceFilterForTuning(BufferTools* tools);
  ~Algorithm_EnhanceFilterForTuning() override;

  bool SetParameters(const InfosBase* parameters) override;
  // Six gains or nothing changes.
  virtual bool SetGains(const float* gains, int32_t count);
  virtual int32_t GetGainCount();
};
