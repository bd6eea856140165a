#include "foundations/vxcodec/VXCodecProgress.h"

#include <cstdint>

using namespace velor::vxcodec;

bool VXCodecProgress::OnProgress(int /*percent*/)
{
  return true;
}

VXCodecProgress::~VXCodecProgress() = default;

namespace velor::vxcodec {

bool ReportCodecProgress(VXCodecProgress* progress, int percent)
{
  if (progress == nullptr)
    return true;
  if (percent < 0)
    percent = 0;
  if (percent > 100)
    percent = 100;
  return progress->OnProgress(percent);
}

} // namespace velor::vxcodec

bool VXImageProgress::OnProgress(int percent)
{
  if (callback_ == nullptr || buffer_ == nullptr)
    return true;
  // The image height may change during a load (the decoder allocates the target), so it is
  // read at every call.
  const int rows = static_cast<int>(static_cast<int64_t>(percent) * buffer_->GetHeight() / 100);
  return callback_(buffer_, rows, user_);
}
