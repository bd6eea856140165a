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
// inside the library is refused, any other goes on through the filters behind it. The one in
// front of the first appender (the root's first, when the root has one) also writes the
// library's errors to the debugger output.
class LibraryThreadFilter : public log4cplus::spi::Filter
{
public:
  LibraryThreadFilter(log4cplus::spi::FilterPtr following, bool speaks) : speaks_(speaks)
  {
    next = following;
  }
  log4cplus::spi::FilterResult
  decide(const log4cplus::spi::InternalLoggingEvent& event) const override
  {
    if (!InsideLibrary())
      return log4cplus::spi::NEUTRAL;
    if (speaks_ && event.getLogLevel() >= log4cplus::ERROR_LOG_LEVEL) {
      std::string text = "dcmacc32: ";
      text += event.getLoggerName().c_str();
      text += ": ";
      text += event.getMessage().c_str();
      text += "\n";
      win32::OutputDebugString(text);
    }
    return log4cplus::spi::DENY;
  }

private:
  bool speaks_;
};

struct FilteredAppender
{
  log4cplus::SharedAppenderPtr appender;
  log4cplus::spi::FilterPtr ours;
};

std::mutex gMutex;
int gScopes = 0; // scopes alive on every thread
std::vector<FilteredAppender> gFiltered;

// The library adds nothing to the toolkit's log but its filters: an appender of its own would
// be shared with every other copy that lists the loggers' appenders meanwhile, and the last of
// them to let it go would run this module's code, perhaps after it was unloaded. Filters are put
// in and taken out under the appender's own lock, the one it appends under: a message of another
// thread meets the chain either before or after, never half changed, and none is lost or written
// twice.
void Hold()
{
  log4cplus::LoggerList loggers = log4cplus::Logger::getCurrentLoggers();
  loggers.insert(loggers.begin(), log4cplus::Logger::getRoot());
  for (log4cplus::Logger& logger : loggers) {
    for (const log4cplus::SharedAppenderPtr& appender : logger.getAllAppenders()) {
      if (std::any_of(gFiltered.begin(), gFiltered.end(),
                      [&](const FilteredAppender& one) { return one.appender == appender; }))
        continue;                              // attached to several loggers
      gFiltered.reserve(gFiltered.size() + 1); // recording must not fail once it is in place
      log4cplus::thread::MutexGuard guard(appender->access_mutex);
      FilteredAppender entry;
      entry.appender = appender;
      entry.ours = log4cplus::spi::FilterPtr(
          new LibraryThreadFilter(appender->getFilter(), gFiltered.empty()));
      appender->setFilter(entry.ours);
      gFiltered.push_back(std::move(entry));
    }
  }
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
