#include "pluginhost/PluginWrapper.h"

#include <filesystem>

#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/SystemRoot.h"
#include "pluginhost/PluginConfiguration.h"

using namespace velor::pluginhost;

namespace {

// The longest path the module loader is given, as the 512-byte buffer of the binding allows.
constexpr size_t kMaxModulePath = 511;

template <typename Function>
bool BindExport(win32::ModuleHandle module, const char* name, Function& entry)
{
  entry = reinterpret_cast<Function>(win32::GetModuleSymbol(module, name));
  return entry != nullptr;
}

bool BindAll(PluginWrapper& wrapper)
{
  win32::ModuleHandle module = wrapper.module;
  return BindExport(module, "GetCapability", wrapper.GetCapability) &&
         BindExport(module, "SetCapability", wrapper.SetCapability) &&
         BindExport(module, "GetDeviceId", wrapper.GetDeviceId) &&
         BindExport(module, "Open", wrapper.Open) && BindExport(module, "Close", wrapper.Close) &&
         BindExport(module, "Acquire", wrapper.Acquire) &&
         BindExport(module, "Configure", wrapper.Configure) &&
         BindExport(module, "ResetCapabilities", wrapper.ResetCapabilities) &&
         BindExport(module, "SetMessageHandler", wrapper.SetMessageHandler);
}

// Splits at the last "\" or "/": folder (empty for a bare name) and file name.
void SplitModulePath(const std::string& path, std::string& folder, std::string& fileName)
{
  const size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) {
    folder.clear();
    fileName = path;
    return;
  }
  folder = path.substr(0, separator);
  fileName = path.substr(separator + 1);
}

bool IsAbsoluteFolder(const std::string& folder)
{
  if (folder.empty())
    return false;
  if (win32::HasDriveLetter(folder))
    return true;
  return std::filesystem::path(folder).is_absolute();
}

} // namespace

void PluginWrapper::Clear()
{
  module = nullptr;
  Open = nullptr;
  Close = nullptr;
  Acquire = nullptr;
  SetCapability = nullptr;
  GetCapability = nullptr;
  GetDeviceId = nullptr;
  ResetCapabilities = nullptr;
  Configure = nullptr;
  SetMessageHandler = nullptr;
}

namespace velor::pluginhost {

int32_t BindPluginExports(const std::string& folder, const std::string& fileName,
                          PluginWrapper* wrapper)
{
  if (wrapper == nullptr)
    return -1;
  if (!IsAbsoluteFolder(folder) || fileName.empty() ||
      fileName.find_first_of("\\/") != std::string::npos)
    return -1;
  const std::string path = folder + "/" + fileName;
  if (path.size() > kMaxModulePath)
    return -1;
  const std::string previous = win32::GetCurrentDirectory();
  win32::SetCurrentDirectory(folder);
  wrapper->Clear();
  wrapper->module = win32::LoadModule(path);
  if (!previous.empty())
    win32::SetCurrentDirectory(previous);
  if (wrapper->module == nullptr)
    return -1;
  return BindAll(*wrapper) ? 0 : -1;
}

void UnbindPlugin(PluginWrapper& wrapper)
{
  if (wrapper.Close != nullptr)
    CallExport(wrapper.Close);
  // Once the process exits (the plug-in refused the close, or the host's gate has closed), the
  // exiting thread may be running the plug-in's exit handlers: its code stays mapped.
  if (wrapper.module != nullptr && !win32::ExitGate::Closing())
    win32::FreeModule(wrapper.module);
  wrapper.Clear();
}

bool RebindPlugin(PluginWrapper& wrapper, const std::string& modulePath)
{
  UnbindPlugin(wrapper);
  std::string ownFolder;
  std::string fileName;
  SplitModulePath(modulePath, ownFolder, fileName);
  std::string pluginFolder;
  if (GetPluginFolder(pluginFolder) && BindPluginExports(pluginFolder, fileName, &wrapper) == 0)
    return true;
  UnbindPlugin(wrapper);
  // A module named with its own absolute folder may live there; a bare name may not be looked
  // for in whatever folder the host program happens to run in.
  if (!IsAbsoluteFolder(ownFolder))
    return false;
  return BindPluginExports(ownFolder, fileName, &wrapper) == 0;
}

} // namespace velor::pluginhost
