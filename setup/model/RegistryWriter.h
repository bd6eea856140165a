#pragma once

#include <cstdint>
#include <string>

namespace velor::setup {

// Writers of the settings program. The key is relative to "Software\" below HKEY_CURRENT_USER
// when perUser is set, else below HKEY_LOCAL_MACHINE; the key is created when missing. True when
// the value was stored.
bool WriteRegistryDword(const std::string& key, const std::string& valueName, uint32_t number,
                        bool perUser);
bool WriteRegistryString(const std::string& key, const std::string& valueName,
                         const std::string& text, bool perUser);
// A number stored as its decimal text ("ERROR" when it cannot be formatted).
bool WriteRegistryString(const std::string& key, const std::string& valueName, int64_t number,
                         bool perUser);

} // namespace velor::setup
