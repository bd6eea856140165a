#include "platform/dcmacc/ToolkitLog.h"

#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <mutex>
#include <string>

#include "platform/dcmacc/Guarded.h"
#include "platform/win32/MessageBox.h"

namespace velor::dcmacc {

namespace {

namespace log4cplus = dcmtk::log4cplus;

class DebugOutputAppender : public log4cplus::Appender
{
public:
  void close() override {}

protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override
  {
    std::string text = "dcmacc32: ";
    text += event.getLoggerName().c_str();
    text += ": ";
    text += event.getMessage().c_str();
    text += "\n";
    win32::OutputDebugString(text);
  }
};

// Set up as the library loads: the toolkit's libraries are loaded (and their loggers made)
// before it.
[[maybe_unused]] const bool configuredAtLoad = (ConfigureToolkitLog(), true);

} // namespace

void ConfigureToolkitLog()
{
  static std::once_flag once;
  std::call_once(once, [] {
    Guarded([] {
      log4cplus::Logger root = log4cplus::Logger::getRoot();
      root.removeAllAppenders();
      root.addAppender(log4cplus::SharedAppenderPtr(new DebugOutputAppender));
      root.setLogLevel(log4cplus::ERROR_LOG_LEVEL);
    });
  });
}

} // namespace velor::dcmacc
