/*
 * Reads and writes the ANSI code page setting in the registry, where a number or decimal text is
 * accepted on reading and text is written. A missing, malformed or zero value reads as the
 * default, so callers never get 0.
 */
#include "platform/win32/CodePage.h"

#include <string>

#include "platform/win32/Registry.h"

namespace win32 {

namespace {

constexpr const char* kCodePageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";
constexpr const char* kAnsiValue = "ACP";

} // namespace

uint32_t AnsiCodePage()
{
  RegistryValue value;
  if (RegistryQueryValue(RegistryRoot::LocalMachine, kCodePageKey, kAnsiValue, value) !=
      RegistryStatus::Ok)
    return kDefaultAnsiCodePage;
  if (value.IsDword()) {
    const uint32_t number = value.Dword();
    return number != 0 ? number : kDefaultAnsiCodePage;
  }
  // Nine digits at most keep the sum below within 32 bits, as 999999999 still fits.
  if (value.type != REG_SZ || value.data.empty() || value.data.size() > 9)
    return kDefaultAnsiCodePage;
  // Windows keeps the number as decimal text.
  uint32_t number = 0;
  for (uint8_t c : value.data) {
    if (c < '0' || c > '9')
      return kDefaultAnsiCodePage;
    number = number * 10 + (c - '0');
  }
  return number != 0 ? number : kDefaultAnsiCodePage;
}

bool SetAnsiCodePage(uint32_t codePage)
{
  return RegistrySetString(RegistryRoot::LocalMachine, kCodePageKey, kAnsiValue,
                           std::to_string(codePage)) == RegistryStatus::Ok;
}

} // namespace win32
