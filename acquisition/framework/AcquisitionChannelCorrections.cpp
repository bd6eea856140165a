// The image correction sequence of a channel: a fixed order of detector corrections, each either
// applied or, when its flag is clear, written out as parameters beside the image.
#include "acquisition/framework/AcquisitionChannel.h"

#include "foundations/core/TraceLog.h"
#include "foundations/imaging/VXBuffer2D.h"

namespace velor::acquisition {
namespace {

// One row of the correction table. The flag serves twice: as the bit tested in the channel's
// correction flags and as the number that tells the hooks which correction is meant.
struct CorrectionStep
{
  uint32_t flag;
  // Always applied, whatever the flag.
  bool always;
  // May be null only where always is true, because the branch for a skipped step appends it to a
  // string. The same goes for parameterFailure, which is traced in that branch.
  const char* suffix;
  const char* announcement;
  const char* failure;
  const char* parameterFailure;
};

// In execution order.
constexpr CorrectionStep kCorrectionSteps[] = {
    {8, false, "_fc.tif", "Apply frame correction\n", "Frame correction failed!\n",
     "OutputFrameCorrectionParams failed!\n"},
    {2, true, nullptr, "Apply aboutage correction", "Apply aboutage failed!", nullptr},
    {4, true, nullptr, "Apply CropSensor correction", "Apply CropSensor failed!", nullptr},
    {32, false, "_gc.tif", "Apply gain correction", "ApplyGain failed!",
     "OutputGainCorrectionParams failed!"},
    {64, false, "_bpc.tif", "Apply BadPixels ( mask ) correction",
     "ApplyBadPixels ( mask ) failed!", "OutputBadPixelsCorrectionParams failed!"},
    {128, false, "_irc.tif", "Apply impact remover correction", "ApplyImpactRemover failed!",
     "OutputImpactRemoverCorrectionParams failed!"},
    {256, false, "_gc.tif", "Apply geometry correction", "ApplyGeometryCorrections failed!",
     "OutputGeometryCorrectionParams failed!"},
    {512, false, "_crp.tif", "Apply Crop collimator correction",
     "ApplyCropCollimatorCorrection failed!", "OutputCropCorrectionParams failed!"},
    {1024, false, "_cqc.tif", "Apply Ceph Gain Quadrant Correction",
     "ApplyCephGainQuadrantCorrection failed!", "ApplyCephGainQuadrantCorrectionParams failed!"},
};

} // namespace

// Returns true whatever the steps report: a failed step is traced and the next one goes on with
// the image as it was left.
bool AcquisitionChannel::ApplyCorrections(BufferTools* tools, VXBuffer2D& image,
                                          ImageWord imageSource, const std::string& fileName)
{
  VX_TRACE(TraceLog::USER)
  ("channel %d -> Image correction sequence: 0x%X", static_cast<int>(SubIndexOf(GetChannelId())),
   GetCorrectionFlags());
  // With "img7.tif" the base is "img7", so a skipped frame correction is written to "img7_fc.tif".
  // A name without a dot is used whole.
  const size_t dot = fileName.rfind('.');
  const std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  // Read before the first step and put back after the last, so the caller finds the same bit count
  // whatever the hooks set in between.
  const uint32_t savedBits = image.GetBits();
  for (const CorrectionStep& step : kCorrectionSteps) {
    // Flags of 0x28 (8 + 32) apply frame and gain correction plus the two unconditional steps; the
    // other five only have their parameters written.
    if (step.always || (GetCorrectionFlags() & step.flag) != 0) {
      VX_TRACE(TraceLog::INFORMATION)("%s", step.announcement);
      if (!CorrectionStepHook(tools, image, imageSource, step.flag)) {
        VX_TRACE(TraceLog::ERROR)("%s", step.failure);
      }
    } else if (!CorrectionStepDoneHook(base + step.suffix, tools, image, imageSource, step.flag)) {
      VX_TRACE(TraceLog::ERROR)("%s", step.parameterFailure);
    }
  }
  image.SetBits(savedBits);
  return true;
}

} // namespace velor::acquisition
