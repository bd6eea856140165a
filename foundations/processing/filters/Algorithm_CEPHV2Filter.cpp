/*
 * Finds an image's range with the second-version cephalometric kernel and builds the matching
 * table. ComputeRange takes one of three paths by type and plane count: a windowed range, the
 * kernel in the input itself, or the kernel in a work image. It leaves tone_ for FillLut, so the
 * range has to be computed before the table of the same image is filled.
 */
#include "foundations/processing/filters/Algorithm_CEPHV2Filter.h"

#include <vector>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/InfosCEPHV2.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::processing;

Algorithm_CEPHV2Filter::Algorithm_CEPHV2Filter(BufferTools* tools, int32_t type, int32_t mode,
                                               int16_t level)
    : Algorithm_CEPHFilter(tools, type), level_(level)
{
  mode_ = mode;
  SetupCephV2Parameters(type, mode, level, parameters_);
}

Algorithm_CEPHV2Filter::~Algorithm_CEPHV2Filter() = default;

bool Algorithm_CEPHV2Filter::ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high,
                                          int32_t channel)
{
  if (input == nullptr || channel < 0) {
    return false;
  }
  // LINEAR and OPTIM on one plane take their work image only when they write a plane.
  if (input->GetChannels() == 1 && CephV2WindowsFirst(typeIndex_)) {
    // This path hands no tone to the kernel, so a tone left by an earlier image would otherwise be
    // composed into this image's table.
    tone_.clear();
    uint32_t lo = 0;
    uint32_t hi = 0;
    bool useWork = false;
    // The work image is obtained only if the callee asks for it; a null result means that it could
    // not be had.
    const auto work = [&]() -> VXBuffer2D* {
      return EnsureWorkImage(input) ? workImage_.get() : nullptr;
    };
    if (!CephV2WindowedRange(tools_, typeIndex_, input, MayWorkIn(input), work, lo, hi, useWork,
                             1000)) {
      return false;
    }
    useWorkImage_ = useWork;
    low = static_cast<int32_t>(lo);
    high = static_cast<int32_t>(hi);
    return true;
  }
  // BONE and EDGES equalise in the input itself when the caller gives it up (one plane: the
  // table then maps what they leave there), else in the work image.
  const bool inInput =
      MayWorkIn(input) && input->GetChannels() == 1 && CephV2WorksInInput(typeIndex_);
  if (!inInput && !EnsureWorkImage(input)) {
    return false;
  }
  VXBuffer2D* work = inInput ? input : workImage_.get();
  uint32_t lo = 0;
  uint32_t hi = 0;
  bool useWork = useWorkImage_;
  const auto& p = parameters_;
  if (!CephV2Kernel(tools_, typeIndex_, input, work, lo, hi, useWork,
                    static_cast<uint32_t>(channel), p.windowScale, p.levelCount, p.bandGain,
                    p.factor, p.narrowTaps, p.narrowSpread, p.upperKneePercent, p.lowerKneePercent,
                    p.border, mode_, p.blendLowThresholds, 1000, &tone_)) {
    return false;
  }
  // When the kernel worked in the input, the result is not in workImage_, which may not even
  // exist, so the flag has to stay false.
  useWorkImage_ = useWork && work != input;
  low = static_cast<int32_t>(lo);
  high = static_cast<int32_t>(hi);
  return true;
}

bool Algorithm_CEPHV2Filter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  if (!Algorithm_CEPHFilter::FillLut(low, high, lut, channel)) {
    return false;
  }
  if (tone_.empty()) {
    return true;
  }
  const uint32_t n = lut->Entries();
  // tone_ is indexed by sample value, so it needs exactly one entry per table entry.
  if (n != tone_.size()) {
    return false;
  }
  std::vector<int32_t> window(n);
  std::vector<int32_t> composed(n);
  if (!lut->GetEntries(0, window.data(), n, static_cast<uint32_t>(channel))) {
    return false;
  }
  for (uint32_t v = 0; v < n; ++v) {
    // With tone_[100] = 180 and window[180] = 220, entry 100 becomes 220. The separate vector
    // keeps window[180] readable whatever has been written before.
    composed[v] = window[tone_[v]];
  }
  return lut->SetEntries(0, composed.data(), n, static_cast<uint32_t>(channel));
}

bool Algorithm_CEPHV2Filter::MayWorkIn(const VXBuffer2D*) const
{
  return IsInputDisposable();
}

bool Algorithm_CEPHV2Filter::SetParameters(const InfosBase* parameters)
{
  // The cast gives null for a null pointer as well as for another record type, so both are refused
  // before a member changes.
  const auto* record = dynamic_cast<const InfosCEPHV2*>(parameters);
  if (record == nullptr) {
    return false;
  }
  mode_ = record->GetMode();
  parameters_ = record->GetKernelParameters();
  level_ = record->GetLevel();
  return true;
}
