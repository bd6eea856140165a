#pragma once

#include <cstdint>
#include <memory>

#include "foundations/processing/filters/Algorithm_CEPHV2Filter.h"

class VXImage;

// "CRCEPHLINEAR" .. "CRCEPHEDGES": the second-version kernel on a Gaussian-smoothed copy of a
// plate-scanner image; spread 0 works on the input itself.
class Algorithm_CRCEPHFilter : public Algorithm_CEPHV2Filter
{
public:
  Algorithm_CRCEPHFilter(BufferTools* tools, int32_t type, int32_t spread, int32_t mode,
                         int16_t level);
  ~Algorithm_CRCEPHFilter() override;

  bool Prepare(VXBuffer2D* input) override;
  bool SetInput(VXBuffer2D* input) override;
  void ReleaseResources() override;
  bool SetParameters(const InfosBase* parameters) override;

  int32_t GetSpread() const { return spread_; }
  VXImage* GetPrefiltered() const { return prefiltered_.get(); }

protected:
  // The smoothed copy is the filter's own: it may always be worked in.
  bool MayWorkIn(const VXBuffer2D* input) const override;

private:
  int32_t spread_ = 0;
  std::unique_ptr<VXImage> prefiltered_;
};
