/*
 * Keeps window records in a table and hands out their addresses as handles. Creating and
 * destroying go through the table under its lock, while sending reads the record straight through
 * the handle. Destroying marks a record dead and leaves it allocated. The Window class ties a
 * record to an object by passing itself as the context of a static procedure.
 */
#include "platform/win32/Window.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace win32 {
namespace {

// The layout every module reads a handle with; only plain fields of fixed meaning.
struct WindowRecord
{
  uint64_t signature;
  WindowProcedure procedure;
  void* context;
};

constexpr uint64_t kLiveWindow = 0x574F444E49575256ull; // "VRWINDOW"
constexpr uint64_t kDeadWindow = 0x44414544444E4957ull;

struct WindowTable
{
  std::mutex lock;
  // Held by pointer so that a record keeps its address when the vector grows; the handles depend
  // on it.
  std::vector<std::unique_ptr<WindowRecord>> records;
};

WindowTable& Table()
{
  static WindowTable table;
  return table;
}

WindowRecord* Record(WindowHandle window)
{
  // Reading the signature dereferences the handle, so it must be null or point to a record that is
  // still allocated.
  auto* record = static_cast<WindowRecord*>(window);
  if (record == nullptr || record->signature != kLiveWindow || record->procedure == nullptr)
    return nullptr;
  return record;
}

} // namespace

WindowHandle CreateWindow(WindowProcedure procedure, void* context)
{
  if (procedure == nullptr)
    return nullptr;
  std::unique_ptr<WindowRecord> record(new (std::nothrow)
                                           WindowRecord{kLiveWindow, procedure, context});
  if (!record)
    return nullptr;
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.records.push_back(std::move(record));
  return table.records.back().get();
}

bool DestroyWindow(WindowHandle window)
{
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  for (const auto& record : table.records) {
    // The handle is only compared here, so one that is not in this table gives false, as does a
    // second destroy.
    if (record.get() == window && record->signature == kLiveWindow) {
      record->signature = kDeadWindow;
      record->procedure = nullptr;
      record->context = nullptr;
      return true;
    }
  }
  return false;
}

bool IsWindow(WindowHandle window)
{
  return Record(window) != nullptr;
}

WindowResult SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  WindowRecord* record = Record(window);
  if (record == nullptr)
    return 0;
  // No lock is held during the call, so the procedure may itself create, destroy or message
  // windows.
  return record->procedure(record->context, window, message, wParam, lParam);
}

Window::Window(WindowHandler handler) : handler_(std::move(handler))
{
  // The record keeps this object's address, which stays valid because a Window can be neither
  // copied nor moved.
  handle_ = CreateWindow(&Window::Dispatch, this);
}

Window::~Window()
{
  DestroyWindow(handle_);
}

WindowResult Window::Dispatch(void* context, WindowHandle /*window*/, uint32_t message,
                              uintptr_t wParam, intptr_t lParam)
{
  auto* self = static_cast<Window*>(context);
  // An empty handler answers 0; calling an empty std::function would throw.
  return self->handler_ ? self->handler_(message, wParam, lParam) : 0;
}

} // namespace win32
