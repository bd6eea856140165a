#pragma once

#include <string>

// INI access of the device channels: the outside programs are told and tell through INI files.
namespace velor::acquisition {

// Reads [section] key of the file with value as the default (a 260-byte read). A non-empty
// text replaces value and gives true; an empty one leaves value as it was and gives false
// (a missing key with a non-empty default therefore succeeds with the default).
bool ReadIniString(const std::string& section, const std::string& key, std::string& value,
                   const std::string& file);

// Writes [section] key = value into the file, creating it when missing.
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);

} // namespace velor::acquisition
