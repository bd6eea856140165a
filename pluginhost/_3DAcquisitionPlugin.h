#pragma once

#include "pluginhost/AcquisitionPlugin.h"

// The acquisition object of a three-dimensional channel: no image event, its own parameter
// block before acquiring, and no clearing of value 0x1000F.
class _3DAcquisitionPlugin : public AcquisitionPlugin
{
public:
  void NotifyListeners(int32_t event, intptr_t p1, const void* p2) override;
  bool Acquire() override;
  bool ClearValue1000F() override { return false; }
};
