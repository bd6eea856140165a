#pragma once

#include <cstdint>
#include <string>

#include "pluginhost/IDMObject.h"
#include "pluginhost/IImage.h"

class IDevice;

// The host's interface to one acquisition channel of a plug-in; its owner is the device. Every
// accessor reaches the plug-in through the root device's typed capability operations with the
// channel's own id.
class IAcquisition : public IDMObject
{
public:
  using IListener = IDMObjectListener;

  virtual bool Reset() = 0;
  virtual bool Acquire() = 0;
  virtual bool Configure();
  virtual bool GetName(std::string& out);
  virtual ImageList& GetImages() = 0;
  virtual bool ReleaseImages() = 0;
  virtual bool AddImages(const ImageList& list) = 0;
  virtual void ClearImages() = 0;
  virtual bool GetValue10013(uint32_t* value);
  virtual bool GetPointer10014(uint32_t* value);
  virtual bool GetPointer10011(uint32_t* value);
  // The channel's device family code; 0 when the plug-in refuses.
  virtual uint32_t GetSensorType();
  virtual bool HasCapability10018();
  virtual int32_t QueryReserved(int32_t value);
  virtual bool SetSensorState(uint32_t* value);
  virtual bool GetSensorState(uint32_t* value);
  virtual bool SetValue1000A(uint32_t* value);
  virtual bool GetValue1000A(uint32_t* value);
  virtual bool SetSensorOption(uint32_t* value);
  virtual bool GetSensorOption(uint32_t* value);
  virtual bool SetValue10009(uint32_t* value);
  virtual bool GetValue10009(uint32_t* value);
  virtual bool SetText10008(const std::string& text);
  virtual bool GetText10008(std::string& out);
  virtual bool GetText10010(std::string& out);
  virtual bool SetPointer10016(void* value);
  virtual bool GetPointer10016(uint32_t* value);
  virtual bool SetText10017(const std::string& text);
  virtual bool GetText10017(std::string& out);
  virtual bool SetPointer10012(void* value);
  virtual bool GetPointer10012(uint32_t* value);
  virtual bool GetCorrectionFlags(uint32_t& out);
  virtual bool SetCorrectionFlags(uint32_t* value);
  virtual bool SetPointer1000D(void* value);
  virtual bool SetPointer1000E(void* value);
  virtual bool ClearValue1000F();
  virtual bool IsEnabled() = 0;
  // Set while the plug-in lists the channel.
  virtual void SetEnabled(bool enabled) = 0;

protected:
  IDevice* Device();
};
