#pragma once

#include <cstdint>
#include <functional>

#include "platform/win32/MessageQueue.h"

// Windows with synchronous messages. A window is a registered handler; sending a message calls
// it at once, on the sender's thread, and gives its answer back. A window handle is the address
// of a small record of fixed layout holding a plain function and its context, so a module that
// did not create the window (a bridge library sending to its host's window) reaches the handler
// through the handle alone, as a Windows handle works across libraries. The records of one
// module stay allocated until the module goes, so a handle of a destroyed window still reads as
// "no window" instead of reaching freed memory.
namespace win32 {

using WindowResult = intptr_t;
using WindowProcedure = WindowResult (*)(void* context, WindowHandle window, uint32_t message,
                                         uintptr_t wParam, intptr_t lParam);
using WindowHandler =
    std::function<WindowResult(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

// A window whose messages go to a plain procedure with its context; null when memory runs out.
WindowHandle CreateWindow(WindowProcedure procedure, void* context);
// False for a null handle or one that is not (any more) a window.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// Calls the window's procedure and answers its result; 0 for a handle that is not a window.
WindowResult SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A window owned by an object: created with a handler, destroyed with the object.
class Window
{
public:
  explicit Window(WindowHandler handler);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle Handle() const { return handle_; }

private:
  static WindowResult Dispatch(void* context, WindowHandle window, uint32_t message,
                               uintptr_t wParam, intptr_t lParam);
  WindowHandler handler_;
  WindowHandle handle_ = nullptr;
};

} // namespace win32
