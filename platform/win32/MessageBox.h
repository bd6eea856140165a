#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The two diagnostic sinks of the system: message boxes and the debugger output. Neither ever
// blocks: both go to a handler that tests (or a host) can install.
namespace win32 {

// Buttons, icons and default-button choice of a message box.
enum MessageBoxStyle : uint32_t
{
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};

// The answer of a message box: the button taken.
enum MessageBoxAnswer : int32_t
{
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

using MessageBoxHandler =
    std::function<int32_t(const std::string& text, const std::string& caption, uint32_t style)>;
using DebugOutputHandler = std::function<void(const std::string& text)>;

// Shows a message box through the installed handler. The default handler writes the caption and
// the text to stderr, hands them to the message-box log and answers the box's default button.
int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t style = MB_OK);

// The button a box of this style answers when nobody is asked.
int32_t DefaultMessageBoxAnswer(uint32_t style);

// Where the default handler also records every box: the trace log installs itself here, so a
// box nobody sees still leaves its text in the module's trace. Null records nothing.
using MessageBoxLog = void (*)(const std::string& text, const std::string& caption);
void SetMessageBoxLog(MessageBoxLog log);

// Installs a handler for every later message box; an empty handler restores the default.
// Returns the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Hands one piece of text to the debugger output. Without a debugger the text is dropped, as on
// Windows; setting VELOR_DEBUG_OUTPUT in the environment sends it to stderr.
void OutputDebugString(const std::string& text);

// Installs a handler for the debugger output; an empty handler restores the default.
DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler);

} // namespace win32
