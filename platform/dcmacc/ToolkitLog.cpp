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

// Put in front of an appender's filters while the library works: a message from a thread
// inside the library is refused, any other goes on through the filters behind it.
class LibraryThreadFilter : public log4cplus::spi::Filter
{
public:
  explicit LibraryThreadFilter(log4cplus::spi::FilterPtr following) { next = following; }
  log4cplus::spi::FilterResult decide(const log4cplus::spi::InternalLoggingEvent&) const override
  {
    return InsideLibrary() ? log4cplus::spi::DENY : log4cplus::spi::NEUTRAL;
  }
};

// The name of the library's own appender. Every copy of the library leaves appenders of this name
// unfiltered: a filter of one copy must not keep another copy's appender alive after it was
// taken off the root.
constexpr const char* kDebugOutputName = "dcmacc32 debugger output";

// Beside the root's appenders while the library works: the library's errors go to the debugger
// output. Its presence also keeps the toolkit from complaining on standard error that a message
// found no appender at all.
class DebugOutputAppender : public log4cplus::Appender
{
public:
  DebugOutputAppender() { setName(kDebugOutputName); }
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
  log4cplus::spi::FilterPtr ours;
};

std::mutex gMutex;
int gScopes = 0; // scopes alive on every thread
std::vector<FilteredAppender> gFiltered;
log4cplus::SharedAppenderPtr gDebugOutput;

// Filters are put in and taken out under the appender's own lock, the one it appends under: a
// message of another thread meets the chain either before or after, never half changed, and none
// is lost or written twice.
void Hold()
{
  log4cplus::LoggerList loggers = log4cplus::Logger::getCurrentLoggers();
  loggers.push_back(log4cplus::Logger::getRoot());
  for (log4cplus::Logger& logger : loggers) {
    for (const log4cplus::SharedAppenderPtr& appender : logger.getAllAppenders()) {
      if (appender->getName() == kDebugOutputName)
        continue;
      if (std::any_of(gFiltered.begin(), gFiltered.end(),
                      [&](const FilteredAppender& one) { return one.appender == appender; }))
        continue;                              // attached to several loggers
      gFiltered.reserve(gFiltered.size() + 1); // recording must not fail once it is in place
      log4cplus::thread::MutexGuard guard(appender->access_mutex);
      FilteredAppender entry;
      entry.appender = appender;
      entry.ours = log4cplus::spi::FilterPtr(new LibraryThreadFilter(appender->getFilter()));
      appender->setFilter(entry.ours);
      gFiltered.push_back(std::move(entry));
    }
  }
  gDebugOutput = log4cplus::SharedAppenderPtr(new DebugOutputAppender);
  log4cplus::Logger::getRoot().addAppender(gDebugOutput);
}

// Takes our filter out of the appender's chain wherever it stands: in front, or behind filters
// that the host or another copy of the library put there meanwhile. Every other filter keeps its
// place; a chain the host replaced without ours stays as it is.
void TakeOut(log4cplus::Appender& appender, log4cplus::spi::Filter& ours)
{
  log4cplus::thread::MutexGuard guard(appender.access_mutex);
  if (appender.getFilter().get() == &ours) {
    appender.setFilter(ours.next);
  } else {
    for (log4cplus::spi::Filter* filter = appender.getFilter().get(); filter != nullptr;
         filter = filter->next.get()) {
      if (filter->next.get() == &ours) {
        filter->next = ours.next;
        break;
      }
    }
  }
  ours.next = log4cplus::spi::FilterPtr(); // ours holds on to nothing of the chain
}

void Release()
{
  if (gDebugOutput != nullptr) {
    Guarded([] { log4cplus::Logger::getRoot().removeAppender(gDebugOutput); });
    gDebugOutput = log4cplus::SharedAppenderPtr();
  }
  for (FilteredAppender& entry : gFiltered)
    TakeOut(*entry.appender, *entry.ours);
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
