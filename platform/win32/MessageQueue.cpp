#include "platform/win32/MessageQueue.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace win32 {

namespace {

struct Queue
{
  std::mutex mutex;
  std::deque<QueuedMessage> messages;
};

// Queues by id. A thread's queue is owned by its thread-local holder and unregistered when the
// thread ends, so a post to a finished thread fails instead of piling up.
struct QueueTable
{
  std::mutex mutex;
  std::map<MessageQueueId, std::shared_ptr<Queue>> queues;
};

QueueTable& Table()
{
  static QueueTable table;
  return table;
}

std::atomic<MessageQueueId> gNextQueueId{1};

struct ThreadQueue
{
  ThreadQueue() : id(gNextQueueId++), queue(std::make_shared<Queue>())
  {
    QueueTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.queues[id] = queue;
  }
  ~ThreadQueue()
  {
    QueueTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.queues.erase(id);
  }
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  MessageQueueId id;
  std::shared_ptr<Queue> queue;
};

ThreadQueue& OwnQueue()
{
  thread_local ThreadQueue own;
  return own;
}

bool Matches(const QueuedMessage& message, WindowHandle window, uint32_t first, uint32_t last)
{
  if (window != nullptr && message.window != window)
    return false;
  if (first == 0 && last == 0)
    return true;
  return message.message >= first && message.message <= last;
}

} // namespace

MessageQueueId CurrentMessageQueue()
{
  return OwnQueue().id;
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  Queue& queue = *OwnQueue().queue;
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.messages.push_back(QueuedMessage{window, message, wParam, lParam});
  return true;
}

bool PostThreadMessage(MessageQueueId id, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  std::shared_ptr<Queue> queue;
  {
    QueueTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.queues.find(id);
    if (found == table.queues.end())
      return false;
    queue = found->second;
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->messages.push_back(QueuedMessage{nullptr, message, wParam, lParam});
  return true;
}

bool PeekMessage(QueuedMessage& out, WindowHandle window, uint32_t first, uint32_t last,
                 uint32_t flags)
{
  Queue& queue = *OwnQueue().queue;
  std::lock_guard<std::mutex> lock(queue.mutex);
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
    if (!Matches(*it, window, first, last))
      continue;
    out = *it;
    if ((flags & PM_REMOVE) != 0)
      queue.messages.erase(it);
    return true;
  }
  return false;
}

uint32_t QueuedMessageCount()
{
  Queue& queue = *OwnQueue().queue;
  std::lock_guard<std::mutex> lock(queue.mutex);
  return static_cast<uint32_t>(queue.messages.size());
}

} // namespace win32
