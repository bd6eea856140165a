/*
 * Enhances panoramic images of types 15 to 23 in two steps, a range computation and then a table
 * fill. PanoKernel yields a window, a flag telling which image the table belongs to and, for the
 * measured types, three curve parameters; PanoLutStep turns these into one channel of a lookup
 * table. Types 19 and 20 also need the record from SetupPanoParameters filled before PanoKernel
 * runs. Nothing is kept between calls, so the caller must carry window and curve from one step to
 * the next.
 */
#include "foundations/processing/filters/PanoramicEnhancement.h"

#include <algorithm>
#include <memory>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXRect.h"
#include "foundations/processing/filters/MultiLevelEqualisation.h"
#include "foundations/processing/filters/VXComputedCRPANOLut.h"
#include "foundations/processing/filters/VXComputedPANOLut.h"
#include "foundations/processing/filters/VXComputedPANOV2Lut.h"
#include "foundations/processing/framework/AlgorithmLut.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/lut/VXLutGammaFiller.h"
#include "foundations/processing/zones/CutCornersZoneBuilder.h"

using namespace velor::processing;

using velor::processing::kPanoTableLength;
using velor::processing::PanoCurveParameters;
using velor::processing::PanoParameters;

namespace {

// The numbers must stay consecutive: IsPanoType tests only the two ends, and PanoKernel derives a
// generator type by subtracting kPanoV2Linear.
constexpr int32_t kPanoLinear = 15;
constexpr int32_t kPanoBest = 16;
constexpr int32_t kPanoHigh = 17;
constexpr int32_t kPanoV2Linear = 18;
constexpr int32_t kPanoV2Best = 19;
constexpr int32_t kPanoV2High = 20;
constexpr int32_t kCrPanoLinear = 21;
constexpr int32_t kCrPanoBest = 22;
constexpr int32_t kCrPanoHigh = 23;

constexpr std::array<int32_t, kPanoTableLength> kBandGain{10, 70, 59, 49, 39, 29, 19, 9};
constexpr std::array<int32_t, kPanoTableLength> kWindowScale{576, 576, 672,  768,
                                                             864, 960, 1056, 1152};

bool IsPanoType(int32_t type)
{
  return type >= kPanoLinear && type <= kCrPanoHigh;
}

// One generator measurement with the filter's fixed model settings.
bool Measure(VXComputedPANOLut* generator, BufferTools* tools, VXBuffer2D* input,
             VXBuffer2D* output, uint32_t channel, float lowFraction, float highFraction,
             PanoCurveParameters* curve)
{
  const uint32_t window = 5;
  const uint32_t scale = 100;
  const float minimumAreaShare = 0.04f;
  const float minimumSpreadShare = 0.07f;
  const float soloAreaShare = 0.15f;
  return generator->ComputeCurveParameters(tools, input, &curve->a, &curve->b, &curve->c, output,
                                           &channel, &lowFraction, &highFraction, &window, &scale,
                                           &minimumAreaShare, &minimumSpreadShare, &soloAreaShare);
}

// Takes the window from the cumulative histogram, with a thousandth of the pixel count as the
// limit at both ends: 2000 x 1000 pixels give 2000. Under 1000 pixels the division yields 0.
bool LinearWindow(BufferTools* tools, int32_t type, const VXBuffer2D* input, uint32_t* low,
                  uint32_t* high, uint32_t channel)
{
  VXHistogram histogram;
  if (!histogram.CreateForBuffer(*input)) {
    return false;
  }
  if (type == kPanoLinear) {
    if (!ComputeHistogram(tools, input, &histogram)) {
      return false;
    }
  } else {
    // Type 21 passes a region inset by 50, so a width of 1000 gives the arguments 50 and 900; a
    // width or height of 100 or less leaves no positive extent. The limit below still comes from
    // the full image size.
    VXRect roi;
    roi.Set(50, 50, input->GetWidth() - 100, input->GetHeight() - 100);
    const CornerLegs none;
    if (!HistogramWithCutCorners(tools, input, none, none, none, none, roi, &histogram)) {
      return false;
    }
  }
  const auto limit =
      static_cast<uint32_t>(static_cast<int64_t>(input->GetWidth()) * input->GetHeight() / 1000);
  return HistogramCumulativeRange(tools, &histogram, limit, limit, low, high, channel);
}

} // namespace

