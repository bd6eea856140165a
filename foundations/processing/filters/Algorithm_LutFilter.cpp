/*
 * Maps an image through a predefined table picked by filter identifier. ComputeRange reports the
 * full range of the pixel type, and FillLut writes the predefined table, then applies the window
 * for the given channel. The table is computed for the current input, so an input must be set
 * before filling.
 */
#include "foundations/processing/filters/Algorithm_LutFilter.h"

#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/lut/VXPredefinedLut.h"

using namespace velor::processing;

namespace {

// The predefined table number of a filter identifier, 0 for none.
int32_t PredefinedTableOf(int32_t filterId)
{
  // Table numbers do not follow identifier order: 20046 gives 5 while 20048 gives 3, so each pair
  // is spelled out.
  switch (filterId) {
  case 20045: // "NEGATIVE"
    return 2;
  case 20046: // "BLUE1"
    return 5;
  case 20047: // "BLUE2"
    return 6;
  case 20048: // "COLOR1"
    return 3;
  case 20049: // "COLOR2"
    return 4;
  default:
    return 0;
  }
}

} // namespace

namespace velor::processing {

bool ComputeFullRange(const VXBuffer2D* input, int32_t& low, int32_t& high)
{
  if (input == nullptr) {
    return false;
  }
  low = 0;
  high = input->GetMaxValue(true);
  return true;
}

} // namespace velor::processing

Algorithm_LutFilter::Algorithm_LutFilter(BufferTools* tools, int32_t filterId)
    : AlgorithmLut(tools), filterId_(filterId)
{
}

Algorithm_LutFilter::~Algorithm_LutFilter() = default;

bool Algorithm_LutFilter::SetParameters(const InfosBase*)
{
  // The record is ignored, null included, since the identifier alone picks the table.
  return true;
}

bool Algorithm_LutFilter::ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t)
{
  return ComputeFullRange(input, low, high);
}

bool Algorithm_LutFilter::FillPredefined(VXLut* lut)
{
  if (input_ == nullptr || lut == nullptr) {
    return false;
  }
  const int32_t table = PredefinedTableOf(filterId_);
  VXPredefinedLut generator;
  // Table 0 marks an identifier without a predefined table and stops before the generator is set
  // up.
  if (table == 0 || !generator.SetType(&table)) {
    return false;
  }
  return generator.Compute(lut, input_);
}

bool Algorithm_LutFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  if (lut == nullptr || low < 0 || high < 0 || channel < 0) {
    return false;
  }
  // Filling comes before the window because it writes the whole table and would overwrite a window
  // already applied.
  if (!FillPredefined(lut)) {
    return false;
  }
  return lut->ApplyWindow(static_cast<uint32_t>(low), static_cast<uint32_t>(high),
                          static_cast<uint32_t>(channel));
}
