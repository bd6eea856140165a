/*
 * Blends two powers of a normalised position and fills a whole table channel with the result.
 * FillGammaCurve refuses null pointers, then keeps the filler on its stack while FillCurveAll
 * runs.
 */
#include "foundations/processing/lut/VXLutGammaFiller.h"

#include <cmath>

using namespace velor::processing;

VXLutGammaFiller::VXLutGammaFiller(float a, float b, float c)
    : a_(a), b_(b), c_(c), complement_(1.0f - c)
{
}

float VXLutGammaFiller::Evaluate(const float* x)
{
  const double position = *x;
  const float powerA = static_cast<float>(std::pow(position, static_cast<double>(a_)));
  const float powerB = static_cast<float>(std::pow(position, static_cast<double>(b_)));
  // The weights c and 1 - c add up to 1, so position 1 gives 1 for any c. With a = 1, b = 2, c =
  // 0.5, position 0.5 gives 0.25 + 0.125 = 0.375.
  const double second = static_cast<double>(powerB) * static_cast<double>(complement_);
  return static_cast<float>(static_cast<double>(powerA) * static_cast<double>(c_) + second);
}

namespace velor::processing {

bool FillGammaCurve(VXLut* target, const float* a, const float* b, const float* c,
                    const uint32_t* channel)
{
  if (target == nullptr || a == nullptr || b == nullptr || c == nullptr || channel == nullptr) {
    return false;
  }
  VXLutGammaFiller filler(*a, *b, *c);
  return target->FillCurveAll(filler, *channel);
}

} // namespace velor::processing
