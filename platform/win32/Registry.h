#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The registry: one REGEDIT5 text file per hive under <root>/registry/ (HKEY_CURRENT_USER.reg,
// HKEY_LOCAL_MACHINE.reg, HKEY_USERS.reg), readable and editable by a person. Key and value
// names ignore case. A write takes an exclusive lock and replaces the file atomically; every
// read looks at the file again, so it sees what another process wrote.
//
// Sub-key paths use "\" between names and never start with the root name. The empty value name
// is the key's default value ("@" in the file). Text values hold their bytes without a
// terminator: a text's size is its length.
namespace win32 {

enum class RegistryRoot : uint32_t
{
  CurrentUser = 0x80000001,
  LocalMachine = 0x80000002,
  Users = 0x80000003,
};

enum RegistryType : uint32_t
{
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

enum class RegistryStatus
{
  Ok,
  KeyNotFound,
  ValueNotFound,
  MoreData,        // the value does not fit the caller's buffer
  InvalidArgument, // an empty name where one is needed, a path with an empty part
  FileError,       // the hive file or its lock cannot be read or written
  Malformed,       // the hive file is not a registry file we can read; it is left untouched
  HiveFull,        // the key would pass the bytes of key paths a hive may hold
};

// A REG_DWORD's data is the machine's own 32-bit number, as RegQueryValueEx hands it out (and
// as RegistryQueryValue copies it into a caller's uint32_t).
struct RegistryValue
{
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;

  bool IsDword() const { return type == REG_DWORD && data.size() == sizeof(uint32_t); }
  uint32_t Dword() const
  {
    uint32_t number = 0;
    std::memcpy(&number, data.data(), sizeof number);
    return number;
  }
  void SetDword(uint32_t number)
  {
    type = REG_DWORD;
    data.resize(sizeof number);
    std::memcpy(data.data(), &number, sizeof number);
  }
};

// "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS".
const char* RegistryRootName(RegistryRoot root);
std::filesystem::path RegistryHivePath(RegistryRoot root);
const char* RegistryStatusText(RegistryStatus status);

// Text of the last failure on this thread (file, line and reason for a malformed hive).
std::string RegistryLastError();

bool RegistryKeyExists(RegistryRoot root, std::string_view subKey);
RegistryStatus RegistryQueryValue(RegistryRoot root, std::string_view subKey,
                                  std::string_view valueName, RegistryValue& out);
// Windows-style query into a caller's buffer: type and size are always set when the value
// exists; the data is copied only when it fits (size holds the buffer size on entry),
// otherwise the answer is MoreData. A null data pointer only asks for type and size.
RegistryStatus RegistryQueryValue(RegistryRoot root, std::string_view subKey,
                                  std::string_view valueName, uint32_t* type, void* data,
                                  uint32_t* size);

// Writers create the key (and its parents) when it is missing.
RegistryStatus RegistryCreateKey(RegistryRoot root, std::string_view subKey);
RegistryStatus RegistrySetValue(RegistryRoot root, std::string_view subKey,
                                std::string_view valueName, const RegistryValue& value);
RegistryStatus RegistrySetString(RegistryRoot root, std::string_view subKey,
                                 std::string_view valueName, std::string_view text);
RegistryStatus RegistrySetDword(RegistryRoot root, std::string_view subKey,
                                std::string_view valueName, uint32_t value);
// Removes the key with every key below it.
RegistryStatus RegistryDeleteKey(RegistryRoot root, std::string_view subKey);
RegistryStatus RegistryDeleteValue(RegistryRoot root, std::string_view subKey,
                                   std::string_view valueName);

// Names of the direct sub-keys and of the values of a key, in the order of the file.
RegistryStatus RegistryEnumKeys(RegistryRoot root, std::string_view subKey,
                                std::vector<std::string>& names);
RegistryStatus RegistryEnumValues(RegistryRoot root, std::string_view subKey,
                                  std::vector<std::string>& names);

} // namespace win32
