#pragma once

#include <string>
#include <string_view>

// The process's current folder, as the Windows calls give and take it. Paths are UTF-8; a
// Windows path ("c:\x", "dir\sub") is mapped as every file function of this library maps it.
namespace win32 {

// The current folder as an absolute path; empty when it cannot be read (it was removed).
std::string GetCurrentDirectory();
// False (with the Windows error code for GetLastError) when the folder cannot be entered.
bool SetCurrentDirectory(std::string_view path);

} // namespace win32
