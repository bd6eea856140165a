/*
 * Pins down the waiting rules of events and threads: what a wait returns, and which events it
 * consumes. Most waits use a zero timeout, so they only poll the state left by the calls before
 * them. The thread tests use events to hold a thread at a known point.
 */
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"

namespace {

TEST(EventTest, AutoResetIsConsumedByOneWaitManualResetStays)
{
  // The first argument selects manual reset, the second the initial state. This one starts
  // signalled, so the first wait succeeds and uses the signal up.
  win32::Event autoEvent(false, true);
  EXPECT_EQ(autoEvent.Wait(0), win32::WAIT_OBJECT_0);
  EXPECT_EQ(autoEvent.Wait(0), win32::WAIT_TIMEOUT);

  win32::Event manualEvent(true, false);
  EXPECT_EQ(manualEvent.Wait(1), win32::WAIT_TIMEOUT);
  manualEvent.Set();
  EXPECT_EQ(manualEvent.Wait(0), win32::WAIT_OBJECT_0);
  EXPECT_EQ(manualEvent.Wait(0), win32::WAIT_OBJECT_0);
  manualEvent.Reset();
  EXPECT_EQ(manualEvent.Wait(0), win32::WAIT_TIMEOUT);
}

TEST(EventTest, WaitOnSeveralGivesTheFirstSignalledAndResetsOnlyIt)
{
  win32::Event stop(true, false);
  win32::Event a(false, false);
  win32::Event b(false, false);
  EXPECT_EQ(win32::WaitForEvents({&stop, &a, &b}, false, 0), win32::WAIT_TIMEOUT);
  a.Set();
  b.Set();
  // Both a and b are signalled; the lower index wins, giving 1. b keeps its signal, so the next
  // call gives 2.
  EXPECT_EQ(win32::WaitForEvents({&stop, &a, &b}, false, 0), win32::WAIT_OBJECT_0 + 1);
  EXPECT_EQ(win32::WaitForEvents({&stop, &a, &b}, false, 0), win32::WAIT_OBJECT_0 + 2);
  EXPECT_EQ(win32::WaitForEvents({&stop, &a, &b}, false, 0), win32::WAIT_TIMEOUT);

  // Waiting for all needs every one at once; the auto-reset ones are consumed together.
  a.Set();
  // stop is not signalled yet, so this times out and must leave a signalled; otherwise the next
  // wait for both would time out too.
  EXPECT_EQ(win32::WaitForEvents({&stop, &a}, true, 0), win32::WAIT_TIMEOUT);
  stop.Set();
  EXPECT_EQ(win32::WaitForEvents({&stop, &a}, true, 0), win32::WAIT_OBJECT_0);
  EXPECT_EQ(a.Wait(0), win32::WAIT_TIMEOUT);
  EXPECT_EQ(stop.Wait(0), win32::WAIT_OBJECT_0);

  // An empty list or a null entry is an error, reported at once and distinct from a timeout.
  EXPECT_EQ(win32::WaitForEvents({}, false, 0), win32::WAIT_FAILED);
  EXPECT_EQ(win32::WaitForEvents({&a, nullptr}, false, 0), win32::WAIT_FAILED);
}

// An auto-reset event used as a lock (created signalled) keeps a counter exact between threads,
// and every signal wakes exactly one waiter.
TEST(EventTest, AutoResetEventAsLockBetweenThreads)
{
  win32::Event lock(false, true);
  int counter = 0;
  std::vector<win32::Thread> threads(4);
  for (win32::Thread& thread : threads) {
    ASSERT_TRUE(thread.Start([&] {
      for (int i = 0; i < 1000; ++i) {
        lock.Wait(win32::INFINITE);
        ++counter;
        lock.Set();
      }
      return 0u;
    }));
  }
  for (win32::Thread& thread : threads) {
    EXPECT_EQ(thread.Wait(win32::INFINITE), win32::WAIT_OBJECT_0);
  }
  EXPECT_EQ(counter, 4000);
}

TEST(ThreadTest, ExitCodeAndTimedWait)
{
  win32::Event release(true, false);
  win32::Thread thread;
  EXPECT_EQ(thread.Wait(0), win32::WAIT_FAILED);
  ASSERT_TRUE(thread.Start([&] {
    release.Wait(win32::INFINITE);
    return 0x80004005u;
  }));
  // The first function is still held by release, so this second start surely meets a running
  // thread and is refused.
  EXPECT_FALSE(thread.Start([] { return 0u; }));
  EXPECT_EQ(thread.Wait(5), win32::WAIT_TIMEOUT);
  EXPECT_EQ(thread.GetExitCode(), win32::STILL_ACTIVE);
  release.Set();
  EXPECT_EQ(thread.Wait(win32::INFINITE), win32::WAIT_OBJECT_0);
  EXPECT_EQ(thread.GetExitCode(), 0x80004005u);
}

TEST(ThreadTest, TickCountAdvances)
{
  const uint32_t start = win32::GetTickCount();
  win32::Sleep(20);
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32.
  EXPECT_GE(win32::GetTickCount() - start, 20u);
}

} // namespace
