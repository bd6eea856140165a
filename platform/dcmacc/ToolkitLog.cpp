#include "platform/dcmacc/ToolkitLog.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/filter.h>
#include <dcmtk/oflog/spi/logevent.h>
#include <dcmtk/oflog/thread/syncprim.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dcmacc/Guarded.h"
#include "platform/win32/MessageBox.h"

namespace velor::dcmacc {

namespace {

namespace log4cplus = dcmtk::log4cplus;

// How many scopes this thread is inside.
thread_local int tDepth = 0;

bool InsideLibrary()
{
  return tDepth > 0;
}

// Put in front of an appender's own filters while the library works: a message from a thread
// inside the library is refused, any other goes on through the appender's filters as before.
class LibraryThreadFilter : public log4cplus::spi::Filter
{
public:
  explicit LibraryThreadFilter(log4cplus::spi::FilterPtr own) { next = own; }
  log4cplus::spi::FilterResult decide(const log4cplus::spi::InternalLoggingEvent&) const override
  {
    return InsideLibrary() ? log4cplus::spi::DENY : log4cplus::spi::NEUTRAL;
  }
};

// Beside the root's appenders while the library works: the library's errors go to the debugger
// output. Its presence also keeps the toolkit from complaining on standard error that a message
// found no appender at all.
class DebugOutputAppender : public log4cplus::Appender
{
public:
  ~DebugOutputAppender() override { destructorImpl(); }
  void close() override {}

protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override
  {
    if (!InsideLibrary() || event.getLogLevel() < log4cplus::ERROR_LOG_LEVEL)
      return;
    std::string text = "dcmacc32: ";
    text += event.getLoggerName().c_str();
    text += ": ";
    text += event.getMessage().c_str();
    text += "\n";
    win32::OutputDebugString(text);
  }
};

struct FilteredAppender
{
  log4cplus::SharedAppenderPtr appender;
  log4cplus::spi::FilterPtr own; // the appender's filters as the host left them
  log4cplus::spi::FilterPtr ours;
};

std::mutex gMutex;
int gScopes = 0; // scopes alive on every thread
std::vector<FilteredAppender> gFiltered;
log4cplus::SharedAppenderPtr gDebugOutput;

// The filter is exchanged under the appender's own lock, the one it appends under: a message of
// another thread meets either the host's filters alone or ours in front of them, never half of
// either, and none is lost or written twice.
void Hold()
{
  log4cplus::LoggerList loggers = log4cplus::Logger::getCurrentLoggers();
  loggers.push_back(log4cplus::Logger::getRoot());
  for (log4cplus::Logger& logger : loggers) {
    for (const log4cplus::SharedAppenderPtr& appender : logger.getAllAppenders()) {
      if (std::any_of(gFiltered.begin(), gFiltered.end(),
                      [&](const FilteredAppender& one) { return one.appender == appender; }))
        continue;                              // attached to several loggers
      gFiltered.reserve(gFiltered.size() + 1); // recording must not fail once it is in place
      log4cplus::thread::MutexGuard guard(appender->access_mutex);
      FilteredAppender entry;
      entry.appender = appender;
      entry.own = appender->getFilter();
      entry.ours = log4cplus::spi::FilterPtr(new LibraryThreadFilter(entry.own));
      appender->setFilter(entry.ours);
      gFiltered.push_back(std::move(entry));
    }
  }
  gDebugOutput = log4cplus::SharedAppenderPtr(new DebugOutputAppender);
  log4cplus::Logger::getRoot().addAppender(gDebugOutput);
}

// Gives every appender back the filters it had. One whose filters the host replaced meanwhile
// keeps the host's.
void Release()
{
  if (gDebugOutput != nullptr) {
    Guarded([] { log4cplus::Logger::getRoot().removeAppender(gDebugOutput); });
    gDebugOutput = log4cplus::SharedAppenderPtr();
  }
  for (FilteredAppender& entry : gFiltered) {
    log4cplus::thread::MutexGuard guard(entry.appender->access_mutex);
    if (entry.appender->getFilter() == entry.ours)
      entry.appender->setFilter(entry.own);
  }
  gFiltered.clear();
}

} // namespace

ToolkitLogScope::ToolkitLogScope() noexcept
{
  ++tDepth;
  std::lock_guard<std::mutex> guard(gMutex);
  if (gScopes++ == 0)
    Guarded([] { Hold(); });
}

ToolkitLogScope::~ToolkitLogScope()
{
  {
    std::lock_guard<std::mutex> guard(gMutex);
    if (--gScopes == 0)
      Release();
  }
  --tDepth;
}

} // namespace velor::dcmacc
