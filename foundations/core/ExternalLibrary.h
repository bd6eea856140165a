#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/Module.h"

// A library loaded by name at run time. A name the system does not find is looked for again in
// the folder of the module holding this code. Subclasses bind their entry points in
// BindFunctions after a successful Load.
class ExternalLibrary
{
public:
  ExternalLibrary();
  // The flag is kept for subclasses; loading does not use it.
  explicit ExternalLibrary(int32_t flag);
  ExternalLibrary(const ExternalLibrary&) = delete;
  ExternalLibrary& operator=(const ExternalLibrary&) = delete;
  virtual ~ExternalLibrary();

  virtual bool BindFunctions();
  // Unloads any previous module first; true when a module is loaded.
  virtual bool Load(const std::string& name);
  // False when nothing was loaded; otherwise frees the module and clears name and path.
  virtual bool Unload();

  // Null when nothing is loaded or the export does not exist.
  void* GetFunction(const char* entryName) const;

  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  win32::ModuleHandle Module() const { return module_; }
  bool IsLoaded() const { return module_ != nullptr; }
  int32_t Flag() const { return flag_; }

private:
  std::string name_;
  win32::ModuleHandle module_ = nullptr;
  std::string path_;
  int32_t flag_ = 0;
};

namespace velor::core {

// The full path of a loaded module (null: the program), else the fallback.
std::string GetModulePath(win32::ModuleHandle module, const std::string& fallback);
// The full path of the module holding this code (a library or the program), else the fallback.
std::string GetOwnModulePath(const std::string& fallback);

} // namespace velor::core
