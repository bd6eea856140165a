#include "platform/dcmacc/SteppedRead.h"

#include "platform/dcmacc/MemoryInputStream.h"

namespace velor::dcmacc {

OFCondition ReadFileInSteps(DcmFileFormat& file, const std::vector<uint8_t>& bytes,
                            const std::vector<int64_t>& ends, uint64_t* delivered)
{
  const auto size = static_cast<offile_off_t>(bytes.size());
  MemoryInputStream stream(bytes.data(), size);
  file.transferInit();
  OFCondition status = EC_Normal;
  for (size_t step = 0;; ++step) {
    const offile_off_t fence = step < ends.size() ? static_cast<offile_off_t>(ends[step]) : size;
    stream.SetFence(fence);
    status = file.read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    // A pause short of the end goes on at the next fence; one at the end is the file's end.
    if (status != EC_StreamNotifyClient || fence >= size)
      break;
  }
  file.transferEnd();
  if (delivered != nullptr)
    *delivered = stream.Delivered();
  return status;
}

} // namespace velor::dcmacc
