/*
 * Stores numbers and texts below "Software\" in the user's or the machine's hive, reducing the
 * registry status to success or failure.
 */
#include "setup/model/RegistryWriter.h"

#include <charconv>

#include "platform/win32/Registry.h"

namespace velor::setup {

namespace {

win32::RegistryRoot RootOf(bool perUser)
{
  return perUser ? win32::RegistryRoot::CurrentUser : win32::RegistryRoot::LocalMachine;
}

} // namespace

bool WriteRegistryDword(const std::string& key, const std::string& valueName, uint32_t number,
                        bool perUser)
{
  return win32::RegistrySetDword(RootOf(perUser), "Software\\" + key, valueName, number) ==
         win32::RegistryStatus::Ok;
}

bool WriteRegistryString(const std::string& key, const std::string& valueName,
                         const std::string& text, bool perUser)
{
  return win32::RegistrySetString(RootOf(perUser), "Software\\" + key, valueName, text) ==
         win32::RegistryStatus::Ok;
}

bool WriteRegistryString(const std::string& key, const std::string& valueName, int64_t number,
                         bool perUser)
{
  // The longest int64_t text, the minimum value, takes 20 characters including its sign. to_chars
  // adds no terminator, so the string is built from the end pointer.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  const std::string text = error == std::errc() ? std::string(digits, end) : "ERROR";
  // Passing a std::string selects the text overload, so this does not call itself.
  return WriteRegistryString(key, valueName, text, perUser);
}

} // namespace velor::setup
