#pragma once

#include "foundations/core/VXDebuggerString.h"

// Shows every piece of a debug message in a message box captioned with the component name
// (or "VXDebugger") and the short source location.
class VXDebuggerMessageBox : public VXDebuggerString
{
public:
  using VXDebuggerString::VXDebuggerString;

  std::string Caption() const;

protected:
  void Output(const std::string& text) override;
};
