#pragma once

#include <string>

#include "foundations/core/Mutex.h"
#include "pluginhost/IDevice.h"
#include "pluginhost/PluginWrapper.h"

class PatientPlugin;
class StudyPlugin;

// The device of one loaded plug-in module: the module binding, the plug-in's patient and study
// objects while it is open, and its acquisition objects as the plug-in reports channels.
// Constructed with one reference (its creator's).
class DevicePlugin : public IDevice
{
public:
  explicit DevicePlugin(const std::string& modulePath);
  ~DevicePlugin() override;

  // Closes the plug-in first, then detaches.
  bool OnFinalRelease() override;

  bool GetModulePath(std::string& out) override;
  bool SetMessageHandler(velor::acquisition::AcquisitionMessageHandler handler) override;
  bool Open() override;
  bool Close() override;
  bool Configure() override;
  AcquisitionList& GetAcquisitions() override { return acquisitions_; }
  IPatient* GetPatient() override;
  IStudy* GetStudy() override;

  bool GetPointerCapability(int32_t cap, uint32_t* buffer, int32_t id) override;
  bool GetStringArrayCapability(int32_t cap, char** buffers, uint16_t count, uint16_t size,
                                int32_t id) override;
  bool GetUI4Capability(int32_t cap, uint32_t* buffer, int32_t id) override;
  bool GetStringCapability(int32_t cap, std::string& out, int32_t id) override;
  bool SetPointerCapability(int32_t cap, void* value, int32_t id) override;
  bool SetStringArrayCapability(int32_t cap, const char* const* pointers, uint16_t count,
                                int32_t id) override;
  bool SetStringCapability(int32_t cap, const std::string& text, int32_t id) override;
  bool SetUI4ArrayCapability(int32_t cap, uint32_t* values, uint16_t count, int32_t id) override;
  bool SetUI4Capability(int32_t cap, uint32_t* value, int32_t id) override;
  bool ResetObjectCapabilities(int32_t id) override;
  bool AcquireObject(int32_t id) override;
  bool ConfigureObject(int32_t id) override;
  bool HasGetCapability() const override { return wrapper_.GetCapability != nullptr; }
  bool HasSetCapability() const override { return wrapper_.SetCapability != nullptr; }
  int32_t CallGetCapability(int32_t id, int32_t cap, int32_t valueType, void* buffer,
                            int32_t elementSize, int32_t count) override;
  int32_t CallSetCapability(int32_t id, int32_t cap, int32_t valueType, void* value,
                            int32_t elementSize, int32_t count) override;

  // Binds the module and takes the plug-in's device id; on failure unbinds again.
  bool Bind();
  // Closes the plug-in when bound, frees the module and drops the acquisition objects.
  bool Unbind();
  // The plug-in's SetCapability export (null when not bound), for a call from another thread
  // that must not touch the reference counts (AcquisitionStop).
  velor::acquisition::SetCapabilityFunction SetCapabilityExport() const
  {
    return wrapper_.SetCapability;
  }
  void LockMutex() { mutex_.Enter(); }
  void UnlockMutex() { mutex_.Leave(); }

  // Drops every acquisition object (device event 1 first, each enabled one its event 1).
  void ClearAcquisitions();

private:
  bool CreatePatientAndStudy();
  void ReleaseDeviceObjects();
  void ReleasePatientAndStudy();
  // The id a typed operation sends: -1 stands for the device's own id.
  int32_t Target(int32_t id) const { return id == kNoObjectId ? GetObjectId() : id; }

  PatientPlugin* patient_ = nullptr;
  StudyPlugin* study_ = nullptr;
  AcquisitionList acquisitions_;
  VemraDental::Mutex mutex_;
  std::string modulePath_;
  PluginWrapper wrapper_;
};
