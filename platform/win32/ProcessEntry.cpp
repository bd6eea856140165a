#include "platform/win32/ProcessEntry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/ProcessTableTestHooks.h"

namespace win32 {

namespace {

struct FolderCloser
{
  void operator()(DIR* folder) const { ::closedir(folder); }
};

// The folder the table is read from: /proc, or a test's own.
std::string& TableRoot()
{
  static std::string root = "/proc";
  return root;
}

} // namespace

void SetProcessTableRootForTesting(const std::string& root)
{
  TableRoot() = root.empty() ? "/proc" : root;
}

std::optional<ProcessEntry> ReadProcessEntry(int32_t pid, int statFile)
{
  // "pid (name) state parent group ...": the name may itself hold blanks or parentheses, so the
  // fields are read after its last ')'. The ones wanted come early in a line of a few hundred
  // bytes, with a name of at most 64.
  char text[512];
  size_t length = 0;
  while (length < sizeof text - 1) {
    const ssize_t got = ::read(statFile, text + length, sizeof text - 1 - length);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return std::nullopt; // ended since the file was opened (ESRCH)
    if (got == 0)
      break;
    length += static_cast<size_t>(got);
  }
  text[length] = '\0';
  const std::string_view line(text, length);
  const size_t close = line.rfind(')');
  if (close == std::string_view::npos)
    return std::nullopt;
  ProcessEntry entry;
  entry.pid = pid;
  char state = 0;
  if (std::sscanf(text + close + 1, " %c %d %d", &state, &entry.parent, &entry.group) != 3)
    return std::nullopt;
  entry.zombie = state == 'Z' || state == 'X';
  return entry;
}

std::optional<ProcessEntry> ReadProcessEntry(int32_t pid)
{
  const std::string path = TableRoot() + "/" + std::to_string(pid) + "/stat";
  const int statFile = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (statFile < 0)
    return std::nullopt;
  std::optional<ProcessEntry> entry = ReadProcessEntry(pid, statFile);
  ::close(statFile);
  return entry;
}

std::vector<ProcessEntry> ProcessTable()
{
  std::vector<ProcessEntry> table;
  const std::unique_ptr<DIR, FolderCloser> folder(::opendir(TableRoot().c_str()));
  if (!folder)
    return table;
  while (const dirent* item = ::readdir(folder.get())) {
    char* end = nullptr;
    const long pid = std::strtol(item->d_name, &end, 10);
    if (pid <= 0 || *end != '\0')
      continue;
    if (const std::optional<ProcessEntry> entry = ReadProcessEntry(static_cast<int32_t>(pid)))
      table.push_back(*entry);
  }
  return table;
}

bool ProcessRuns(int32_t pid)
{
  if (::kill(pid, 0) != 0 && errno != EPERM)
    return false;
  // An entry this process may not read (another user's, with /proc mounted hidepid) runs.
  const std::optional<ProcessEntry> entry = ReadProcessEntry(pid);
  return !entry || !entry->zombie;
}

} // namespace win32
