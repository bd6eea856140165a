#include "platform/win32/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/win32/ExitGate.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/ProcessEntry.h"
#include "platform/win32/SystemRoot.h"

extern char** environ;

namespace win32 {

namespace {

// Long enough for a front end that only starts another program, also on a busy machine.
constexpr uint32_t kInputIdleMs = 5000;
// How long a program that is stopped may take to end on its own before it is killed.
constexpr uint32_t kStopGraceMs = 1000;
// A killed process cannot refuse; this only bounds the wait for the kernel to end it.
constexpr uint32_t kKillWaitMs = 5000;

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v';
}

// Children whose handle was closed before they ended: reaped at the next process call, so no
// zombie outlives its parent's interest for long.
std::mutex& OrphanLock()
{
  static std::mutex lock;
  return lock;
}

std::vector<int32_t>& Orphans()
{
  static std::vector<int32_t> orphans;
  return orphans;
}

void ReapOrphans()
{
  std::lock_guard<std::mutex> guard(OrphanLock());
  auto& orphans = Orphans();
  std::erase_if(orphans, [](int32_t pid) {
    int status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
  });
}

void AdoptOrphan(int32_t pid)
{
  std::lock_guard<std::mutex> guard(OrphanLock());
  Orphans().push_back(pid);
}

int OpenPidFd(int32_t pid)
{
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// A pid file descriptor turns readable once its process has ended, reaped or not.
bool PidFdReadable(int pidFd, int timeoutMs)
{
  pollfd entry{pidFd, POLLIN, 0};
  return ::poll(&entry, 1, timeoutMs) > 0;
}

// Through the pid file descriptor when there is one, so a reused id is never hit.
bool SendSignal(int pidFd, int32_t pid, int signal)
{
  if (pidFd >= 0)
    return ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0) == 0;
  return ::kill(pid, signal) == 0;
}

// The process groups of the programs CreateProcess started. Each starts as the leader of a group
// of its own, which every process it starts joins unless it leaves on purpose, so stopping the
// group stops what the program started, also once the program itself has ended.
std::mutex& GroupLock()
{
  static std::mutex lock;
  return lock;
}

std::vector<int32_t>& Groups()
{
  static std::vector<int32_t> groups;
  return groups;
}

void AddGroup(int32_t group)
{
  std::lock_guard<std::mutex> guard(GroupLock());
  // A group without a process left is gone for good: its number may come back as another's.
  std::erase_if(Groups(), [](int32_t known) { return ::kill(-known, 0) != 0 && errno == ESRCH; });
  Groups().push_back(group);
}

bool IsOurGroup(int32_t group)
{
  if (group <= 1 || group == ::getpgrp())
    return false;
  std::lock_guard<std::mutex> guard(GroupLock());
  const auto& groups = Groups();
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// One process that a stop reaches besides the stopped one, held by its pid file descriptor.
class StopTarget
{
public:
  explicit StopTarget(int32_t pid) : pid_(pid), pidFd_(OpenPidFd(pid)) {}
  StopTarget(StopTarget&& other) noexcept
      : pid_(other.pid_), pidFd_(std::exchange(other.pidFd_, -1))
  {
  }
  StopTarget(const StopTarget&) = delete;
  StopTarget& operator=(const StopTarget&) = delete;
  StopTarget& operator=(StopTarget&&) = delete;
  ~StopTarget()
  {
    if (pidFd_ >= 0)
      ::close(pidFd_);
  }
  void Signal(int signal) const { SendSignal(pidFd_, pid_, signal); }
  bool Ended() const
  {
    return pidFd_ < 0 || PidFdReadable(pidFd_, 0); // without one it was gone before it was held
  }

private:
  int32_t pid_;
  int pidFd_;
};

// The parent process id; -1 once the process is gone.
int32_t ParentOf(int32_t pid)
{
  const std::optional<ProcessEntry> entry = ReadProcessEntry(pid);
  return entry ? entry->parent : -1;
}

bool IsRegularFile(const std::string& path)
{
  struct stat info
  {
  };
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The Linux file of a program named in a command line; empty when there is none.
std::string ResolveProgram(std::string_view name)
{
  if (name.empty())
    return {};
  const bool hasFolder = name.find('/') != std::string_view::npos ||
                         name.find('\\') != std::string_view::npos || HasDriveLetter(name);
  auto withExtension = [](const std::string& path) -> std::string {
    if (IsRegularFile(path))
      return path;
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if ((dot == std::string::npos || (slash != std::string::npos && dot < slash)) &&
        IsRegularFile(path + ".exe"))
      return path + ".exe";
    return {};
  };
  if (hasFolder)
    return withExtension(NativePath(name));
  if (std::string found = withExtension("./" + std::string(name)); !found.empty())
    return found;
  const char* searchPath = std::getenv("PATH");
  std::istringstream folders(searchPath != nullptr ? searchPath : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty())
      continue;
    if (std::string found = withExtension(folder + "/" + std::string(name)); !found.empty())
      return found;
  }
  return {};
}

} // namespace

std::vector<std::string> CommandLineToArgv(std::string_view line)
{
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i]))
    ++i;
  if (i >= line.size())
    return arguments;

  // The program: quoted or up to the first blank, backslashes taken as they are.
  std::string program;
  if (line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"')
      program += line[i++];
    if (i < line.size())
      ++i;
  } else {
    while (i < line.size() && !IsBlank(line[i]))
      program += line[i++];
  }
  arguments.push_back(program);

  while (true) {
    while (i < line.size() && IsBlank(line[i]))
      ++i;
    if (i >= line.size())
      break;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        size_t count = 0;
        while (i < line.size() && line[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          argument.append(count / 2, '\\');
          if (count % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(count, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        // Inside quotes a doubled quote is one literal quote.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += line[i++];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string QuoteArgument(std::string_view argument)
{
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Backslashes before the closing quote are doubled so they do not escape it.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string QuoteProgramPath(std::string_view path)
{
  if (!path.empty() && path.find_first_of(" \t") == std::string_view::npos)
    return std::string(path);
  return "\"" + std::string(path) + "\"";
}

uint32_t ExitCodeFromStatus(int status)
{
  if (WIFEXITED(status))
    return static_cast<uint32_t>(WEXITSTATUS(status));
  if (!WIFSIGNALED(status))
    return STILL_ACTIVE;
  switch (WTERMSIG(status)) {
  case SIGSEGV:
  case SIGBUS:
    return EXIT_CODE_ACCESS_VIOLATION;
  case SIGILL:
    return EXIT_CODE_ILLEGAL_INSTRUCTION;
  case SIGFPE:
    return EXIT_CODE_DIVIDE_BY_ZERO;
  case SIGABRT:
    return EXIT_CODE_ABORT;
  default:
    return EXIT_CODE_TERMINATED;
  }
}

bool IsExceptionExitCode(uint32_t code)
{
  return code == EXIT_CODE_ACCESS_VIOLATION || code == EXIT_CODE_ILLEGAL_INSTRUCTION ||
         code == EXIT_CODE_DIVIDE_BY_ZERO || code == EXIT_CODE_TERMINATED;
}

void ExitProcess(uint32_t code)
{
  if (const char* text = std::getenv(kExitCodeFdVariable)) {
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && fd > 2 && fd < 65536 &&
        ::fcntl(static_cast<int>(fd), F_GETFD) != -1) {
      // A parent that has gone away must not end us by SIGPIPE before we end ourselves.
      std::signal(SIGPIPE, SIG_IGN);
      const std::string digits = std::to_string(code);
      [[maybe_unused]] const ssize_t written =
          ::write(static_cast<int>(fd), digits.data(), digits.size());
    }
  }
  std::exit(static_cast<int>(code & 0xFF));
}

ProcessHandle::~ProcessHandle()
{
  Close();
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
{
  *this = std::move(other);
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, 0);
    pidFd_ = std::exchange(other.pidFd_, -1);
    exitPipe_ = std::exchange(other.exitPipe_, -1);
    child_ = std::exchange(other.child_, false);
    ended_ = std::exchange(other.ended_, false);
    exitKnown_ = std::exchange(other.exitKnown_, false);
    exitCode_ = std::exchange(other.exitCode_, STILL_ACTIVE);
  }
  return *this;
}

void ProcessHandle::Close()
{
  if (pid_ > 0 && child_ && !exitKnown_) {
    int status = 0;
    const pid_t result = ::waitpid(pid_, &status, WNOHANG);
    if (result == 0)
      AdoptOrphan(pid_);
  }
  if (pidFd_ >= 0)
    ::close(pidFd_);
  if (exitPipe_ >= 0)
    ::close(exitPipe_);
  pid_ = 0;
  pidFd_ = -1;
  exitPipe_ = -1;
  child_ = false;
  ended_ = false;
  exitKnown_ = false;
  exitCode_ = STILL_ACTIVE;
}

void ProcessHandle::Reap(int status)
{
  ended_ = true;
  exitKnown_ = true;
  exitCode_ = ExitCodeFromStatus(status);
  if (exitPipe_ < 0)
    return;
  // The whole code the program wrote, when its exit status is that code's low 8 bits.
  char text[32] = {};
  size_t length = 0;
  for (ssize_t got = 0; length + 1 < sizeof text; length += static_cast<size_t>(got)) {
    got = ::read(exitPipe_, text + length, sizeof text - 1 - length);
    if (got <= 0)
      break;
  }
  ::close(exitPipe_);
  exitPipe_ = -1;
  if (!WIFEXITED(status) || length == 0 || length > 10)
    return;
  char* end = nullptr;
  const unsigned long long code = std::strtoull(text, &end, 10);
  if (end == text + length && code <= 0xFFFFFFFFull && (code & 0xFF) == exitCode_)
    exitCode_ = static_cast<uint32_t>(code);
}

// True once the process has ended (a child is reaped then).
bool ProcessHandle::Poll(uint32_t timeoutMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ended_) {
    if (child_) {
      int status = 0;
      const pid_t result = ::waitpid(pid_, &status, WNOHANG);
      if (result == pid_) {
        Reap(status);
        return true;
      }
      if (result < 0 && errno != EINTR) {
        ended_ = true; // reaped by someone else: gone, its status unknown
        return true;
      }
    } else if (pidFd_ >= 0 ? PidFdReadable(pidFd_, 0) : !ProcessRuns(pid_)) {
      ended_ = true;
      return true;
    }
    int waitMs = 1000;
    if (timeoutMs != INFINITE) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0)
        return false;
      waitMs = static_cast<int>(std::min<long long>(left, 1000));
    }
    if (pidFd_ >= 0) {
      // Looked at again at the top of the loop: a child is reaped there.
      PidFdReadable(pidFd_, waitMs);
    } else {
      ::usleep(static_cast<useconds_t>(std::min(waitMs, 20)) * 1000);
    }
  }
  return true;
}

uint32_t ProcessHandle::Wait(uint32_t timeoutMs)
{
  if (!Valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return Poll(timeoutMs) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool ProcessHandle::GetExitCode(uint32_t& code)
{
  if (!Valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!Poll(0)) {
    code = STILL_ACTIVE;
    return true;
  }
  if (!exitKnown_) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  code = exitCode_;
  return true;
}

bool ProcessHandle::Terminate()
{
  if (!Valid() || Poll(0)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // What the program started is found before it ends, as its children then move to another
  // parent: every process below it and, when we started its group, every member of the group.
  const int32_t group = ::getpgid(pid_);
  const bool ourGroup = IsOurGroup(group);
  std::vector<StopTarget> others;
  {
    const std::vector<ProcessEntry> table = ProcessTable();
    std::vector<int32_t> reached = {pid_};
    for (size_t i = 0; i < reached.size(); ++i)
      for (const ProcessEntry& process : table)
        if (!process.zombie && process.pid != pid_ &&
            (process.parent == reached[i] || (ourGroup && process.group == group)) &&
            std::find(reached.begin(), reached.end(), process.pid) == reached.end())
          reached.push_back(process.pid);
    for (size_t i = 1; i < reached.size(); ++i)
      others.emplace_back(reached[i]);
  }
  auto signalAll = [&](int signal) {
    if (ourGroup)
      ::kill(-group, signal); // also reaches what joined the group since
    for (const StopTarget& other : others)
      other.Signal(signal);
  };
  auto allEnded = [&] {
    if (!Poll(0) || !std::all_of(others.begin(), others.end(),
                                 [](const StopTarget& other) { return other.Ended(); }))
      return false;
    if (!ourGroup)
      return true;
    const std::vector<ProcessEntry> table = ProcessTable();
    return std::none_of(table.begin(), table.end(), [&](const ProcessEntry& process) {
      return process.group == group && !process.zombie;
    });
  };
  auto waitUntilAllEnded = [&](uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!allEnded()) {
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      ::usleep(10 * 1000);
      // A scan thread stopping its program while the process exits stays here, between two
      // reads of the process table, rather than racing the exit through the module's statics.
      ExitGate::Checkpoint();
    }
    return true;
  };

  // Asked first, so a program can put its files in order; killed once the grace is over.
  if (!SendSignal(pidFd_, pid_, SIGTERM)) {
    const uint32_t error = ErrorFromErrno(errno);
    if (!Poll(0)) {
      SetLastError(error);
      return false;
    }
  }
  signalAll(SIGTERM);
  if (!waitUntilAllEnded(kStopGraceMs)) {
    SendSignal(pidFd_, pid_, SIGKILL);
    signalAll(SIGKILL);
    waitUntilAllEnded(kKillWaitMs);
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool CreateProcess(std::string_view commandLine, ProcessHandle& process)
{
  ReapOrphans();
  process.Close();
  size_t start = 0;
  while (start < commandLine.size() && IsBlank(commandLine[start]))
    ++start;
  std::string_view line = commandLine.substr(start);
  if (line.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }

  std::string programFile;
  std::string_view rest;
  if (line.front() == '"') {
    const auto close = line.find('"', 1);
    const std::string_view name =
        line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    programFile = ResolveProgram(name);
    rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
  } else {
    // Unquoted: each blank might end the program's name; the first prefix naming a file wins.
    size_t end = 0;
    while (true) {
      end = line.find_first_of(" \t", end);
      const std::string_view prefix = line.substr(0, end);
      programFile = ResolveProgram(prefix);
      if (!programFile.empty()) {
        rest = end == std::string_view::npos ? std::string_view() : line.substr(end);
        break;
      }
      if (end == std::string_view::npos)
        break;
      while (end < line.size() && IsBlank(line[end]))
        ++end;
    }
  }
  if (programFile.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }

  std::vector<std::string> arguments = CommandLineToArgv("x " + std::string(rest));
  arguments[0] = programFile;
  std::vector<char*> argv;
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The exit-code pipe: the child's end stays open across exec under its own number.
  int exitPipe[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  std::vector<std::string> environment;
  const std::string variablePrefix = std::string(kExitCodeFdVariable) + "=";
  for (char** entry = environ; entry && *entry; ++entry)
    if (std::string_view(*entry).rfind(variablePrefix, 0) != 0)
      environment.emplace_back(*entry);
  if (::pipe2(exitPipe, O_CLOEXEC) == 0) {
    ::fcntl(exitPipe[0], F_SETFL, O_NONBLOCK);
    ::posix_spawn_file_actions_adddup2(&actions, exitPipe[1], exitPipe[1]);
    environment.push_back(variablePrefix + std::to_string(exitPipe[1]));
  }
  std::vector<char*> envp;
  for (auto& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  // A group of its own, so that stopping the program reaches whatever it starts. It starts as a
  // program started afresh: no signal blocked (our threads block the application's signals) and
  // every signal at its default (not ignored because the application ignores it).
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t all;
  sigfillset(&all);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  pid_t pid = 0;
  const int error =
      ::posix_spawn(&pid, programFile.c_str(), &actions, &attributes, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (exitPipe[1] >= 0)
    ::close(exitPipe[1]);
  if (error != 0) {
    if (exitPipe[0] >= 0)
      ::close(exitPipe[0]);
    SetLastError(ErrorFromErrno(error));
    return false;
  }
  AddGroup(pid);
  process.pid_ = pid;
  process.exitPipe_ = exitPipe[0];
  process.child_ = true;
  process.pidFd_ = OpenPidFd(pid);
  SetLastError(ERROR_SUCCESS);
  return true;
}

uint32_t WinExec(std::string_view commandLine, uint32_t /*show*/)
{
  ProcessHandle process;
  if (!CreateProcess(commandLine, process)) {
    const uint32_t error = GetLastError();
    return error != 0 && error < 32 ? error : ERROR_FILE_NOT_FOUND;
  }
  process.Wait(kInputIdleMs);
  return 33;
}

ProcessHandle OpenProcess(int32_t processId)
{
  ReapOrphans();
  ProcessHandle process;
  if (processId <= 0 || (::kill(processId, 0) != 0 && errno != EPERM)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return process;
  }
  process.pid_ = processId;
  process.child_ = ParentOf(processId) == ::getpid();
  process.pidFd_ = OpenPidFd(processId);
  SetLastError(ERROR_SUCCESS);
  return process;
}

std::vector<int32_t> EnumProcesses()
{
  std::vector<int32_t> ids;
  DIR* folder = ::opendir("/proc");
  if (folder == nullptr)
    return ids;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    ids.push_back(static_cast<int32_t>(std::strtol(entry->d_name, nullptr, 10)));
  }
  ::closedir(folder);
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool StartedByThisProcess(int32_t processId)
{
  // A program that ended at once leaves what it started to init, but in the group we gave it.
  if (IsOurGroup(::getpgid(processId)))
    return true;
  const int32_t self = static_cast<int32_t>(::getpid());
  // A chain of parents is short; the bound only guards against a table read while it changes.
  for (int32_t id = processId, steps = 0; id > 1 && steps < 64; ++steps) {
    id = ParentOf(id);
    if (id == self)
      return true;
  }
  return false;
}

std::string ProcessImageName(int32_t processId)
{
  std::error_code ec;
  const auto target =
      std::filesystem::read_symlink("/proc/" + std::to_string(processId) + "/exe", ec);
  if (ec)
    return {};
  std::string name = target.filename().string();
  // A program replaced on disk while it runs reads "name (deleted)".
  constexpr std::string_view deleted = " (deleted)";
  if (name.size() > deleted.size() && name.ends_with(deleted))
    name.resize(name.size() - deleted.size());
  return name;
}

} // namespace win32
