/*
 * Reads settings through ReadRegistryValue, which checks a value's type and size before copying it
 * and traces the outcome. The number and text readers wrap it, and the two chain readers try the
 * current user, the default user and then the machine, stopping at the first value read. A number
 * is clamped at each step, found or not, while a text receives its default only after the last
 * step has failed.
 */
#include "foundations/core/RegistryReader.h"

#include <cstring>

#include "foundations/core/TraceLog.h"

namespace velor::core {

namespace {

constexpr uint32_t kStringBufferSize = 256;

const char* RootTraceName(win32::RegistryRoot root)
{
  switch (root) {
  case win32::RegistryRoot::LocalMachine:
    return "HKEY_LOCAL_MACHINE";
  case win32::RegistryRoot::Users:
    return "HKEY_USERS";
  default:
    return "HKEY_CURRENT_USER";
  }
}

std::string MachineKeyPath(const std::string& key, bool underClasses)
{
  // With underClasses, "Solvex" becomes "Software\Classes\Solvex"; without it the key counts from
  // the root of HKEY_LOCAL_MACHINE, so the caller supplies any "Software" prefix.
  return underClasses ? "Software\\Classes\\" + key : key;
}

void Clamp(int32_t& value, int32_t min, int32_t max)
{
  // Either bound can be switched off alone. With min 0 and max 10, a stored 25 becomes 10 and -3
  // becomes 0. The upper test runs last, so max wins if the two bounds cross.
  if (min != kRegistryNoBound && value < min)
    value = min;
  if (max != kRegistryNoBound && value > max)
    value = max;
}

} // namespace

bool ReadRegistryValue(win32::RegistryRoot root, const std::string& subKey,
                       const std::string& valueName, void* data, uint32_t size,
                       uint32_t expectedType)
{
  const char* rootName = RootTraceName(root);
  // Ask for type and size first, so a value of another type never lands in the caller's buffer.
  uint32_t type = win32::REG_NONE;
  uint32_t storedSize = 0;
  // A number must be exactly 4 bytes: a shorter value would pass the size test but fill only part
  // of the caller's integer.
  bool read = win32::RegistryQueryValue(root, subKey, valueName, &type, nullptr, &storedSize) ==
                  win32::RegistryStatus::Ok &&
              type == expectedType && storedSize <= size &&
              (expectedType != win32::REG_DWORD || storedSize == sizeof(uint32_t));
  if (read) {
    // copied goes in as the buffer's capacity and comes back as the byte count used below. The
    // type is tested again because the value can change between the two queries.
    uint32_t copied = size;
    read = win32::RegistryQueryValue(root, subKey, valueName, &type, data, &copied) ==
               win32::RegistryStatus::Ok &&
           type == expectedType;
    storedSize = copied;
  }
  if (!read) {
    // A missing value is an ordinary outcome, traced at the same level as a success; a chain that
    // falls back to its default leaves three of these lines.
    VX_TRACE(TraceLog::INFORMATION)
    ("Cannot read registry key (%s):%s", rootName, valueName.c_str());
    return false;
  }
  if (expectedType == win32::REG_SZ) {
    const char* text = static_cast<const char*>(data);
    // Registry text need not be stored with a terminator, so the search for its end stops at the
    // stored size, and the copy gives "%s" a terminated string.
    const std::string shown(text, strnlen(text, storedSize));
    VX_TRACE(TraceLog::INFORMATION)
    ("Read registry key (%s):%s --> %s", rootName, valueName.c_str(), shown.c_str());
  } else if (expectedType == win32::REG_DWORD) {
    int32_t number = 0;
    // Copying the bytes avoids assuming that data is aligned for an integer.
    std::memcpy(&number, data, sizeof number);
    VX_TRACE(TraceLog::INFORMATION)
    ("Read registry key (%s):%s --> %d", rootName, valueName.c_str(), number);
  }
  return true;
}

bool ReadRegistryDwordAt(win32::RegistryRoot root, const std::string& key,
                         const std::string& valueName, int32_t& out, int32_t defaultValue,
                         int32_t min, int32_t max)
{
  // The default goes in first because a value refused for its type or size leaves out untouched.
  // It is clamped too: a default of 50 with max 10 yields 10, and the answer is still false.
  out = defaultValue;
  const bool read = ReadRegistryValue(root, key, valueName, &out, sizeof out, win32::REG_DWORD);
  Clamp(out, min, max);
  return read;
}

bool ReadMachineRegistryDword(const std::string& key, const std::string& valueName, int32_t& out,
                              int32_t defaultValue, int32_t min, int32_t max, bool underClasses)
{
  return ReadRegistryDwordAt(win32::RegistryRoot::LocalMachine, MachineKeyPath(key, underClasses),
                             valueName, out, defaultValue, min, max);
}

bool ReadRegistryDword(const std::string& key, const std::string& valueName, int32_t& out,
                       int32_t defaultValue, int32_t min, int32_t max)
{
  // Each step starts again from the default.
  if (ReadRegistryDwordAt(win32::RegistryRoot::CurrentUser, "Software\\" + key, valueName, out,
                          defaultValue, min, max))
    return true;
  if (ReadRegistryDwordAt(win32::RegistryRoot::Users, ".DEFAULT\\Software\\" + key, valueName, out,
                          defaultValue, min, max))
    return true;
  return ReadMachineRegistryDword(key, valueName, out, defaultValue, min, max, true);
}

bool ReadRegistryStringAt(win32::RegistryRoot root, const std::string& subKey,
                          const std::string& valueName, std::string& out)
{
  // 255 bytes fit; the buffer's last byte stays the terminator.
  char buffer[kStringBufferSize] = {};
  if (!ReadRegistryValue(root, subKey, valueName, buffer, kStringBufferSize - 1, win32::REG_SZ))
    return false;
  // The assignment stops at the first zero byte, so a terminator stored with the value does not
  // become part of out.
  out = buffer;
  return true;
}

bool ReadMachineRegistryString(const std::string& key, const std::string& valueName,
                               std::string& out, const std::string& defaultValue, bool underClasses)
{
  if (ReadRegistryStringAt(win32::RegistryRoot::LocalMachine, MachineKeyPath(key, underClasses),
                           valueName, out))
    return true;
  out = defaultValue;
  return false;
}

bool ReadRegistryString(const std::string& key, const std::string& valueName, std::string& out,
                        const std::string& defaultValue)
{
  if (ReadRegistryStringAt(win32::RegistryRoot::CurrentUser, "Software\\" + key, valueName, out))
    return true;
  if (ReadRegistryStringAt(win32::RegistryRoot::Users, ".DEFAULT\\Software\\" + key, valueName,
                           out))
    return true;
  return ReadMachineRegistryString(key, valueName, out, defaultValue, true);
}

} // namespace velor::core