namespace velor::processing {

bool SetupPanoParameters(int32_t type, PanoParameters* parameters)
{
  if (parameters == nullptr) {
    return false;
  }
  *parameters = PanoParameters{};
  // Type 18 succeeds with a zeroed record because PanoKernel never reads the settings for it.
  if (type == kPanoV2Linear) {
    return true;
  }
  // False here also covers valid types that have no settings, such as 16 or 22; the record has
  // been zeroed by then.
  if (type != kPanoV2Best && type != kPanoV2High) {
    return false;
  }
  parameters->levelCount = type == kPanoV2Best ? 7 : 5;
  parameters->factor = 2;
  parameters->narrowTaps = 1;
  parameters->wideTaps = 3;
  parameters->narrowSpread = 100;
  parameters->wideSpread = 200;
  parameters->border = 0;
  parameters->bandGain = kBandGain;
  parameters->windowScale = kWindowScale;
  return true;
}

// Must agree with the useWork value PanoKernel sets: 0 for the two linear types, 1 for the other
// seven.
bool PanoTypeWritesWork(int32_t type)
{
  return IsPanoType(type) && type != kPanoLinear && type != kCrPanoLinear;
}

bool PanoKernel(BufferTools* tools, int32_t type, VXBuffer2D* input, VXBuffer2D* work,
                uint32_t* low, uint32_t* high, uint8_t* useWork, uint32_t channel,
                const PanoParameters* parameters, PanoCurveParameters* curve)
{
  // `parameters` is not tested here since only types 19 and 20 need it; `work` is required even
  // for the linear types, which leave it untouched.
  if (tools == nullptr || work == nullptr || input == nullptr || low == nullptr ||
      high == nullptr || useWork == nullptr || curve == nullptr || !IsPanoType(type)) {
    return false;
  }
  if (type == kPanoLinear || type == kCrPanoLinear) {
    if (!LinearWindow(tools, type, input, low, high, channel)) {
      return false;
    }
    *useWork = 0;
    return true;
  }
  // One generator per image: the first version for 16 and 17, the second for 18-20 (types 23-25)
  // and the plate-scanner one for 22 and 23.
  std::unique_ptr<VXComputedPANOLut> generator;
  // Non-owning view of the object `generator` owns, kept because SetNoMargin is called through the
  // derived type.
  VXComputedPANOV2Lut* secondVersion = nullptr;
  if (type == kPanoBest || type == kPanoHigh) {
    generator = std::make_unique<VXComputedPANOLut>(20);
  } else if (type == kCrPanoBest || type == kCrPanoHigh) {
    generator = std::make_unique<VXComputedCRPANOLut>(26);
  } else {
    // Maps 18, 19, 20 to 23, 24, 25; type 19 gives 23 + 19 - 18 = 24.
    auto created = std::make_unique<VXComputedPANOV2Lut>(23 + type - kPanoV2Linear);
    secondVersion = created.get();
    generator = std::move(created);
  }
  const bool wholeRange = secondVersion != nullptr;
  // Measuring into a copy leaves the caller's curve unchanged on failure, although the work image
  // may already have been overwritten.
  PanoCurveParameters measured = *curve;
  if (!Measure(generator.get(), tools, input, work, channel, wholeRange ? 0.0f : 0.01f,
               wholeRange ? 1.0f : 0.99f, &measured)) {
    return false;
  }
  if (type == kPanoV2Best || type == kPanoV2High) {
    // The equalisation reads its source whole before it writes a sample, so it works in place,
    // and the second measurement then finds its input already in the work image.
    if (parameters == nullptr ||
        !EqualisePanoStep(tools, work, work, parameters->levelCount, parameters->factor,
                          parameters->narrowTaps, parameters->wideTaps,
                          static_cast<uint32_t>(parameters->narrowSpread),
                          static_cast<uint32_t>(parameters->wideSpread), parameters->border,
                          parameters->bandGain.data(), parameters->windowScale.data(), channel)) {
      return false;
    }
    // Set only now, so the first measurement runs without it and the second with it. Both share
    // `measured`, and the caller receives its state after the second.
    const uint8_t noMargin = 1;
    secondVersion->SetNoMargin(&noMargin);
    if (!Measure(generator.get(), tools, work, work, channel, 0.01f, 0.99f, &measured)) {
      return false;
    }
  }
  *curve = measured;
  *low = 0;
  *high = static_cast<uint32_t>(input->GetMaxValue(true));
  *useWork = 1;
  return true;
}

bool PanoLutStep(BufferTools* /*tools*/, int32_t type, uint32_t low, uint32_t high, VXLut* table,
                 uint32_t channel, const PanoCurveParameters* curve)
{
  if (table == nullptr) {
    return false;
  }
  VXLut scratch;
  if (!scratch.CreateLike(*table, false) || !IsPanoType(type)) {
    return false;
  }
  // Needs no curve, so a null one is accepted. The chain runs left to right: the window must be in
  // the table before the gamma is composed onto it.
  if (type == kPanoLinear || type == kCrPanoLinear) {
    VXLut gamma;
    return FillLinearWindow(table, static_cast<int32_t>(low), static_cast<int32_t>(high),
                            static_cast<int32_t>(channel)) &&
           gamma.CreateLike(*table, false) && gamma.FillBrightnessContrastGamma(0, 0, 48, 0) &&
           table->Compose(table, &gamma);
  }
  if (curve == nullptr) {
    return false;
  }
  // Local copies, because the HIGH types replace two of the values while the caller's record is
  // const.
  float a = curve->a;
  const float b = curve->b;
  float c = curve->c;
  // With a and c at 0, c x^a + (1 - c) x^b reduces to x^b: for b = 2, x = 0.5 maps to 0.25. Type
  // 20 is not included and keeps all three measured values.
  if (type == kPanoHigh || type == kCrPanoHigh) {
    a = 0.0f;
    c = 0.0f;
  }
  // The curve has to fill the channel first, as the window is applied to what the table already
  // holds.
  return FillGammaCurve(table, &a, &b, &c, &channel) && table->ApplyWindow(low, high, channel);
}

} // namespace velor::processing
