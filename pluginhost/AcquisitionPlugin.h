#pragma once

#include "pluginhost/IAcquisition.h"

class IDevice;

// An acquisition object over one plug-in channel: the images the channel stored during the last
// acquisition, and whether the plug-in lists the channel.
class AcquisitionPlugin : public IAcquisition
{
public:
  AcquisitionPlugin() = default;
  ~AcquisitionPlugin() override;

  // Takes the object's lock around the count, which the base locks again.
  int32_t AddRef() override;

  bool Reset() override { return false; }
  // Blocks in the plug-in; afterwards drops the mouse messages queued for this thread meanwhile.
  bool Acquire() override;
  ImageList& GetImages() override { return images_; }
  bool ReleaseImages() override;
  bool AddImages(const ImageList& list) override;
  void ClearImages() override { images_.clear(); }
  bool GetValue10013(uint32_t* value) override;
  bool GetPointer10014(uint32_t* value) override;
  bool GetPointer10011(uint32_t* value) override;
  bool HasCapability10018() override;
  bool IsEnabled() override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }

  virtual void Idle() {}
  // A plug-in event of an object of this channel, translated into a listener event.
  virtual void OnPluginEvent(int32_t context, int32_t event);
  virtual bool GetValue10013Raw(uint32_t* value);

private:
  ImageList images_;
  bool enabled_ = false;
};

namespace velor::pluginhost {

// A new acquisition object for the channel, attached to the device and holding one reference;
// none when it cannot be attached.
IAcquisition* CreateAcquisitionObject(IDevice* device, int32_t channelId);

} // namespace velor::pluginhost
