#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/WaitCodes.h"

// Processes as the Windows calls see them. A command line is one text, split by the rules of
// CommandLineToArgv and started with posix_spawn, never through a shell. A handle waits with or
// without a time-out and reads the exit code. A process that is not our child can be opened by id
// and waited for as well (its exit code cannot be read).
//
// Exit codes. A Windows program ends with a 32-bit code, a Linux one with 8 bits of status, yet
// the scanner programs say "nothing collected" with -1 or 1001. So every child that CreateProcess
// starts gets an exit-code pipe, its descriptor named by the environment variable
// VELOR_EXIT_CODE_FD, and a program that ends through ExitProcess writes its whole code there
// (in decimal) before it ends with the code's low 8 bits. The handle reads:
//   - the code written to the pipe, when the program ended normally with that code's low 8 bits;
//   - otherwise the exit status (0 to 255): a program that returns from main or calls exit();
//   - the matching Windows exception code for a program ended by a signal (a crash).
// So ExitProcess(0xFFFFFFFF) reads as -1 (0xFFFFFFFF), ExitProcess(1001) as 1001, while exit(-1)
// without the pipe reads as 255.
namespace win32 {

// Exit codes of a process ended by a signal.
enum ExceptionExitCode : uint32_t
{
  EXIT_CODE_ACCESS_VIOLATION = 0xC0000005,    // SIGSEGV, SIGBUS
  EXIT_CODE_ILLEGAL_INSTRUCTION = 0xC000001D, // SIGILL
  EXIT_CODE_DIVIDE_BY_ZERO = 0xC0000094,      // SIGFPE
  EXIT_CODE_ABORT = 3,                        // SIGABRT, as abort() ends a Windows program
  EXIT_CODE_TERMINATED = 0xC000013A,          // SIGTERM, SIGKILL, SIGINT and the rest
};

// The arguments of a command line by the CommandLineToArgv rules: the first (the program) runs
// to the first blank or is quoted, without escapes; in the others 2n backslashes before a quote
// give n backslashes and toggle quoting, 2n+1 give n backslashes and a literal quote, and other
// backslashes stand for themselves.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

// One argument written so that CommandLineToArgv gives it back unchanged (quoted only when it
// is empty or holds a blank, tab or quote).
std::string QuoteArgument(std::string_view argument);
// The program part of a command line: quoted when it holds a blank (it cannot hold a quote).
std::string QuoteProgramPath(std::string_view path);

// An owned process handle. Closing it neither ends the process nor loses a child's exit status.
class ProcessHandle
{
public:
  ProcessHandle() = default;
  ~ProcessHandle();
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  bool Valid() const { return pid_ > 0; }
  int32_t Id() const { return pid_; }
  // WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT, or WAIT_FAILED without a process.
  uint32_t Wait(uint32_t timeoutMs);
  // STILL_ACTIVE while it runs; false for a process that is not our child once it has ended.
  bool GetExitCode(uint32_t& code);
  // Stops the process with every process it started: each is asked to end (SIGTERM), whatever
  // still runs after a short grace is killed (SIGKILL), and the call returns once they have
  // ended (a child of ours reaped). What it started is what runs below it and, for a program
  // that CreateProcess started (or one that such a program started), its whole process group.
  // False for a process that has already ended.
  bool Terminate();
  void Close();

private:
  friend bool CreateProcess(std::string_view, ProcessHandle&);
  friend ProcessHandle OpenProcess(int32_t);
  bool Poll(uint32_t timeoutMs);
  void Reap(int status);

  int32_t pid_ = 0;
  int pidFd_ = -1;
  int exitPipe_ = -1; // read end of the child's exit-code pipe
  bool child_ = false;
  bool ended_ = false;
  bool exitKnown_ = false;
  uint32_t exitCode_ = STILL_ACTIVE;
};

// Starts the program the command line names with the arguments that follow it, in the caller's
// folder and environment, as the leader of a new process group, with no signal blocked and every
// signal at its default whichever thread starts it. An unquoted program part holding
// blanks is resolved as Windows does: the shortest blank-ended prefix that names a file wins.
// Windows drive paths map below the system root. False with the last error set when nothing could
// be started.
bool CreateProcess(std::string_view commandLine, ProcessHandle& process);

// The simple launcher: starts the command line and returns once the program is ready for
// input; a program without a message loop counts as ready when it ends or after five seconds.
// Above 31 on success, else a Windows error code (2 file not found, 5 access denied).
uint32_t WinExec(std::string_view commandLine, uint32_t show);

// Opens any running process by id (ours or not); invalid when it does not exist.
ProcessHandle OpenProcess(int32_t processId);

// Ids of the running processes, through /proc.
std::vector<int32_t> EnumProcesses();
// File name (no folder) of a process's program, empty when it cannot be read.
std::string ProcessImageName(int32_t processId);
// Whether this process started the process: it descends from this one, or it is in the group of
// a program this process started (also once that program has ended).
bool StartedByThisProcess(int32_t processId);

// Translates a Linux wait status into a Windows exit code.
uint32_t ExitCodeFromStatus(int status);

// Whether an exit code is one that a signal gave (a crashed or killed program), not a code the
// program chose.
bool IsExceptionExitCode(uint32_t code);

// Ends the calling program with a Windows exit code: the whole code goes to the exit-code pipe of
// a parent that started it with CreateProcess, the low 8 bits become the exit status.
[[noreturn]] void ExitProcess(uint32_t code);

// The environment variable that names the exit-code pipe's descriptor in a child.
inline constexpr const char* kExitCodeFdVariable = "VELOR_EXIT_CODE_FD";

} // namespace win32
