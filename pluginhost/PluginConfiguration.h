#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Which plug-in modules serve a device family: the family names, the plug-in folder, the
// optional "AcqConfiguration.xml" in it and the built-in lists.

using ModuleNameList = std::vector<std::string>;

namespace velor::pluginhost {

// "PANO", "CEPH", "3D", "V640", "CR", "IO", "SC", "VL"; "UNKNOWN" for any other code.
const char* ModalityCodeName(uint32_t code);

// <common program files>/Solvex/Acquisition, without a trailing separator. False when the
// common program files folder cannot be determined; folder is then left as it was.
bool GetPluginFolder(std::string& folder);

// Appends the modules that folder's "AcqConfiguration.xml" lists for the family of code; true
// when it appended at least one.
bool ReadAcqConfiguration(const std::string& folder, uint32_t code, ModuleNameList& list);

// The configuration file decides alone when it names a module for the family; otherwise the
// built-in list applies. True when the list is not empty.
bool ListPluginModules(uint32_t code, ModuleNameList& list);

} // namespace velor::pluginhost
