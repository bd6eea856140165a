/*
 * Loads the TWAIN manager on first demand and keeps it referenced until the link is destroyed.
 */
#include "twain/TwainManagerLink.h"

#include <filesystem>
#include <string>

#include "platform/win32/Module.h"

TwainManagerLink::~TwainManagerLink()
{
  if (module_ != nullptr) {
    win32::FreeModule(module_);
  }
}

DSMENTRYPROC TwainManagerLink::Load()
{
  // Static, because its address locates this module below; a stack address would lie in none.
  static const char kManagerName[] = "TWAIN_32.DLL";
  // A repeated call reuses the handle, so the destructor's one free balances one load.
  if (module_ == nullptr) {
    module_ = win32::LoadModule(kManagerName);
  }
  if (module_ == nullptr) {
    // Once more beside the module that holds this code.
    const std::string self =
        win32::ModulePathOfAddress(reinterpret_cast<const void*>(&kManagerName));
    if (!self.empty()) {
      const std::filesystem::path folder = std::filesystem::path(self).parent_path();
      module_ = win32::LoadModule((folder / kManagerName).string());
    }
  }
  if (module_ == nullptr) {
    return nullptr;
  }
  // Looked up anew on each call; the pointer must not outlive this link.
  return reinterpret_cast<DSMENTRYPROC>(win32::GetModuleSymbol(module_, "DSM_Entry"));
}
