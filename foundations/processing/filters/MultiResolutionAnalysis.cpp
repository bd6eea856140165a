#include "foundations/processing/filters/MultiResolutionAnalysis.h"

#include <algorithm>
#include <vector>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/CPyramid.h"
#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/framework/ScratchBuffer.h"

using namespace velor::imaging;
using namespace velor::processing;

using velor::processing::kPyramidLevels;
using velor::processing::PyramidLevelParameters;
using velor::processing::PyramidLevelRecord;

namespace {

PyramidLevelParameters ParametersOf(const PyramidLevelRecord& r)
{
  PyramidLevelParameters p;
  p.t1 = r.lowerThreshold;
  p.t2 = std::max(r.threshold, p.t1);
  p.g1 = r.factor * r.gain;
  p.g2 = r.gain;
  p.g3 = std::min(r.gain, r.cap);
  return p;
}

// The level curve over n coefficients in place.
void ApplyLevelCurve(float* row, int32_t n, const PyramidLevelParameters& p)
{
  const float b = (p.g1 - p.g2) * p.t1;
  const float c = (p.g2 - p.g3) * p.t2 + b;
  for (int32_t x = 0; x < n; ++x) {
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

} // namespace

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
    ProcessLevel(withChild[d], ParametersOf(table[d]));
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
  C2DArr<float>& data = *node->GetData();
  for (int32_t y = 0; y < data.Height(); ++y) {
    ApplyLevelCurve(data.Row(y), data.Width(), p);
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

// A one-row float buffer over row.
void WrapRow(VXBuffer2D& wrapper, float* row, int32_t width)
{
  wrapper = VXBuffer2DInfo(width, 1, 1, 32, true);
  wrapper.SetStride(static_cast<int32_t>(static_cast<size_t>(width) * sizeof(float)));
  wrapper.SetPlane(row, 0);
}

// The pyramid of one plane without its finest level as a plane: the level below it is reduced
// from the source's rows as they are converted, and the finest level is made row by row at the
// end, its detail (the source row less the expanded low-pass level) through the level curve and
// the expanded rebuilt level below added, straight into the destination. Every coefficient is
// the same expression of the same values as in the whole-plane pyramid; a finest level whose
// curve takes every coefficient to zero adds nothing, and the low-pass copy its details need is
// then not made.
bool EnhancePlane(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                  int32_t preset, const float* gains)
{
  PyramidLevelRecord table[kPyramidLevels];
  if (tools == nullptr || source == nullptr || destination == nullptr || !source->IsValid() ||
      source->GetChannels() != 1 || !BuildLevelTable(preset, gains, table, kPyramidLevels)) {
    return false;
  }
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  if (w < 2 || h < 2) {
    return false;
  }
  const int32_t hw = (w + 1) / 2;
  const size_t width = static_cast<size_t>(w);
  // Rows: a converted source row, the expanded low-pass and rebuilt rows, the column pass.
  ScratchBuffer rowBlock;
  if (!rowBlock.Reserve((3 * width + static_cast<size_t>(hw)) * sizeof(float))) {
    return false;
  }
  float* sourceRow = rowBlock.As<float>();
  float* lowRow = sourceRow + width;
  float* upRow = lowRow + width;
  float* column = upRow + width;
  VXBuffer2D floatRow;
  WrapRow(floatRow, sourceRow, w);
  bool converted = true;
  const auto convertRow = [&](int32_t r) -> const float* {
    VXBuffer2D from;
    converted = converted && source->GetSubBuffer(from, 0, r, w, 1) &&
                ConvertIntegerToFloat(tools, &from, &floatRow);
    return sourceRow;
  };
  CPyramid below;
  below.SetFilterIndex(0);
  if (!below.AllocateData(hw, (h + 1) / 2) || !ReducePlane(convertRow, w, h, *below.GetData(), 0) ||
      !converted) {
    return false;
  }
  const PyramidLevelParameters finest = ParametersOf(table[0]);
  const bool finestVanishes = finest.g1 == 0.0f && finest.g2 == 0.0f && finest.g3 == 0.0f;
  CPyramid lowPass;
  if (!finestVanishes && !lowPass.LoadFromArray(*below.GetData())) {
    return false;
  }
  EnhanceFilter filter;
  if (!filter.Run(&below, kPyramidLevels - 1, table + 1)) {
    return false;
  }
  VXBuffer2D resultRow;
  WrapRow(resultRow, finestVanishes ? upRow : sourceRow, w);
  for (int32_t y = 0; y < h; ++y) {
    ExpandedRow(*below.GetData(), w, h, y, 0, column, upRow);
    if (!finestVanishes) {
      ExpandedRow(*lowPass.GetData(), w, h, y, 0, column, lowRow);
      convertRow(y);
      for (int32_t x = 0; x < w; ++x) {
        sourceRow[x] = sourceRow[x] - lowRow[x];
      }
      ApplyLevelCurve(sourceRow, w, finest);
      for (int32_t x = 0; x < w; ++x) {
        sourceRow[x] = sourceRow[x] + upRow[x];
      }
    }
    VXBuffer2D to;
    if (!converted || !destination->GetSubBuffer(to, 0, y, destination->GetWidth(), 1) ||
        !ConvertFloatToInteger(tools, &resultRow, &to, true)) {
      return false;
    }
  }
  return true;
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
