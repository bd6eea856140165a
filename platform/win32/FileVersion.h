#pragma once

#include <string>
#include <string_view>

// File version information of a program or module. A module's version texts live in a text file
// beside it, named after it with ".version" appended ("DuerrPlugin.so.version"), one entry per
// line in the form key=value; the key "FileVersion" is the file version text. A module without
// that file has no version information.
namespace win32 {

// False when the module has no version information or it cannot be read. The version is set
// only when the information holds a "FileVersion" entry.
bool GetFileVersionText(std::string_view modulePath, std::string& version);

} // namespace win32
