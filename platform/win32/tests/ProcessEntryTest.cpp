#include "platform/win32/ProcessEntry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/win32/ProcessTableTestHooks.h"
#include "testing/TempSystemRoot.h"

namespace process_entry_test {
namespace {

namespace fs = std::filesystem;

// A child of this process that waits for a signal. It is a zombie once it has ended, until it is
// reaped; then it is gone.
class Child
{
public:
  Child() : pid_(::fork())
  {
    if (pid_ == 0)
      for (;;)
        ::pause();
  }
  ~Child()
  {
    End();
    Reap();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int32_t Id() const { return pid_; }
  // Ended, not reaped: returns once the child is a zombie.
  void End()
  {
    if (pid_ <= 0 || ended_)
      return;
    ::kill(pid_, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    ended_ = true;
  }
  void Reap()
  {
    if (pid_ > 0 && !reaped_)
      ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }

private:
  pid_t pid_;
  bool ended_ = false;
  bool reaped_ = false;
};

// The process table read from a folder of the test's own while it lives.
class TableRoot
{
public:
  explicit TableRoot(const fs::path& folder) { win32::SetProcessTableRootForTesting(folder); }
  ~TableRoot() { win32::SetProcessTableRootForTesting({}); }
  TableRoot(const TableRoot&) = delete;
  TableRoot& operator=(const TableRoot&) = delete;
};

enum class Entry
{
  Readable,   // the kernel's own entry
  Unreadable, // there, but reading it fails (as another user's with /proc mounted hidepid=1)
  Hidden,     // not listed at all (hidepid=2)
  Stale,      // says the process runs, written while it did
};

// Lays out the process's entry in the table folder.
void LayOut(const fs::path& table, int32_t pid, Entry entry)
{
  const fs::path folder = table / std::to_string(pid);
  switch (entry) {
  case Entry::Readable:
    fs::create_directory_symlink("/proc/" + std::to_string(pid), folder);
    break;
  case Entry::Unreadable:
    // Read even by root: a folder opens, but reads fail.
    fs::create_directories(folder / "stat");
    break;
  case Entry::Hidden:
    break;
  case Entry::Stale:
    fs::create_directories(folder);
    std::ofstream(folder / "stat")
        << pid << " (probe) S " << ::getpid() << " " << ::getpgrp() << " 0 0\n";
    break;
  }
}

// Whether the process runs as another user sees it, one for whom the kernel refuses signals to
// it (EPERM); nothing when this process may not become that user.
std::optional<bool> RunsAsSeenByAnotherUser(int32_t pid)
{
  constexpr uid_t kNobody = 65534;
  const pid_t checker = ::fork();
  if (checker == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(2);
    ::_exit(win32::ProcessRuns(pid) ? 1 : 0);
  }
  int status = 0;
  if (checker < 0 || ::waitpid(checker, &status, 0) != checker || !WIFEXITED(status) ||
      WEXITSTATUS(status) > 1)
    return std::nullopt;
  return WEXITSTATUS(status) == 1;
}

enum class Life
{
  Living,
  Zombie, // ended, waiting to be reaped
  Gone,   // ended and reaped
};

// Whether a process runs as its entry and the kernel tell: a process the kernel no longer knows
// has ended whatever its entry says or however little of it can be read; one it knows runs unless
// its entry shows it ended, and an entry this process may not read says nothing of that.
TEST(ProcessEntryTest, AProcessRunsUntilItEndsWhateverOfItsEntryCanBeRead)
{
  const struct
  {
    const char* name;
    Life life;
    Entry entry;
    bool runs;
    bool anotherUser = false; // asks as a user the kernel refuses signals to the process
  } cases[] = {
      {"living, readable", Life::Living, Entry::Readable, true},
      {"living, unreadable", Life::Living, Entry::Unreadable, true},
      {"living, hidden", Life::Living, Entry::Hidden, true},
      {"another user's, living, hidden", Life::Living, Entry::Hidden, true, true},
      {"another user's, gone, hidden", Life::Gone, Entry::Hidden, false, true},
      {"zombie, readable", Life::Zombie, Entry::Readable, false},
      {"gone, readable", Life::Gone, Entry::Readable, false},
      {"gone, unreadable", Life::Gone, Entry::Unreadable, false},
      {"gone, hidden", Life::Gone, Entry::Hidden, false},
      {"gone, stale", Life::Gone, Entry::Stale, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    velor::testing::TempSystemRoot root;
    const fs::path table = root.Path() / "proc";
    fs::create_directories(table);
    Child child;
    ASSERT_GT(child.Id(), 0);
    if (c.life != Life::Living)
      child.End();
    if (c.life == Life::Gone)
      child.Reap();
    LayOut(table, child.Id(), c.entry);

    const TableRoot reading(table);
    if (c.anotherUser) {
      if (::geteuid() != 0)
        continue; // only root becomes another user
      EXPECT_EQ(RunsAsSeenByAnotherUser(child.Id()), c.runs);
      continue;
    }
    EXPECT_EQ(win32::ProcessRuns(child.Id()), c.runs);
    // The table lists what it can read, and only that.
    const bool listed = std::ranges::any_of(
        win32::ProcessTable(), [&](const auto& process) { return process.pid == child.Id(); });
    EXPECT_EQ(listed,
              c.entry == Entry::Stale || (c.entry == Entry::Readable && c.life != Life::Gone));
  }
}

} // namespace
} // namespace process_entry_test
