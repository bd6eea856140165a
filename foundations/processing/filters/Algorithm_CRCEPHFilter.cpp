/*
 * Smooths the input into prefiltered_ and runs the second-version filter on that copy. With a
 * non-zero spread, Prepare has to come before SetInput, because Prepare makes the copy and
 * SetInput only puts it in the input's place. ReleaseResources drops the copy, so Prepare is then
 * needed again.
 */
#include "foundations/processing/filters/Algorithm_CRCEPHFilter.h"

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/InfosCRCEPH.h"

Algorithm_CRCEPHFilter::Algorithm_CRCEPHFilter(BufferTools* tools, int32_t type, int32_t spread,
                                               int32_t mode, int16_t level)
    : Algorithm_CEPHV2Filter(tools, type, mode, level), spread_(spread)
{
}

Algorithm_CRCEPHFilter::~Algorithm_CRCEPHFilter() = default;

bool Algorithm_CRCEPHFilter::Prepare(VXBuffer2D* input)
{
  if (input == nullptr) {
    return false;
  }
  if (spread_ == 0) {
    return Algorithm_CEPHV2Filter::Prepare(input);
  }
  if (!prefiltered_) {
    auto image = std::make_unique<VXImage>();
    if (!image->Allocate(input->GetWidth(), input->GetHeight(), input->GetChannels(),
                         input->GetBits(), 0)) {
      return false;
    }
    prefiltered_ = std::move(image);
  }
  Algorithm_Gaussian gaussian(tools_, spread_);
  if (!gaussian.Apply(input, prefiltered_.get())) {
    return false;
  }
  // The base is prepared on the copy because SetInput will hand it that same image.
  return Algorithm_CEPHV2Filter::Prepare(prefiltered_.get());
}

bool Algorithm_CRCEPHFilter::SetInput(VXBuffer2D* input)
{
  if (input == nullptr) {
    return false;
  }
  if (spread_ != 0) {
    if (!prefiltered_) {
      return false;
    }
    input = prefiltered_.get();
  }
  return Algorithm_CEPHV2Filter::SetInput(input);
}

bool Algorithm_CRCEPHFilter::MayWorkIn(const VXBuffer2D* input) const
{
  // The null test keeps a null input from matching a copy that was never allocated.
  return (prefiltered_ != nullptr && input == prefiltered_.get()) ||
         Algorithm_CEPHV2Filter::MayWorkIn(input);
}

void Algorithm_CRCEPHFilter::ReleaseResources()
{
  prefiltered_.reset();
  Algorithm_CEPHV2Filter::ReleaseResources();
}

bool Algorithm_CRCEPHFilter::SetParameters(const InfosBase* parameters)
{
  if (!Algorithm_CEPHV2Filter::SetParameters(parameters)) {
    return false;
  }
  const auto* record = dynamic_cast<const InfosCRCEPH*>(parameters);
  if (record == nullptr) {
    return false;
  }
  // Only Prepare smooths, so a new spread takes effect there; after a change from 0 to non-zero,
  // SetInput fails until Prepare has made the copy.
  spread_ = record->GetSpread();
  return true;
}
