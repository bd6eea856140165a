// Any bytes as a plug-in's result file: every conversion either fails or fills its records,
// and nothing it allocated is left behind.
#include <cstdint>
#include <string>

#include "bridge/dicom/HostConversion.h"
#include "platform/win32/MemoryHandle.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

// Turns the fuzz bytes into a path and runs the general, icon and computed-radiography conversions
// on it one after another, each with an image record of its own, freeing after each success what
// the conversion handed over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string input = velor::testing::FuzzMemoryInput(data, size);
  const char* path = input.c_str();
  if (!input.empty()) {
    SImage image{};
    void* record = nullptr;
    velor::bridge::ResultKind kind = velor::bridge::ResultKind::None;
    if (velor::bridge::LoadDcmResult(path, &image, record, kind)) {
      // A video record holds pointers to three text blocks, so they are freed before the record
      // itself.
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
    // This record is the caller's, so only the pixels need freeing.
    SImage cr{};
    SIlmoAcquisition crRecord{};
    if (velor::bridge::LoadDcmCRImage(path, &cr, &crRecord))
      velor::bridge::ReleaseImagePixels(cr);
  }
  return 0;
}
