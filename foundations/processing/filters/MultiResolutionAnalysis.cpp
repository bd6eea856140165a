#include "foundations/processing/filters/MultiResolutionAnalysis.h"

#include <algorithm>
#include <vector>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/CPyramid.h"

using namespace velor::imaging;
using namespace velor::processing;

using velor::processing::kPyramidLevels;
using velor::processing::PyramidLevelParameters;
using velor::processing::PyramidLevelRecord;

bool MultiResolutionAnalysis::Run(CMRANode* root, int32_t levelCount,
                                  const PyramidLevelRecord* table)
{
  if (table == nullptr || root == nullptr || root->GetData() == nullptr) {
    return false;
  }
  CMRANode* node = root;
  for (int32_t i = 0; i < levelCount && node != nullptr; ++i) {
    if (node->GetChild() == nullptr && !node->Decompose()) {
      return false;
    }
    node = node->GetChild();
  }
  std::vector<CMRANode*> withChild;
  for (CMRANode* n = root; n != nullptr && n->GetChild() != nullptr; n = n->GetChild()) {
    withChild.push_back(n);
  }
  // Only as many records as the table holds are read.
  const size_t records = static_cast<size_t>(std::max(levelCount, 0));
  for (size_t d = 0; d < withChild.size() && d < records; ++d) {
    const PyramidLevelRecord& r = table[d];
    PyramidLevelParameters p;
    p.t1 = r.lowerThreshold;
    p.t2 = std::max(r.threshold, p.t1);
    p.g1 = r.factor * r.gain;
    p.g2 = r.gain;
    p.g3 = std::min(r.gain, r.cap);
    ProcessLevel(withChild[d], p);
  }
  bool result = true;
  for (auto it = withChild.rbegin(); it != withChild.rend(); ++it) {
    result = (*it)->Reconstruct();
    if (!result) {
      return false;
    }
  }
  return result;
}

void EnhanceFilter::ProcessLevel(CMRANode* node, const PyramidLevelParameters& p)
{
  if (node == nullptr || node->GetData() == nullptr) {
    return;
  }
  const float b = (p.g1 - p.g2) * p.t1;
  const float c = (p.g2 - p.g3) * p.t2 + b;
  C2DArr<float>& data = *node->GetData();
  for (int32_t y = 0; y < data.Height(); ++y) {
    float* row = data.Row(y);
    for (int32_t x = 0; x < data.Width(); ++x) {
      const float v = row[x];
      const float a = v < 0.0f ? -v : v;
      float out = 0.0f;
      if (a < p.t1) {
        out = p.g1 * a;
      } else if (a < p.t2) {
        out = b + p.g2 * a;
      } else {
        out = c + p.g3 * a;
      }
      row[x] = v < 0.0f ? -out : out;
    }
  }
}

namespace velor::processing {

bool BuildLevelTable(int32_t preset, const float* gains, PyramidLevelRecord* table,
                     int32_t levelCount)
{
  static const float kPresets[5][kPyramidLevels] = {
      {0.8f, 5.0f, 4.0f, 3.0f, 2.0f, 1.3f},   // any other preset
      {2.8f, 3.2f, 3.0f, 2.75f, 2.5f, 2.2f},  // 1
      {0.0f, 1.5f, 2.1f, 1.8f, 1.5f, 1.3f},   // 2
      {0.0f, 2.4f, 2.7f, 2.3f, 1.675f, 1.4f}, // 3
      {0.0f, 3.3f, 3.3f, 2.8f, 1.85f, 1.5f},  // 4
  };
  if (table == nullptr || (preset == 6 && gains == nullptr)) {
    return false;
  }
  const float* row = preset == 6 ? gains : kPresets[preset >= 1 && preset <= 4 ? preset : 0];
  const int32_t count = std::clamp(levelCount, 0, kPyramidLevels);
  for (int32_t i = 0; i < count; ++i) {
    table[i].gain = row[i];
    table[i].threshold = i == 0 ? 10.0f : 25.0f;
    table[i].factor = 1.0f;
    table[i].lowerThreshold = 0.0f;
    table[i].cap = 1.0f;
  }
  return true;
}

} // namespace velor::processing

namespace {

bool EnhancePlane(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                  int32_t preset, const float* gains)
{
  CPyramidEx root;
  PyramidLevelRecord table[kPyramidLevels];
  EnhanceFilter filter;
  const bool result =
      root.LoadBuffer(tools, source, 0) && BuildLevelTable(preset, gains, table, kPyramidLevels) &&
      filter.Run(&root, kPyramidLevels, table) && root.StoreBuffer(tools, destination);
  root.Clear();
  return result;
}

} // namespace

namespace velor::processing {

bool EnhanceByPyramid(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                      int32_t preset, const float* gains)
{
  if (source == nullptr) {
    return false;
  }
  if (source->GetWidth() < 64 || source->GetHeight() < 64) {
    return CopyBuffer(tools, source, destination, false);
  }
  if (tools == nullptr || destination == nullptr || !source->FitsInto(*destination)) {
    return false;
  }
  if (source->GetChannels() == 1) {
    VXBuffer2D to;
    return destination->GetPlane(to, 0) && EnhancePlane(tools, source, &to, preset, gains);
  }
  if (source->GetChannels() != 3) {
    return false;
  }
  for (uint32_t p = 0; p < 3; ++p) {
    VXBuffer2D from;
    VXBuffer2D to;
    if (!source->GetPlane(from, p) || !destination->GetPlane(to, p) ||
        !EnhancePlane(tools, &from, &to, preset, gains)) {
      return false;
    }
  }
  return true;
}

} // namespace velor::processing
