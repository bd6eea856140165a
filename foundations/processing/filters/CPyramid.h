#pragma once

#include <functional>

#include "foundations/processing/filters/CMRANode.h"

// A Laplacian pyramid level: Decompose leaves the detail band here and the low-pass image in a
// new child; Reconstruct adds the expanded child back and drops it.
class CPyramid : public CMRANode
{
public:
  CPyramid();
  CPyramid(CMRANode* parent, bool allocate);
  ~CPyramid() override;

  bool Decompose() override;
  bool Reconstruct() override;
  bool CopyFrom(const CMRANode& other) override;
  // Replaces the child with a new level of half size; true when its plane was allocated.
  virtual bool CreateChild();

private:
  // The child expanded back to this level's size, added to (sign +1) or taken from (-1) it.
  bool AddExpandedChild(float sign);
};

// The root of the enhancement pyramid; the levels under it are CPyramid objects.
class CPyramidEx : public CPyramid
{
public:
  CPyramidEx();
  ~CPyramidEx() override;
};

namespace velor::processing {

// The rows of a plane handed to a reduce one at a time: row r's samples as floats, valid until
// the next call.
using SourceRows = std::function<const float*(int32_t)>;

// The reduce of a width x height plane (both at least 2) given row by row into the top-left
// (width + 1) / 2 x (height + 1) / 2 of out: the same values as Decompose gives its child.
bool ReducePlane(const SourceRows& source, int32_t width, int32_t height, C2DArr<float>& out,
                 int32_t filterIndex);
// Row y of the child expanded to a width x height level, into out (width floats); column is
// scratch of (width + 1) / 2 floats. The same values as Decompose and Reconstruct add.
void ExpandedRow(const C2DArr<float>& child, int32_t width, int32_t height, int32_t y,
                 int32_t filterIndex, float* column, float* out);
// One reduce step over a row of n values (n at least 2): (n + 1) / 2 outputs, the row mirrored
// about its ends without repeating the end sample.
void ReduceRow(float* out, const float* in, int32_t n, int32_t filterIndex);
// One expand step to n outputs from (n + 1) / 2 inputs.
void ExpandRow(float* out, const float* in, int32_t n, int32_t filterIndex);

} // namespace velor::processing
