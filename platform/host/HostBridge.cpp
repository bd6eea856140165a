/*
 * Loads the bridge library, looks up its five exports by name and forwards the host's calls
 * through the function pointers. Load comes first: until then every pointer is null and the
 * forwarding methods return a fixed value instead of calling. The object owns the module and
 * releases it in its destructor, so nothing obtained from the bridge's code may be called after
 * that.
 */
#include "platform/host/HostBridge.h"

namespace velor::host {

HostBridge::~HostBridge()
{
  if (module_ != nullptr)
    win32::FreeModule(module_);
}

bool HostBridge::Load(const std::string& path)
{
  module_ = win32::LoadModule(path);
  if (module_ == nullptr) {
    error_ = win32::LastModuleError();
    return false;
  }
  open_ = reinterpret_cast<OpenFunction>(win32::GetModuleSymbol(module_, "ILMOOpen"));
  close_ = reinterpret_cast<CloseFunction>(win32::GetModuleSymbol(module_, "ILMOClose"));
  prepare_ =
      reinterpret_cast<PrepareFunction>(win32::GetModuleSymbol(module_, "ILMOPrepareAcquisition"));
  getVersion_ =
      reinterpret_cast<GetVersionFunction>(win32::GetModuleSymbol(module_, "pTWGetVersion"));
  freeVersion_ =
      reinterpret_cast<FreeVersionFunction>(win32::GetModuleSymbol(module_, "TWFreeVersion"));
  if (open_ == nullptr || close_ == nullptr || prepare_ == nullptr || getVersion_ == nullptr ||
      freeVersion_ == nullptr) {
    error_ = "an export of the bridge is missing";
    win32::FreeModule(module_);
    // Cleared so that IsLoaded() reports false and the destructor does not free the module a
    // second time.
    module_ = nullptr;
    return false;
  }
  return true;
}

int32_t HostBridge::Open(void* window, const char* text, int32_t value) const
{
  // Without a bound export the answer is -1, whereas Close() answers 0.
  return open_ != nullptr ? open_(window, text, value) : -1;
}

int32_t HostBridge::Close() const
{
  return close_ != nullptr ? close_() : 0;
}

int32_t HostBridge::PrepareAcquisition(const SHOST_PATIENT_PARAM* patient) const
{
  return prepare_ != nullptr ? prepare_(patient) : -1;
}

const velor::bridge::VersionNode* HostBridge::GetVersion() const
{
  return getVersion_ != nullptr ? getVersion_() : nullptr;
}

void HostBridge::FreeVersion() const
{
  if (freeVersion_ != nullptr)
    freeVersion_();
}

} // namespace velor::host
