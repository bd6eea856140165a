/*
 * Fills lookup tables for brightness, contrast and gamma changes. The base class takes the value
 * from a parameter record and holds the shared fill routine; each derived filter passes that value
 * in its own position and zero in the other two.
 */
#include "foundations/processing/filters/Algorithm_BCGFilter.h"

#include "foundations/processing/filters/Algorithm_LutFilter.h"
#include "foundations/processing/filters/InfosBCG.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::processing;

Algorithm_BCGFilter::Algorithm_BCGFilter(BufferTools* tools) : AlgorithmLut(tools)
{
}

Algorithm_BCGFilter::~Algorithm_BCGFilter() = default;

bool Algorithm_BCGFilter::SupportsInPlace()
{
  return true;
}

bool Algorithm_BCGFilter::SetOutputRange(int32_t low, int32_t high, int32_t channel)
{
  return SetOutputRangeAndRefill(low, high, channel);
}

bool Algorithm_BCGFilter::SetParameters(const InfosBase* parameters)
{
  // The cast gives null for a null pointer as well as for another record type, so both are refused
  // and the old value stays.
  const auto* record = dynamic_cast<const InfosBCG*>(parameters);
  if (record == nullptr) {
    return false;
  }
  parameter_ = record->GetParameter();
  return true;
}

bool Algorithm_BCGFilter::ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t)
{
  return ComputeFullRange(input, low, high);
}

bool Algorithm_BCGFilter::FillCurveAndWindow(int8_t brightness, int8_t contrast, int8_t gamma,
                                             int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  // Negative values must be stopped before the unsigned casts, where -1 would become 4294967295.
  if (lut == nullptr || low < 0 || high < 0 || channel < 0) {
    return false;
  }
  const auto c = static_cast<uint32_t>(channel);
  // The curve is written first and the window then works on the same channel; if the curve fails,
  // the window is skipped.
  return lut->FillBrightnessContrastGamma(brightness, contrast, gamma, c) &&
         lut->ApplyWindow(static_cast<uint32_t>(low), static_cast<uint32_t>(high), c);
}

Algorithm_BrightnessFilter::Algorithm_BrightnessFilter(BufferTools* tools, int8_t parameter)
    : Algorithm_BCGFilter(tools)
{
  // Set in the body because a base class member cannot appear in this initialiser list. A later
  // SetParameters replaces it.
  parameter_ = parameter;
}

bool Algorithm_BrightnessFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  return FillCurveAndWindow(parameter_, 0, 0, low, high, lut, channel);
}

Algorithm_ContrastFilter::Algorithm_ContrastFilter(BufferTools* tools, int8_t parameter)
    : Algorithm_BCGFilter(tools)
{
  parameter_ = parameter;
}

bool Algorithm_ContrastFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  return FillCurveAndWindow(0, parameter_, 0, low, high, lut, channel);
}

Algorithm_GammaFilter::Algorithm_GammaFilter(BufferTools* tools, int8_t parameter)
    : Algorithm_BCGFilter(tools)
{
  parameter_ = parameter;
}

bool Algorithm_GammaFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  return FillCurveAndWindow(0, 0, parameter_, low, high, lut, channel);
}
