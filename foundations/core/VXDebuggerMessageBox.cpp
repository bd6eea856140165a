/*
 * Each output piece opens its own message box; a located message ends with one holding only the
 * line break.
 */
#include "foundations/core/VXDebuggerMessageBox.h"

#include "platform/win32/MessageBox.h"

std::string VXDebuggerMessageBox::Caption() const
{
  return (Name().empty() ? std::string("VXDebugger") : Name()) + " : " + FormatLocation(true);
}

void VXDebuggerMessageBox::Output(const std::string& text)
{
  win32::MessageBox(text, Caption(), win32::MB_OK);
}
