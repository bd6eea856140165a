// Where the toolkit's own log goes. DCMTK logs to standard error by default, a line or more for
// every malformed element it meets: a host that reads many bad files would see its error stream
// grow without bound. The toolkit's log is one per process, though, and many hosts link DCMTK
// and configure it themselves, so the library never changes it for good: only while one of its
// calls runs does it stand in front of the loggers' appenders, and only the messages of the
// threads inside such a call are kept from them (errors go to the debugger output, the rest is
// dropped). Every other thread's messages reach the host's appenders as before.
//
// The log may be shared with other code that stands in front of the same appenders, another copy
// of this library loaded from another folder among them, each coming and going in its own time.
// So the library takes out exactly what it put in, wherever that stands by then: its filter from
// each appender's chain, behind whatever others put in front of it meanwhile, and its appender
// from the root. It filters no appender of the library's own (of any copy). When the last call
// returns nothing of this module is referenced by the toolkit, which may outlive it.
#pragma once

namespace velor::dcmacc {

// Holds the toolkit's messages from this thread back from the host's log while it lives. Put one
// around every piece of work that calls into the toolkit; they nest.
class ToolkitLogScope
{
public:
  ToolkitLogScope() noexcept;
  ~ToolkitLogScope();
  ToolkitLogScope(const ToolkitLogScope&) = delete;
  ToolkitLogScope& operator=(const ToolkitLogScope&) = delete;
};

} // namespace velor::dcmacc
