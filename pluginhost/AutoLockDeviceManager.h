#pragma once

// The scoped lock of the device list. It locks nothing: the list is only used on the host's
// calling thread.
class AutoLockDeviceManager
{
public:
  AutoLockDeviceManager() = default;
  virtual ~AutoLockDeviceManager() = default;
  AutoLockDeviceManager(const AutoLockDeviceManager&) = delete;
  AutoLockDeviceManager& operator=(const AutoLockDeviceManager&) = delete;
};
