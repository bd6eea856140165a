// Where the toolkit's own log goes. DCMTK logs to standard error by default, a line or more for
// every malformed element it meets: a host that reads many bad files would see its error stream
// grow without bound. The toolkit's log is one per process, though, and many hosts link DCMTK
// and configure it themselves, so the library never changes it for good: only while one of its
// calls runs does it put a filter in front of each appender of the loggers, which keeps the
// messages of the threads inside such a call from them (errors go to the debugger output, the
// rest is dropped). Every other thread's messages reach the host's appenders as before.
//
// The log may be shared with other code that puts filters in front of the same appenders,
// another copy of this library loaded from another folder among them, each coming and going in
// its own time. So when the last call returns the library takes out exactly the filters it put
// in, wherever they stand by then, and leaves every other filter where it is: nothing of this
// module stays referenced by the toolkit, which may outlive it.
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
