#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class BufferTools;
class VXHistogram;

// The peak model behind the computed panoramic tone curves: from a 256-bin, gap-filled,
// median-filtered histogram it finds the significant peaks, turns them into two control points
// and solves for a, b, c of the curve c x^a + (1 - c) x^b.

struct PeakRecord
{
  float first = 0.0f;
  float last = 0.0f;
  float middle = 0.0f;
  float mean = 0.0f;
  float peak = 0.0f;
  float area = 0.0f;
  float areaShare = 0.0f;
  // Variance, then its share of all peaks' variances.
  float spreadShare = 0.0f;
  // Standard deviation, then its share of all peaks' deviations.
  float deviationShare = 0.0f;
};

struct CurvePoint
{
  float bin = 0.0f;
  float share = 0.0f;
  float output = 0.0f;
};

// (bin, sign) pairs in insertion order.
using SignList = std::vector<std::pair<int32_t, int32_t>>;

namespace velor::processing {

bool HistogramSlopes(const VXHistogram* smoothed, std::vector<double>* slopes, int32_t step,
                     uint32_t scale, uint32_t channel);
bool HistogramSignChanges(const std::vector<double>* slopes, SignList* signs);
bool HistogramExtrema(const SignList* signs, SignList* extrema);
bool HistogramPeakMoments(const VXHistogram* smoothed, const SignList* extrema,
                          std::vector<PeakRecord>* peaks, uint32_t scale, uint32_t channel);
bool SelectPeaks(const std::vector<PeakRecord>* peaks, float minimumAreaShare,
                 float minimumSpreadShare, float soloAreaShare, std::vector<PeakRecord>* selected);
bool CurveControlPoints(BufferTools* tools, const VXHistogram* smoothed,
                        const std::vector<PeakRecord>* selected, float startOutput,
                        std::vector<CurvePoint>* points, uint32_t scale, uint32_t channel);
// Fills (a, b, c).
bool DeriveCurveParameters(const std::vector<CurvePoint>* points, uint32_t sampleCount,
                           std::vector<double>* parameters);
double SolveSecondExponent(const std::vector<CurvePoint>* points, double c,
                           const std::vector<double>* samples, double* b, double a, double b0,
                           double tolerance, double excess, double step);
double SolveFirstWeight(const std::vector<CurvePoint>* points, const std::vector<double>* samples,
                        double c0, double* c, double a, double tolerance, double excess,
                        double step);

// Rounds of the smoothing loop before the model gives up on a histogram that keeps too many
// extrema.
inline constexpr uint32_t kPanoSmoothingRoundLimit = 64;

// The smoothing loop and the model on H (modified in place by the median rounds): a, b, c
// written only on success. The loop fails when the median rounds stop changing H, or after
// kPanoSmoothingRoundLimit rounds, with the extrema still above a fifth of the bins. `rounds`
// (optional) receives the median rounds run.
bool PanoCurveFromHistogram(BufferTools* tools, VXHistogram* histogram, uint32_t window,
                            uint32_t scale, float minimumAreaShare, float minimumSpreadShare,
                            float soloAreaShare, uint32_t channel, float* a, float* b, float* c,
                            uint32_t* rounds = nullptr);

} // namespace velor::processing
