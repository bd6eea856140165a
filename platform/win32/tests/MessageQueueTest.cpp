/*
 * Posts messages to the calling thread's queue and takes them out again by window and message
 * range, then shows that a second thread has a queue of its own. The queue outlives a single test,
 * so both tests drain it at the start and the end; leftovers would upset the counts.
 */
#include "platform/win32/MessageQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace win32;

// A null window with the range 0 to 0 filters nothing, so this runs until the queue is empty.
void DrainQueue()
{
  QueuedMessage message;
  while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(MessageQueueTest, PeekByRangeRemovesOnlyMatchingInOrder)
{
  DrainQueue();
  // Only the addresses of these integers matter; they serve as two distinct window handles.
  int windowA = 0;
  int windowB = 0;
  PostMessage(&windowA, WM_KEYDOWN, 1, 0);
  PostMessage(&windowA, WM_LBUTTONDOWN, 2, 0);
  PostMessage(&windowB, WM_MOUSEMOVE, 3, 0);
  PostMessage(&windowA, WM_MBUTTONDBLCLK, 4, 0);
  PostMessage(&windowA, 0x20A, 5, 0); // wheel: just past the range the acquisition drops
  ASSERT_EQ(QueuedMessageCount(), 5u);

  QueuedMessage message;
  std::vector<uintptr_t> removed;
  while (PeekMessage(message, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE))
    removed.push_back(message.wParam);
  // Both ends of the range are included, and messages come out as posted, not by number: the
  // button press (2) precedes the mouse move (3).
  EXPECT_EQ(removed, (std::vector<uintptr_t>{2, 3, 4}));

  // What is left keeps its order; peeking without removal leaves it in place.
  ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, static_cast<uint32_t>(WM_KEYDOWN));
  EXPECT_EQ(QueuedMessageCount(), 2u);
  ASSERT_TRUE(PeekMessage(message, &windowA, 0x20A, 0x20A, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_FALSE(PeekMessage(message, &windowB, 0, 0, PM_REMOVE));
  DrainQueue();
}

TEST(MessageQueueTest, EachThreadHasItsOwnQueue)
{
  DrainQueue();
  PostMessage(nullptr, WM_USER, 7, 0);
  MessageQueueId other = 0;
  // Starts at a value no empty queue reports, so the 0 below must come from the worker.
  uint32_t seenThere = 99;
  std::thread worker([&] {
    other = CurrentMessageQueue();
    seenThere = QueuedMessageCount();
  });
  worker.join();
  EXPECT_EQ(seenThere, 0u);
  EXPECT_NE(other, CurrentMessageQueue());
  // The worker's queue went with its thread.
  EXPECT_FALSE(PostThreadMessage(other, WM_USER, 0, 0));
  EXPECT_TRUE(PostThreadMessage(CurrentMessageQueue(), WM_USER + 1, 8, -1));
  QueuedMessage message;
  ASSERT_TRUE(PeekMessage(message, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(message.lParam, -1);
  EXPECT_EQ(QueuedMessageCount(), 1u);
  DrainQueue();
}

} // namespace
