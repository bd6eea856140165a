#pragma once

#include <cstdint>

class BufferTools;
class CMRANode;
class VXBuffer2D;

namespace velor::processing {

// One record of the level table, finest level first.
struct PyramidLevelRecord
{
  float gain = 0.0f;
  float threshold = 0.0f;
  float factor = 0.0f;
  float lowerThreshold = 0.0f;
  float cap = 0.0f;
};

constexpr int32_t kPyramidLevels = 6;

// The gain curve of one level, derived from its record.
struct PyramidLevelParameters
{
  float t1 = 0.0f;
  float t2 = 0.0f;
  float g1 = 0.0f;
  float g2 = 0.0f;
  float g3 = 0.0f;
};

} // namespace velor::processing

// Decomposes a pyramid, hands every detail level to ProcessLevel and rebuilds it.
class MultiResolutionAnalysis
{
public:
  virtual void ProcessLevel(CMRANode* node, const velor::processing::PyramidLevelParameters& p) = 0;
  bool Run(CMRANode* root, int32_t levelCount, const velor::processing::PyramidLevelRecord* table);

protected:
  ~MultiResolutionAnalysis() = default;
};

// Passes every detail coefficient through a piecewise-linear gain curve: gain g1 below t1, g2 up
// to t2, g3 above, continuous, odd in the coefficient.
class EnhanceFilter : public MultiResolutionAnalysis
{
public:
  void ProcessLevel(CMRANode* node, const velor::processing::PyramidLevelParameters& p) override;
};

namespace velor::processing {

// The level table of a preset; preset 6 takes the six gains (false without them).
bool BuildLevelTable(int32_t preset, const float* gains,
                     velor::processing::PyramidLevelRecord* table, int32_t levelCount);

// The pyramid enhancement of a one- or three-channel image; images under 64 pixels in either
// direction are copied.
bool EnhanceByPyramid(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                      int32_t preset, const float* gains);

} // namespace velor::processing
