#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "acquisition/interface/PluginInterface.h"
#include "pluginhost/IDMObject.h"

class IAcquisition;
class IPatient;
class IStudy;

// One part of a plug-in with its version and date (capability 0x10003).
struct SubModuleVersion
{
  std::string name;
  std::string version;
  std::string date;
};

using AcquisitionList = std::list<IAcquisition*>;
using SubModuleVersionList = std::list<SubModuleVersion>;

// The host's interface to one plug-in device. Its object id is the one the plug-in's
// GetDeviceId gave; it has no owner. The typed capability operations are the only way any
// object of the device reaches the plug-in's GetCapability and SetCapability: an object id of
// -1 stands for the device's own id.
class IDevice : public IDMObject
{
public:
  using IListener = IDMObjectListener;

  virtual bool ResetCapabilities();
  virtual bool GetModulePath(std::string& out) = 0;
  virtual bool GetPluginName(std::string& out);
  virtual bool SetMessageHandler(velor::acquisition::AcquisitionMessageHandler handler) = 0;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  virtual bool Configure() = 0;
  virtual AcquisitionList& GetAcquisitions() = 0;
  virtual IPatient* GetPatient() = 0;
  virtual IStudy* GetStudy() = 0;
  virtual bool GetSubModuleVersions(SubModuleVersionList& list);
  virtual bool GetName(std::string& out);

  virtual bool SetDepartmentName(const std::string& text);
  virtual bool GetDepartmentName(std::string& out);
  virtual bool SetStationName(const std::string& text);
  virtual bool GetStationName(std::string& out);
  virtual bool SetInstitutionAddress(const std::string& text);
  virtual bool GetInstitutionAddress(std::string& out);
  virtual bool SetInstitutionName(const std::string& text);
  virtual bool GetInstitutionName(std::string& out);
  virtual bool SetImageFolder(const std::string& text);
  virtual bool GetImageFolder(std::string& out);
  virtual bool SetTraceLevel(uint32_t* value);
  virtual bool GetTraceLevel(uint32_t* value);
  virtual bool GetDeviceInfoText(std::string& out);
  virtual bool SetConfigurationText(const std::string& text);
  virtual bool GetValue1000F(uint32_t* value);
  virtual bool SetValue1000F(uint32_t* value);
  virtual bool SetText1000D(const std::string& text);
  virtual bool SetCharacterSetName(const std::string& text);
  // The window goes with object id 2, whatever the device's own id: the plug-in takes any id of
  // the device kind for its device.
  virtual bool SetHostWindow(void* window);

  // Typed capability calls (true when the plug-in accepted the call).
  virtual bool GetPointerCapability(int32_t cap, uint32_t* buffer, int32_t id) = 0;
  virtual bool GetStringArrayCapability(int32_t cap, char** buffers, uint16_t count, uint16_t size,
                                        int32_t id) = 0;
  virtual bool GetUI4Capability(int32_t cap, uint32_t* buffer, int32_t id) = 0;
  virtual bool GetStringCapability(int32_t cap, std::string& out, int32_t id) = 0;
  virtual bool SetPointerCapability(int32_t cap, void* value, int32_t id) = 0;
  virtual bool SetStringArrayCapability(int32_t cap, const char* const* pointers, uint16_t count,
                                        int32_t id) = 0;
  virtual bool SetStringCapability(int32_t cap, const std::string& text, int32_t id) = 0;
  virtual bool SetUI4ArrayCapability(int32_t cap, uint32_t* values, uint16_t count, int32_t id) = 0;
  virtual bool SetUI4Capability(int32_t cap, uint32_t* value, int32_t id) = 0;
  virtual bool ResetObjectCapabilities(int32_t id) = 0;
  virtual bool AcquireObject(int32_t id) = 0;
  virtual bool ConfigureObject(int32_t id) = 0;
  // Whether the plug-in binds GetCapability / SetCapability at all.
  virtual bool HasGetCapability() const = 0;
  virtual bool HasSetCapability() const = 0;
  // The raw exports for the two exchanges that do not go through the typed operations; 0 when
  // the export is not bound.
  virtual int32_t CallGetCapability(int32_t id, int32_t cap, int32_t valueType, void* buffer,
                                    int32_t elementSize, int32_t count) = 0;
  virtual int32_t CallSetCapability(int32_t id, int32_t cap, int32_t valueType, void* value,
                                    int32_t elementSize, int32_t count) = 0;
};

namespace velor::pluginhost {

// The device at the root of an object's owner chain, none when the root is not a device.
IDevice* RootDevice(IDMObject* object);

} // namespace velor::pluginhost
