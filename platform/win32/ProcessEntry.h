#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Processes as the kernel's process table shows them (/proc/<pid>/stat). The table changes while
// it is read: a process that ends between the opening and the reading of its entry is simply
// gone, never an error.
namespace win32 {

struct ProcessEntry
{
  int32_t pid = 0;
  int32_t parent = 0;
  int32_t group = 0;
  bool zombie = false; // ended, and only waits for its parent to reap it
};

// The entry of one process; nothing once it is gone.
std::optional<ProcessEntry> ReadProcessEntry(int32_t pid);
// The same from the process's stat file, opened before (the process may have ended since).
std::optional<ProcessEntry> ReadProcessEntry(int32_t pid, int statFile);

// Every process there is.
std::vector<ProcessEntry> ProcessTable();

// Whether the process runs: the kernel knows it (also when it belongs to another user) and its
// entry does not show it ended. An entry this process may not read counts as running.
bool ProcessRuns(int32_t pid);

} // namespace win32
