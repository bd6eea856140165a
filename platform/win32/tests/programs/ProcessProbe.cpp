// A program for the process tests: "ProcessProbe <file> <action> [arguments...]" writes every
// argument after the action to <file>, separated by zero bytes, then acts:
//   exit:N      ends with exit code N
//   exitcode:N  ends through ExitProcess with the Windows exit code N (decimal, may be negative)
//   sleep:MS    sleeps, then ends with 0
//   crash       ends by a segmentation fault
//   spawn:MS    starts itself with sleep:MS (not waiting), writes the new id to <file>.pid, ends
#include <spawn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win32/Process.h"

extern char** environ;

int main(int argc, char** argv)
{
  if (argc < 3)
    return 100;
  const std::string file = argv[1];
  const std::string action = argv[2];
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 3; i < argc; ++i)
      out << argv[i] << '\0';
  }
  if (action.rfind("exitcode:", 0) == 0)
    win32::ExitProcess(static_cast<uint32_t>(std::strtoll(action.c_str() + 9, nullptr, 10)));
  if (action.rfind("exit:", 0) == 0)
    return std::atoi(action.c_str() + 5);
  if (action.rfind("sleep:", 0) == 0) {
    ::usleep(static_cast<useconds_t>(std::atoi(action.c_str() + 6)) * 1000);
    return 0;
  }
  if (action == "crash") {
    std::signal(SIGSEGV, SIG_DFL);
    ::raise(SIGSEGV);
    return 101;
  }
  if (action.rfind("spawn:", 0) == 0) {
    std::string sleep = "sleep:" + action.substr(6);
    std::string child = file + ".child";
    char* childArgv[] = {argv[0], child.data(), sleep.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, childArgv, environ) != 0)
      return 102;
    std::ofstream(file + ".pid") << pid;
    return 0;
  }
  return 103;
}
