/*
 * Checks the lifetime of a named mutex by how Create reports it: New for the first handle to a
 * name, AlreadyExists while another handle is open, and New again after the last one closes. This
 * is tried within one process and across a fork, and the mapping from mutex names to file names is
 * checked on its own.
 */
#include "platform/win32/NamedMutex.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "testing/TempSystemRoot.h"

namespace {

using win32::NamedMutex;

TEST(NamedMutexTest, TheFirstHandleMakesItAndLaterOnesJoinUntilAllAreClosed)
{
  velor::testing::TempSystemRoot root;
  NamedMutex::Created created{};
  auto first = NamedMutex::Create("zelmbridge.dll", created);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(created, NamedMutex::Created::New);

  auto second = NamedMutex::Create("zelmbridge.dll", created);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(created, NamedMutex::Created::AlreadyExists);

  // Another name is another mutex.
  auto other = NamedMutex::Create("Other\\Name", created);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(created, NamedMutex::Created::New);

  // The mutex lives while any handle does.
  EXPECT_TRUE(first->Close());
  // A handle closes only once; the second call reports false and leaves the mutex to the handle
  // still open.
  EXPECT_FALSE(first->Close());
  auto third = NamedMutex::Create("zelmbridge.dll", created);
  EXPECT_EQ(created, NamedMutex::Created::AlreadyExists);
  second.reset();
  third.reset();
  auto fresh = NamedMutex::Create("zelmbridge.dll", created);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(created, NamedMutex::Created::New);
}

TEST(NamedMutexTest, AnotherProcessSeesTheMutexAndItsEnd)
{
  velor::testing::TempSystemRoot root;
  NamedMutex::Created created{};
  auto held = NamedMutex::Create("shared-name", created);
  ASSERT_NE(held, nullptr);
  // Asks from a forked child and returns its exit code: 1 if the mutex existed, 0 if the child
  // made it, 2 if it got no handle, -1 if it did not exit normally. Leaving by _exit skips
  // destructors, including that of the inherited held.
  auto childSees = [] {
    const pid_t child = ::fork();
    if (child == 0) {
      NamedMutex::Created seen{};
      auto handle = NamedMutex::Create("shared-name", seen);
      ::_exit(handle == nullptr ? 2 : (seen == NamedMutex::Created::AlreadyExists ? 1 : 0));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(childSees(), 1);
  held.reset();
  EXPECT_EQ(childSees(), 0);
}

TEST(NamedMutexTest, NamesBecomePlainFileNames)
{
  EXPECT_EQ(win32::NamedMutexFile("Global\\a/b"), "Global_a_b.lock");
  // Names that are empty or just dots get a leading underscore: "_", ".." and ".lock" join to
  // "_...lock".
  EXPECT_EQ(win32::NamedMutexFile(".."), "_...lock");
  EXPECT_EQ(win32::NamedMutexFile(""), "_.lock");
}

} // namespace
