#include "bridge/module/VemraDentAdaptation.h"

#include "bridge/dicom/HostConversion.h"
#include "platform/win32/MemoryHandle.h"

namespace {

void* AllocateLocked(size_t size)
{
  void* handle = win32::AllocateMemory(win32::kMemoryMoveable | win32::kMemoryZeroInit, size);
  return handle == nullptr ? nullptr : win32::LockMemory(handle);
}

void FreeLocked(void* block)
{
  if (block != nullptr) {
    win32::UnlockMemory(block);
    win32::FreeMemory(block);
  }
}

} // namespace

bool VemraDentAdaptation::HandOverResult(uint32_t sensorType, const std::string& filePath)
{
  if (sensorType != kSensorType)
    return false;
  auto* record = static_cast<SIlmoAcquisition*>(AllocateLocked(sizeof(SIlmoAcquisition)));
  auto* image = static_cast<SImage*>(AllocateLocked(sizeof(SImage)));
  if (record != nullptr && image != nullptr &&
      velor::bridge::LoadDcmCRImage(filePath, image, record)) {
    // The host owns both blocks and the pixel buffer from here on.
    NotifyHost(HostAcquisitionMessage, reinterpret_cast<uintptr_t>(record),
               reinterpret_cast<intptr_t>(image));
    return true;
  }
  if (image != nullptr)
    velor::bridge::ReleaseImagePixels(*image);
  FreeLocked(image);
  FreeLocked(record);
  NotifyHost(HostAcquisitionError, 0, kErrorNotConverted);
  return false;
}
