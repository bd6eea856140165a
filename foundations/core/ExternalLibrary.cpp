/*
 * Holds at most one module loaded at run time and looks up its exports by name. Load drops the
 * current module first and records handle, name and path together only once the new one is there.
 * Unload and the destructor clear the three together, so a null handle means nothing is loaded.
 */
#include "foundations/core/ExternalLibrary.h"

using namespace velor::core;

ExternalLibrary::ExternalLibrary() = default;

ExternalLibrary::ExternalLibrary(int32_t flag) : flag_(flag)
{
}

ExternalLibrary::~ExternalLibrary()
{
  // Freed here directly: a virtual call to Unload from this destructor would not reach a subclass
  // override, as the derived part is already destroyed.
  if (module_ != nullptr) {
    win32::FreeModule(module_);
    module_ = nullptr;
    name_.clear();
    path_.clear();
  }
}

bool ExternalLibrary::BindFunctions()
{
  return false;
}

bool ExternalLibrary::Load(const std::string& name)
{
  // The previous module is gone even if the new one then fails to load, and function pointers
  // taken from it must not be used any more.
  Unload();
  win32::ModuleHandle module = win32::LoadModule(name);
  if (module == nullptr) {
    // Not on the search path: try the folder of the module that holds this code.
    const std::string own = GetOwnModulePath(std::string());
    // The cut keeps the separator: for "C:\app\core.dll" it is found at 6, and the first 7
    // characters, "C:\app\", go before the name.
    const size_t separator = own.find_last_of("\\/");
    if (!own.empty() && separator != std::string::npos)
      module = win32::LoadModule(own.substr(0, separator + 1) + name);
  }
  if (module == nullptr)
    return false;
  module_ = module;
  name_ = name;
  path_ = GetModulePath(module, name);
  return true;
}

bool ExternalLibrary::Unload()
{
  if (module_ == nullptr)
    return false;
  const bool freed = win32::FreeModule(module_);
  module_ = nullptr;
  name_.clear();
  path_.clear();
  return freed;
}

void* ExternalLibrary::GetFunction(const char* entryName) const
{
  if (module_ == nullptr)
    return nullptr;
  return win32::GetModuleSymbol(module_, entryName);
}

namespace velor::core {

std::string GetModulePath(win32::ModuleHandle module, const std::string& fallback)
{
  const std::string path = win32::ModuleFileName(module);
  return path.empty() ? fallback : path;
}

std::string GetOwnModulePath(const std::string& fallback)
{
  // The function's own address serves as the probe, since it lies inside whichever module this
  // code was linked into.
  const std::string path =
      win32::ModulePathOfAddress(reinterpret_cast<const void*>(&GetOwnModulePath));
  return path.empty() ? fallback : path;
}

} // namespace velor::core
