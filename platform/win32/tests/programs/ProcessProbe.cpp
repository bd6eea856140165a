// A program for the process tests: "ProcessProbe <file> <action> [arguments...]" writes every
// argument after the action to <file>, separated by zero bytes, then acts:
//   exit:N      ends with exit code N
//   exitcode:N  ends through ExitProcess with the Windows exit code N (decimal, may be negative)
//   sleep:MS    sleeps, then ends with 0
//   crash       ends by a segmentation fault
//   signal:N    ends by signal N
//   family:MS[:FAMILY_MS]
//               starts a child that ignores SIGTERM, which starts a grandchild, both sleeping
//               FAMILY_MS (default MS); writes the ids of itself, the child and the grandchild to
//               <file>.pid, one a line; then sleeps MS and ends with 0
//   spawn:MS    starts itself with sleep:MS (not waiting), writes the new id to <file>.pid, ends
//   session:MS  starts a child, which starts a grandchild that leaves the process group for a
//               session of its own (setsid); writes the ids of itself, the child and the
//               grandchild to <file>.pid; all three sleep MS and end with 0
//   tidy:MS     writes its id to <file>.pid and waits (up to a minute) to be asked to stop
//               (SIGTERM); then takes MS to put its files in order, writes <file>.tidy and ends
//               with 0
#include <spawn.h>
#include <unistd.h>

#include <ctime>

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
  if (action.rfind("signal:", 0) == 0) {
    const int signal = std::atoi(action.c_str() + 7);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
    return 104;
  }
  if (action.rfind("family:", 0) == 0) {
    // A child that ignores SIGTERM and its own child (the grandchild), both sleeping.
    char* end = nullptr;
    const long ownMs = std::strtol(action.c_str() + 7, &end, 10);
    const long familyMs = *end == ':' ? std::strtol(end + 1, nullptr, 10) : ownMs;
    int ready[2];
    if (::pipe(ready) != 0)
      return 105;
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGTERM, SIG_IGN);
      const pid_t grandchild = ::fork();
      if (grandchild == 0) {
        std::signal(SIGTERM, SIG_DFL);
        ::usleep(static_cast<useconds_t>(familyMs) * 1000);
        ::_exit(0);
      }
      [[maybe_unused]] const ssize_t put = ::write(ready[1], &grandchild, sizeof grandchild);
      ::usleep(static_cast<useconds_t>(familyMs) * 1000);
      ::_exit(0);
    }
    pid_t grandchild = 0;
    if (child < 0 || ::read(ready[0], &grandchild, sizeof grandchild) != sizeof grandchild)
      return 106;
    std::ofstream(file + ".pid") << ::getpid() << "\n" << child << "\n" << grandchild << "\n";
    ::usleep(static_cast<useconds_t>(ownMs) * 1000);
    return 0;
  }
  if (action.rfind("session:", 0) == 0) {
    const useconds_t sleepUs = static_cast<useconds_t>(std::atoi(action.c_str() + 8)) * 1000;
    int ready[2];
    if (::pipe(ready) != 0)
      return 105;
    const pid_t child = ::fork();
    if (child == 0) {
      const pid_t grandchild = ::fork();
      if (grandchild == 0) {
        ::setsid();
        ::usleep(sleepUs);
        ::_exit(0);
      }
      [[maybe_unused]] const ssize_t put = ::write(ready[1], &grandchild, sizeof grandchild);
      ::usleep(sleepUs);
      ::_exit(0);
    }
    pid_t grandchild = 0;
    if (child < 0 || ::read(ready[0], &grandchild, sizeof grandchild) != sizeof grandchild)
      return 106;
    // Written once the grandchild has its own session, so a reader sees it outside our group.
    while (::getsid(grandchild) != grandchild)
      ::usleep(1000);
    std::ofstream(file + ".pid") << ::getpid() << "\n" << child << "\n" << grandchild << "\n";
    ::usleep(sleepUs);
    return 0;
  }
  if (action.rfind("tidy:", 0) == 0) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    std::ofstream(file + ".pid") << ::getpid() << "\n";
    const timespec minute{60, 0};
    if (::sigtimedwait(&stop, nullptr, &minute) != SIGTERM)
      return 107;
    ::usleep(static_cast<useconds_t>(std::atoi(action.c_str() + 5)) * 1000);
    std::ofstream(file + ".tidy") << "in order\n";
    // At once: a leak check at exit could outlast the grace on a busy machine.
    ::_exit(0);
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
