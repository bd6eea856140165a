#pragma once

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

// One reduce step over a row of n values (n at least 2): (n + 1) / 2 outputs, the row mirrored
// about its ends without repeating the end sample.
void ReduceRow(float* out, const float* in, int32_t n, int32_t filterIndex);
// One expand step to n outputs from (n + 1) / 2 inputs.
void ExpandRow(float* out, const float* in, int32_t n, int32_t filterIndex);

} // namespace velor::processing
