#pragma once

#include <string>

// Tests read the process table from a folder of their own laid out as /proc is (a folder per
// process id holding its "stat" file), so that an entry can be missing or unreadable, as another
// user's entries are with /proc mounted hidepid, or stale.
namespace win32 {

// An empty folder restores /proc. Set while no other thread reads the table.
void SetProcessTableRootForTesting(const std::string& root);

} // namespace win32
