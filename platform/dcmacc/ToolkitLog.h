// Where the toolkit's own log goes. DCMTK logs to standard error by default, a line or more for
// every malformed element it meets: a host that reads many bad files would see its error stream
// grow without bound. The library routes the toolkit's errors to the debugger output instead,
// and drops its warnings and notes.
#pragma once

namespace velor::dcmacc {

// Configures the toolkit's log; the library does it once as it loads, later calls do nothing.
void ConfigureToolkitLog();

} // namespace velor::dcmacc
