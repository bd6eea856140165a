#pragma once

#include <cstdint>

// Per-thread message queues: every thread that posts or peeks gets its own queue on first use.
// A message names a window (any pointer-sized value; null for a thread message), a message code
// and two parameters. Peeking filters by window and by an inclusive range of codes, as the
// Windows call does: a range of 0..0 takes every code, a null window every window.
namespace win32 {

using WindowHandle = void*;
using MessageQueueId = uint64_t;

// Message codes the system posts or filters.
enum MessageCode : uint32_t
{
  WM_NULL = 0x0000,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_MOUSEFIRST = 0x0200,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_USER = 0x0400,
};

enum PeekFlag : uint32_t
{
  PM_NOREMOVE = 0,
  PM_REMOVE = 1,
};

struct QueuedMessage
{
  WindowHandle window = nullptr;
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// The queue of the calling thread (created when it does not exist yet).
MessageQueueId CurrentMessageQueue();

// Appends a message to the calling thread's queue.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Appends a message to another thread's queue; false when that queue does not exist (any more).
bool PostThreadMessage(MessageQueueId queue, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The first message of the calling thread's queue that matches the window and the range, in
// posting order; with PM_REMOVE it leaves the queue. False when none matches.
bool PeekMessage(QueuedMessage& out, WindowHandle window, uint32_t first, uint32_t last,
                 uint32_t flags);

// Number of messages waiting in the calling thread's queue.
uint32_t QueuedMessageCount();

} // namespace win32
