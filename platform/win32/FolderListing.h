#pragma once

#include <string>
#include <string_view>
#include <vector>

// Folder listings as the Windows file search gives them on its own disks: by name, without
// regard to case (names compared as UTF-16 after upper-casing), whatever order the Linux file
// system keeps. The plug-ins number and deliver images in listing order, so one folder must list
// alike on every machine and every run.
namespace win32 {

// The names of the folder's entries (files and folders, one level, no "." and ".."), in that
// order. False with the last error set when the folder cannot be read.
bool ListFolder(std::string_view folder, std::vector<std::string>& names);

// The order of a listing: whether the UTF-8 name a comes before b. Names that differ only in
// case, which cannot both exist on Windows, follow their bytes so the order stays total.
bool FileNameLess(std::string_view a, std::string_view b);

} // namespace win32
