/*
 * Computes one point of a three-part curve in table units, then divides by ymax - 1 to return a
 * normalised value. The rounded position k picks the part, while the unrounded v shapes it.
 */
#include "foundations/processing/lut/Zep7PreProcessingLutFiller2.h"

#include <algorithm>
#include <cmath>

Zep7PreProcessingLutFiller2::Zep7PreProcessingLutFiller2(float xmax, float ymax, float gamma,
                                                         float low, float high, float h)
    : xmax_(xmax), ymax_(ymax), gamma_(gamma), low_(low), high_(high), h_(h)
{
}

float Zep7PreProcessingLutFiller2::Evaluate(const float* x)
{
  const float u = xmax_ - 1.0f;
  const float t = ymax_ - 1.0f;
  const float inv = 1.0f / t;
  const float v = u * *x;
  // The nearest table position.
  const float k = static_cast<float>(std::trunc(static_cast<double>(v) + 0.5));
  if (k <= low_) {
    return 0.0f;
  }
  const float z = t - h_;
  if (k <= high_) {
    const float q = (v - low_) / (high_ - low_);
    const double power = std::pow(static_cast<double>(q), static_cast<double>(gamma_));
    const float n = static_cast<float>(std::trunc(power * z + 0.5));
    return std::min(n, z) * inv;
  }
  if (k < xmax_) {
    const float halfPi = 1.5707963705062866f;
    // The angle runs from 0 at high_ to a quarter turn at the last position, where z + h_ reaches
    // the full height t.
    const float s = (v - high_) * halfPi / (u - high_);
    const float n = static_cast<float>(std::trunc(std::sin(static_cast<double>(s)) * h_ + z + 0.5));
    return std::min(n, t) * inv;
  }
  // Position 1 gives k = xmax - 1 for a whole xmax, so only positions beyond the span end here.
  return -1.0f;
}
