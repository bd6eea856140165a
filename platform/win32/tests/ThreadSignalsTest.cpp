// The asynchronous signals belong to the application: a thread of ours blocks them, and a program
// started from such a thread starts as a program started afresh (none blocked, none ignored). The
// masks are read where the kernel shows them, in /proc.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/win32/Process.h"
#include "platform/win32/Thread.h"
#include "testing/TempSystemRoot.h"
#include "testing/Within.h"

namespace thread_signals_test {
namespace {

// A signal mask of a /proc status file ("SigBlk:\t0000000000010000"): bit n-1 is signal n.
uint64_t StatusMask(const std::string& statusFile, const std::string& field)
{
  std::ifstream in(statusFile);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  ADD_FAILURE() << "no " << field << " in " << statusFile;
  return 0;
}

uint64_t Bit(int signal)
{
  return uint64_t{1} << (signal - 1);
}

std::string ThreadStatus()
{
  return "/proc/self/task/" + std::to_string(::gettid()) + "/status";
}

TEST(ThreadSignals, AThreadOfOursBlocksTheApplicationsSignalsAndAProgramItStartsNone)
{
  uint64_t asynchronous = 0;
  for (const int signal :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD, SIGWINCH})
    asynchronous |= Bit(signal);

  // The starting thread blocks none of them, and the application ignores one.
  sigset_t none;
  sigemptyset(&none);
  sigset_t callersMask;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &none, &callersMask), 0);
  const auto previousHandler = std::signal(SIGUSR2, SIG_IGN);

  velor::testing::TempSystemRoot root;
  uint64_t threadBlocks = 0;
  uint64_t programBlocks = ~uint64_t{0};
  uint64_t programIgnores = ~uint64_t{0};
  win32::Thread thread;
  ASSERT_TRUE(thread.Start([&] {
    threadBlocks = StatusMask(ThreadStatus(), "SigBlk");
    win32::ProcessHandle program;
    if (!win32::CreateProcess(win32::QuoteProgramPath(WIN32_TEST_PROBE) + " " +
                                  win32::QuoteArgument(root / "probe") + " sleep:5000",
                              program))
      return 1u;
    // Started (exec'd) once CreateProcess returns; a sanitizer's runtime may block signals for a
    // moment while it starts its own threads.
    const std::string status = "/proc/" + std::to_string(program.Id()) + "/status";
    velor::testing::Within(std::chrono::seconds(2),
                           [&] { return (programBlocks = StatusMask(status, "SigBlk")) == 0; });
    programIgnores = StatusMask(status, "SigIgn");
    program.Terminate();
    return 0u;
  }));
  // The starting thread's own mask is as it was.
  EXPECT_EQ(StatusMask(ThreadStatus(), "SigBlk") & asynchronous, 0u);
  ASSERT_EQ(thread.Wait(10000), win32::WAIT_OBJECT_0);
  EXPECT_EQ(thread.GetExitCode(), 0u);
  std::signal(SIGUSR2, previousHandler);
  pthread_sigmask(SIG_SETMASK, &callersMask, nullptr);

  EXPECT_EQ(threadBlocks & asynchronous, asynchronous) << std::hex << threadBlocks;
  EXPECT_EQ(programBlocks, 0u) << std::hex << programBlocks;
  EXPECT_EQ(programIgnores & Bit(SIGUSR2), 0u) << std::hex << programIgnores;
}

} // namespace
} // namespace thread_signals_test
