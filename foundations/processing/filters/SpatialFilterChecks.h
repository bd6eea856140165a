#pragma once

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/framework/AlgorithmSingleInput.h"

namespace velor::processing {

// The checks every same-shape spatial filter makes before it writes: an output, an input set and
// the expected input description fitting into the output.
inline bool OutputTakesInput(const AlgorithmSingleInput& filter, const VXBuffer2D* output)
{
  if (output == nullptr || filter.GetInput() == nullptr) {
    return false;
  }
  const VXBuffer2DInfo& d = filter.GetExpectedInput();
  const VXBuffer2D expected(d.GetWidth(), d.GetHeight(), d.GetChannels(), d.GetBits(), 0,
                            d.IsUnsigned());
  return expected.FitsInto(*output);
}

} // namespace velor::processing
