// What the settings program's tests read from and put into the registry store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/Registry.h"

namespace velor::setup::testregistry {

// A per-user DWORD below "Software\<key>", or nothing.
inline std::optional<uint32_t> UserDword(const std::string& key, const std::string& name)
{
  win32::RegistryValue value;
  if (win32::RegistryQueryValue(win32::RegistryRoot::CurrentUser, "Software\\" + key, name,
                                value) != win32::RegistryStatus::Ok ||
      !value.IsDword())
    return std::nullopt;
  return value.Dword();
}

// A per-user text below "Software\<key>" without its terminator, or nothing.
inline std::optional<std::string> UserText(const std::string& key, const std::string& name)
{
  win32::RegistryValue value;
  if (win32::RegistryQueryValue(win32::RegistryRoot::CurrentUser, "Software\\" + key, name,
                                value) != win32::RegistryStatus::Ok ||
      value.type != win32::REG_SZ)
    return std::nullopt;
  std::string text(value.data.begin(), value.data.end());
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

// The installed panoramic unit's type number, as its setup program registers it.
inline void SetTypePano(const std::string& type)
{
  win32::RegistrySetString(win32::RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX\\PANO",
                           "TypePano", type);
}

} // namespace velor::setup::testregistry
