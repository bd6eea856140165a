#pragma once

#include <cstdint>

// The system ANSI code page, a machine setting kept in the registry (HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Nls\CodePage", value "ACP"), 1252 when it is not set.
namespace win32 {

constexpr uint32_t kDefaultAnsiCodePage = 1252;

uint32_t AnsiCodePage();

// Stores the setting (as the decimal text Windows keeps there); true when written.
bool SetAnsiCodePage(uint32_t codePage);

} // namespace win32
