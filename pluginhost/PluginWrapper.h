#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

#include "acquisition/interface/PluginInterface.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/Module.h"

// One loaded plug-in module and its nine bound exports (null when not bound).
struct PluginWrapper
{
  PluginWrapper() = default;
  PluginWrapper(const PluginWrapper&) = delete;
  PluginWrapper& operator=(const PluginWrapper&) = delete;
  // Does not unload the module: unbinding does.
  virtual ~PluginWrapper() = default;

  // Null handle and entries; the module is not freed.
  void Clear();

  win32::ModuleHandle module = nullptr;
  velor::acquisition::OpenFunction Open = nullptr;
  velor::acquisition::CloseFunction Close = nullptr;
  velor::acquisition::AcquireFunction Acquire = nullptr;
  velor::acquisition::SetCapabilityFunction SetCapability = nullptr;
  velor::acquisition::GetCapabilityFunction GetCapability = nullptr;
  velor::acquisition::GetDeviceIdFunction GetDeviceId = nullptr;
  velor::acquisition::ResetCapabilitiesFunction ResetCapabilities = nullptr;
  velor::acquisition::ConfigureFunction Configure = nullptr;
  velor::acquisition::SetMessageHandlerFunction SetMessageHandler = nullptr;
};

namespace velor::pluginhost {

// Calls a bound export. The plug-in is a module of its own whose exit gate may stop the calling
// thread inside the call for good: the host's exit does not wait for the thread meanwhile, and
// the plug-in's calls back into the host are work of their own (OnPluginMessage). A call that the
// plug-in refuses because the process exits closes the host's gate too (its exit handlers may
// come later than the plug-in's): the scan stops at its next checkpoint, before it unloads a
// module under the exit.
template <typename Function, typename... Arguments>
auto CallExport(Function function, Arguments... arguments)
{
  win32::ExitGate::Away plugin;
  errno = 0;
  const auto result = function(arguments...);
  if (errno == ESHUTDOWN)
    win32::ExitGate::Close();
  return result;
}

// Loads folder/fileName with the current folder set to folder meanwhile and binds the nine
// exports by name. 0 when all nine are bound, -1 otherwise (the module may stay loaded with the
// entries found so far: the caller unbinds). Only an absolute folder is accepted, so a module
// is never looked for along the search path or in the host program's folder.
int32_t BindPluginExports(const std::string& folder, const std::string& fileName,
                          PluginWrapper* wrapper);

// Calls Close when bound, frees the module when loaded and clears the wrapper.
void UnbindPlugin(PluginWrapper& wrapper);

// Unbinds, then binds the module's file name from the plug-in folder, else from the folder the
// module path itself names when that is absolute. A bare file name is never tried from the
// current folder.
bool RebindPlugin(PluginWrapper& wrapper, const std::string& modulePath);

} // namespace velor::pluginhost
