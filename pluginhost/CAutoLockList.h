#pragma once

#include "pluginhost/IDevice.h"

// Holds a device's lock for the length of a block (the lock is empty in DevicePlugin).
class CAutoLockList
{
public:
  explicit CAutoLockList(IDevice* device) : device_(device)
  {
    if (device_ != nullptr)
      device_->Lock();
  }
  virtual ~CAutoLockList()
  {
    if (device_ != nullptr)
      device_->Unlock();
  }
  CAutoLockList(const CAutoLockList&) = delete;
  CAutoLockList& operator=(const CAutoLockList&) = delete;

private:
  IDevice* device_;
};
