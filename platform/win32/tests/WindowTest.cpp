/*
 * Checks that a sent message runs the window's handler inside the call and returns its answer,
 * without passing through the queue. Windows are made both through the Window class, with a lambda
 * as handler, and through CreateWindow, with a procedure and a context pointer.
 */
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace win32;

struct Sent
{
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

TEST(WindowTest, SendCallsTheHandlerAtOnceAndGivesItsAnswer)
{
  std::vector<Sent> seen;
  Window window([&](uint32_t message, uintptr_t wParam, intptr_t lParam) -> WindowResult {
    seen.push_back({message, wParam, lParam});
    return message == 0x721 ? 5 : 0;
  });
  ASSERT_NE(window.Handle(), nullptr);
  EXPECT_TRUE(IsWindow(window.Handle()));
  EXPECT_EQ(SendMessage(window.Handle(), 0x721, 1, 2), 5);
  EXPECT_EQ(SendMessage(window.Handle(), 0x722, 0, 3), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, 0x721u);
  EXPECT_EQ(seen[1].lParam, 3);
  // Nothing was queued: the message went straight to the handler.
  EXPECT_EQ(QueuedMessageCount(), 0u);
}

// A handler may send to its own window again (the bridge answers from inside a host call).
TEST(WindowTest, AHandlerMaySendAgainFromInsideItself)
{
  int depth = 0;
  // Declared before the window because the handler captures it by reference, while the handle is
  // known only after construction. Message 1 sends message 2, gets 10 and returns 11, so depth
  // ends at 2.
  WindowHandle self = nullptr;
  Window window([&](uint32_t message, uintptr_t, intptr_t) -> WindowResult {
    ++depth;
    if (message == 1)
      return SendMessage(self, 2, 0, 0) + 1;
    return 10;
  });
  self = window.Handle();
  EXPECT_EQ(SendMessage(self, 1, 0, 0), 11);
  EXPECT_EQ(depth, 2);
}

TEST(WindowTest, NoWindowAnswersZeroAndADestroyedOneIsGone)
{
  EXPECT_EQ(SendMessage(nullptr, 1, 0, 0), 0);
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(DestroyWindow(nullptr));
  int calls = 0;
  // Captures nothing; its counter arrives through the context pointer given to CreateWindow.
  auto procedure = [](void* context, WindowHandle, uint32_t, uintptr_t, intptr_t) -> WindowResult {
    ++*static_cast<int*>(context);
    return 1;
  };
  WindowHandle handle = CreateWindow(procedure, &calls);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(SendMessage(handle, 1, 0, 0), 1);
  EXPECT_TRUE(DestroyWindow(handle));
  EXPECT_FALSE(DestroyWindow(handle));
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(SendMessage(handle, 1, 0, 0), 0);
  // Only the send before DestroyWindow reached the procedure; the later one gave 0 without calling
  // it.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(CreateWindow(nullptr, nullptr), nullptr);
}

} // namespace
