#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/Registry.h"

namespace velor::core {

// Reading settings from the registry, with the fallback every setting uses: the user's own key
// (HKEY_CURRENT_USER "Software\<key>"), then the default user's (HKEY_USERS
// ".DEFAULT\Software\<key>"), then the machine's class key (HKEY_LOCAL_MACHINE
// "Software\Classes\<key>"). Every read is traced at level INFORMATION. Readers answer true when
// a value was read and false when the default (or nothing) was used.

// A bound of this value means no bound.
constexpr int32_t kRegistryNoBound = -100000;

// Reads one value of the expected type (win32::REG_SZ, win32::REG_DWORD) into a buffer of size
// bytes. A value of another type or larger than the buffer is not read, and data is untouched.
bool ReadRegistryValue(win32::RegistryRoot root, const std::string& subKey,
                       const std::string& valueName, void* data, uint32_t size,
                       uint32_t expectedType);

// Numbers: out starts as the default and is clamped into [min, max] whether or not it was read.
bool ReadRegistryDwordAt(win32::RegistryRoot root, const std::string& key,
                         const std::string& valueName, int32_t& out, int32_t defaultValue,
                         int32_t min, int32_t max);
// HKEY_LOCAL_MACHINE, at "Software\Classes\<key>" when underClasses, else at key itself.
bool ReadMachineRegistryDword(const std::string& key, const std::string& valueName, int32_t& out,
                              int32_t defaultValue, int32_t min, int32_t max, bool underClasses);
// The fallback chain; key is relative to "Software\" ("Solvex", "Solvex\PANO\FILTER").
bool ReadRegistryDword(const std::string& key, const std::string& valueName, int32_t& out,
                       int32_t defaultValue, int32_t min, int32_t max);

// Texts of at most 255 bytes. out changes only when the value was read.
bool ReadRegistryStringAt(win32::RegistryRoot root, const std::string& subKey,
                          const std::string& valueName, std::string& out);
// On failure out receives the default.
bool ReadMachineRegistryString(const std::string& key, const std::string& valueName,
                               std::string& out, const std::string& defaultValue,
                               bool underClasses);
bool ReadRegistryString(const std::string& key, const std::string& valueName, std::string& out,
                        const std::string& defaultValue);

} // namespace velor::core
