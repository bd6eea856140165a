/*
 * Routes message boxes and debugger text each to a replaceable handler, with a default that asks
 * nobody. One mutex guards both handlers: a caller copies the handler under it and runs the copy
 * after letting go, so a handler can be replaced while an earlier copy is still running. The log
 * pointer is atomic and needs no lock.
 */
#include "platform/win32/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace win32 {

namespace {

std::mutex gHandlerMutex;
MessageBoxHandler gMessageBoxHandler;
DebugOutputHandler gDebugOutputHandler;
std::atomic<MessageBoxLog> gMessageBoxLog{nullptr};

void WriteToStderr(const std::string& text)
{
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

int32_t DefaultMessageBox(const std::string& text, const std::string& caption, uint32_t style)
{
  WriteToStderr("[" + caption + "] " + text + "\n");
  if (MessageBoxLog log = gMessageBoxLog.load())
    log(text, caption);
  return DefaultMessageBoxAnswer(style);
}

void DefaultDebugOutput(const std::string& text)
{
  // The environment is read once, at the first default output; later changes to the variable have
  // no effect.
  static const bool toStderr = std::getenv("VELOR_DEBUG_OUTPUT") != nullptr;
  if (toStderr)
    WriteToStderr(text);
}

} // namespace

int32_t DefaultMessageBoxAnswer(uint32_t style)
{
  // Rows are the button kinds 0 to 5, columns the default button; a box with fewer than three
  // buttons repeats its last one.
  static const int32_t buttons[6][3] = {
      {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
  };
  // Style 0x124 (MB_YESNO, question icon, second button) gives kind 4 and default button 1, so
  // IDNO; the icon bits are ignored.
  const uint32_t kind = style & 0xF;
  const uint32_t defaultButton = (style >> 8) & 0xF;
  if (kind > 5 || defaultButton > 2)
    return IDOK;
  return buttons[kind][defaultButton];
}

int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t style)
{
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> guard(gHandlerMutex);
    handler = gMessageBoxHandler;
  }
  // The handler runs outside the lock so it may itself show a box or write debugger output.
  if (handler)
    return handler(text, caption, style);
  return DefaultMessageBox(text, caption, style);
}

void SetMessageBoxLog(MessageBoxLog log)
{
  gMessageBoxLog.store(log);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
  std::lock_guard<std::mutex> guard(gHandlerMutex);
  // Moved out to the caller, so that the old handler's captured objects are not destroyed under
  // the lock.
  MessageBoxHandler previous = std::move(gMessageBoxHandler);
  gMessageBoxHandler = std::move(handler);
  return previous;
}

void OutputDebugString(const std::string& text)
{
  DebugOutputHandler handler;
  {
    std::lock_guard<std::mutex> guard(gHandlerMutex);
    handler = gDebugOutputHandler;
  }
  if (handler)
    handler(text);
  else
    DefaultDebugOutput(text);
}

DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler)
{
  std::lock_guard<std::mutex> guard(gHandlerMutex);
  DebugOutputHandler previous = std::move(gDebugOutputHandler);
  gDebugOutputHandler = std::move(handler);
  return previous;
}

} // namespace win32
