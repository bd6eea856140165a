// Any bytes as a plug-in's result file: every conversion either fails or fills its records,
// and nothing it allocated is left behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "bridge/dicom/HostConversion.h"
#include "platform/win32/MemoryHandle.h"
#include "testing/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  char path[] = "/tmp/bridge_fuzz_XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0)
    return 0;
  const bool written = write(descriptor, data, size) == static_cast<ssize_t>(size);
  close(descriptor);
  if (written) {
    SImage image{};
    void* record = nullptr;
    velor::bridge::ResultKind kind = velor::bridge::ResultKind::None;
    if (velor::bridge::LoadDcmResult(path, &image, record, kind)) {
      if (kind == velor::bridge::ResultKind::Video) {
        auto* video = static_cast<SVideoAcquisition*>(record);
        for (char* block : {video->strModelName, video->strAnatomicCodes, video->strComments})
          win32::FreeMemory(block);
      }
      win32::FreeMemory(record);
      velor::bridge::ReleaseImagePixels(image);
    }
    SImage icon{};
    if (velor::bridge::LoadDcmIconImage(path, &icon))
      velor::bridge::ReleaseImagePixels(icon);
    SImage cr{};
    SIlmoAcquisition crRecord{};
    if (velor::bridge::LoadDcmCRImage(path, &cr, &crRecord))
      velor::bridge::ReleaseImagePixels(cr);
  }
  unlink(path);
  return 0;
}
