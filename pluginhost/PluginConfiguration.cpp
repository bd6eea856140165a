/*
 * Works out which plug-in modules to try for a device family code. ListPluginModules first reads
 * the XML file in the plug-in folder, and falls back to the built-in table when the folder is
 * unknown, the file is unreadable or it names nothing for the family. The same table turns the
 * code into the short name that the file's sensortype ids are compared with, so both ways depend
 * on it.
 */
#include "pluginhost/PluginConfiguration.h"

#include <tinyxml.h>

#include <array>
#include <cstring>
#include <initializer_list>

#include "acquisition/interface/PluginInterface.h"
#include "foundations/core/Guarded.h"
#include "platform/win32/SystemRoot.h"

using namespace velor::pluginhost;

namespace {

namespace Family = velor::acquisition::DeviceFamily;

struct FamilyEntry
{
  uint32_t code;
  const char* name;
  std::initializer_list<const char*> modules;
};

// The array size must match the rows: a row too few would leave an entry with a null name. A
// family with an empty module list, such as V640, is served only when the configuration file names
// a module for it.
const std::array<FamilyEntry, 8> kFamilies = {{
    {Family::Panoramic, "PANO", {"PanoramicPlugin.dll", "CorvaPlugin.dll"}},
    {Family::Cephalometric, "CEPH", {"PanoramicPlugin.dll", "CorvaPlugin.dll"}},
    {Family::ThreeD, "3D", {"PanoramicPlugin.dll", "V640Plugin.dll"}},
    {Family::V640, "V640", {}},
    {Family::ComputedRadiography,
     "CR",
     {"Px5120Plugin.dll", "DuerrPlugin.dll", "MerovalePlugin.dll"}},
    {Family::Intraoral, "IO", {"IntraoralPlugin.dll"}},
    {Family::SecondaryCapture, "SC", {"ImageFilesPlugin.dll"}},
    {Family::VisibleLight, "VL", {"VideoPlugin.dll", "TalisPlugin.dll", "ImageFilesPlugin.dll"}},
}};

const FamilyEntry* FindFamily(uint32_t code)
{
  for (const FamilyEntry& entry : kFamilies) {
    if (entry.code == code)
      return &entry;
  }
  return nullptr;
}

constexpr const char* kConfigurationFile = "AcqConfiguration.xml";

// The first child element of that name: TinyXML's FirstChild also finds comments or text of the
// same value, which the file's structure does not count.
const TiXmlElement* FirstElement(const TiXmlNode* parent, const char* name)
{
  if (parent == nullptr)
    return nullptr;
  const TiXmlNode* child = parent->FirstChild(name);
  return child != nullptr ? child->ToElement() : nullptr;
}

void AppendDeviceIfListed(const TiXmlElement& device, const char* familyName, ModuleNameList& list,
                          bool& appended)
{
  const char* moduleName = device.Attribute("id");
  if (moduleName == nullptr)
    return;
  // FirstElement accepts a null parent, so a device without a sensortypes element just skips the
  // loop.
  const TiXmlElement* sensorType = FirstElement(FirstElement(&device, "sensortypes"), "sensortype");
  for (; sensorType != nullptr; sensorType = sensorType->NextSiblingElement("sensortype")) {
    const char* id = sensorType->Attribute("id");
    if (id != nullptr && std::strcmp(id, familyName) == 0) {
      list.emplace_back(moduleName);
      appended = true;
    }
  }
}

} // namespace

namespace velor::pluginhost {

const char* ModalityCodeName(uint32_t code)
{
  const FamilyEntry* entry = FindFamily(code);
  return entry != nullptr ? entry->name : "UNKNOWN";
}

bool GetPluginFolder(std::string& folder)
{
  const std::filesystem::path common =
      win32::SpecialFolderPath(win32::SpecialFolder::CommonProgramFiles);
  // A relative folder is refused here because BindPluginExports accepts only absolute ones.
  if (common.empty() || !common.is_absolute())
    return false;
  folder = (common / "Solvex" / "Acquisition").string();
  return true;
}

// For the intraoral code the name is "IO", so a device with id "A.dll" whose sensortypes hold a
// sensortype with id "IO" adds "A.dll". The list is appended to, not cleared: that is the caller's
// part.
bool ReadAcqConfiguration(const std::string& folder, uint32_t code, ModuleNameList& list)
{
  const char* familyName = ModalityCodeName(code);
  const std::string path = folder + "/" + kConfigurationFile;
  TiXmlDocument document;
  if (!document.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING))
    return false;
  const TiXmlElement* devices = FirstElement(FirstElement(&document, "AcqDevices"), "devices");
  const TiXmlElement* device = FirstElement(devices, "device");
  if (device == nullptr)
    return false;
  bool appended = false;
  for (; device != nullptr; device = device->NextSiblingElement("device"))
    AppendDeviceIfListed(*device, familyName, list, appended);
  return appended;
}

bool ListPluginModules(uint32_t code, ModuleNameList& list)
{
  list.clear();
  std::string folder;
  // TinyXML throws when memory runs out: the file then counts as unreadable.
  if (GetPluginFolder(folder) &&
      velor::core::Guarded(false, [&] { return ReadAcqConfiguration(folder, code, list); }))
    return true;
  // A read that threw partway may already have appended names, which must not mix with the
  // built-in ones.
  list.clear();
  const FamilyEntry* entry = FindFamily(code);
  if (entry == nullptr || entry->modules.size() == 0)
    return false;
  for (const char* module : entry->modules)
    list.emplace_back(module);
  return true;
}

} // namespace velor::pluginhost
