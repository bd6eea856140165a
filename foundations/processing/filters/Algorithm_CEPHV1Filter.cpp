/*
 * Finds an image's value range with the first-version cephalometric kernel, working through the
 * work image. KernelType chooses the type for both the kernel and, through WindowType, the table,
 * so the two agree.
 */
#include "foundations/processing/filters/Algorithm_CEPHV1Filter.h"

#include "foundations/core/TraceLog.h"
#include "foundations/processing/filters/CephalometricV1.h"

using namespace velor::processing;

namespace {

constexpr int32_t kBone = 26;
constexpr int32_t kEdges = 27;

} // namespace

Algorithm_CEPHV1Filter::Algorithm_CEPHV1Filter(BufferTools* tools, int32_t type)
    : Algorithm_CEPHFilter(tools, type)
{
}

Algorithm_CEPHV1Filter::~Algorithm_CEPHV1Filter() = default;

int32_t Algorithm_CEPHV1Filter::KernelType() const
{
  // typeIndex_ itself stays 26 or 27, which is how ComputeRange notices the substitution and
  // traces it.
  if (typeIndex_ == kBone || typeIndex_ == kEdges) {
    return velor::processing::kCephV1Linear;
  }
  return typeIndex_;
}

bool Algorithm_CEPHV1Filter::ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high,
                                          int32_t channel)
{
  if (input == nullptr || channel < 0 || !EnsureWorkImage(input)) {
    return false;
  }
  const int32_t type = KernelType();
  if (type != typeIndex_) {
    VX_TRACE(TraceLog::WARNING)
    ("Cephalometric type %d has no first-version kernel; using %d", typeIndex_, type);
  }
  uint32_t lo = 0;
  uint32_t hi = 0;
  // The kernel fills local copies, so when it fails low, high and useWorkImage_ keep the values
  // they had.
  bool useWork = useWorkImage_;
  if (!CephV1Kernel(tools_, type, input, workImage_.get(), lo, hi, useWork,
                    static_cast<uint32_t>(channel), 1000)) {
    return false;
  }
  useWorkImage_ = useWork;
  low = static_cast<int32_t>(lo);
  high = static_cast<int32_t>(hi);
  return true;
}
