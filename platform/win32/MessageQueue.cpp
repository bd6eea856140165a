#include "platform/win32/MessageQueue.h"

#include <pthread.h>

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

// Queues by id, and the key that holds each thread's queue id. The key's destructor drops a
// thread's queue when the thread ends, so a post to a finished thread fails instead of piling
// up. A key, unlike a thread_local object with a destructor, does not keep this module loaded
// until every thread that once touched a queue has ended: the module that holds this code (a
// TWAIN source among them) can be unloaded when it is closed. The key goes with the module.
struct QueueTable
{
  QueueTable() { keyMade = pthread_key_create(&key, &ThreadEnded) == 0; }
  ~QueueTable()
  {
    // After the key's destructor of any thread that has just ended (a detached acquisition
    // thread, when the process exits).
    std::lock_guard<std::mutex> lock(mutex);
    if (keyMade) {
      pthread_key_delete(key);
    }
  }
  QueueTable(const QueueTable&) = delete;
  QueueTable& operator=(const QueueTable&) = delete;

  static void ThreadEnded(void* value);

  std::mutex mutex;
  std::map<MessageQueueId, std::shared_ptr<Queue>> queues;
  pthread_key_t key{};
  bool keyMade = false;
};

QueueTable& Table()
{
  static QueueTable table;
  return table;
}

void QueueTable::ThreadEnded(void* value)
{
  QueueTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.queues.erase(static_cast<MessageQueueId>(reinterpret_cast<uintptr_t>(value)));
}

std::atomic<MessageQueueId> gNextQueueId{1};

struct OwnQueueRef
{
  MessageQueueId id;
  std::shared_ptr<Queue> queue;
};

// The calling thread's queue, made on first use.
OwnQueueRef OwnQueue()
{
  QueueTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto id = static_cast<MessageQueueId>(
      table.keyMade ? reinterpret_cast<uintptr_t>(pthread_getspecific(table.key)) : 0);
  if (id != 0) {
    const auto found = table.queues.find(id);
    if (found != table.queues.end()) {
      return OwnQueueRef{id, found->second};
    }
  }
  id = gNextQueueId++;
  auto queue = std::make_shared<Queue>();
  table.queues[id] = queue;
  if (table.keyMade) {
    pthread_setspecific(table.key, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  }
  return OwnQueueRef{id, queue};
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
  const std::shared_ptr<Queue> own = OwnQueue().queue;
  Queue& queue = *own;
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
  const std::shared_ptr<Queue> own = OwnQueue().queue;
  Queue& queue = *own;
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
  const std::shared_ptr<Queue> own = OwnQueue().queue;
  Queue& queue = *own;
  std::lock_guard<std::mutex> lock(queue.mutex);
  return static_cast<uint32_t>(queue.messages.size());
}

} // namespace win32
