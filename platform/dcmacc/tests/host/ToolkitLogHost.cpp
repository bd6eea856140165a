// An imaging application that links DCMTK's log itself and loads the access library for a while,
// as the data source and the plug-ins do between enabling and closing; one or two copies of it,
// from two folders, each worked by a thread of its own. Its appenders must see every message it
// logs (before, while and after the library is loaded, from a second thread while the library
// works) and nothing of the library's work, and must be left exactly as the host set them:
// - the toolkit's default console appender on the root, as it was;
// - a recording appender on the root, without filters; the host prints what it saw, one line
//   each in the console's form ("W: text");
// - a second recording appender attached to two loggers, "imaging.host" and "dcmtk", behind a
//   filter of the host's that drops messages with the word "noise". While a call of the library
//   runs, the host may change that chain (the second argument): "replace" it by a filter that
//   drops "hush", put that filter in "front" of the chain or "behind" it; "keep" changes nothing.
// The host unloads the copies in the order given while the copy it unloads last still works, and
// after each unloading checks every logger's appenders and every appender's filters, logs and
// checks that each appender saw exactly the messages it should. It ends with 0 when all is as
// the host left it, 1 when not, 2 on wrong use, 3 when the copies never worked at once.
//
// Usage: ToolkitLogHost <warned file>,<failing file> keep|replace|front|behind <dcmacc32.so>...
#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/filter.h>
#include <dcmtk/oflog/spi/logevent.h>
#include <dcmtk/oflog/thread/syncprim.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dcmacc/DcmAcc.h"

namespace {

namespace log4cplus = dcmtk::log4cplus;
using log4cplus::SharedAppenderPtr;
using log4cplus::spi::Filter;
using log4cplus::spi::FilterPtr;

// Keeps every message as the default console layout prints it ("%P: %m").
class RecordingAppender : public log4cplus::Appender
{
public:
  ~RecordingAppender() override { destructorImpl(); }
  void close() override {}
  std::vector<std::string> records; // appended under the appender's lock
  std::vector<std::string> loggers; // the logger of each record

protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override
  {
    const log4cplus::tstring level =
        log4cplus::getLogLevelManager().toString(event.getLogLevel()).c_str();
    records.push_back(std::string(1, level.empty() ? '?' : level[0]) + ": " +
                      event.getMessage().c_str());
    loggers.push_back(event.getLoggerName().c_str());
  }
};

// Drops every message that holds its word.
class WordFilter : public Filter
{
public:
  explicit WordFilter(std::string word) : word_(std::move(word)) {}
  const std::string& Word() const { return word_; }
  log4cplus::spi::FilterResult
  decide(const log4cplus::spi::InternalLoggingEvent& event) const override
  {
    return std::strstr(event.getMessage().c_str(), word_.c_str()) != nullptr
               ? log4cplus::spi::DENY
               : log4cplus::spi::NEUTRAL;
  }

private:
  std::string word_;
};

using OpenFunction = decltype(&dcAccOpenDataSetFile);
using CloseFunction = decltype(&dcAccCloseDataSet);

// One loaded copy of the library and the thread that works it: the toolkit warns about one file
// and fails on the other, round after round, until told to stop.
struct Copy
{
  void* library = nullptr;
  OpenFunction open = nullptr;
  CloseFunction close = nullptr;
  std::thread thread;
  std::atomic<int> rounds{0};
  std::atomic<bool> stop{false};

  void Work(const std::vector<std::string>& files)
  {
    thread = std::thread([this, files] {
      while (!stop.load()) {
        for (const std::string& path : files) {
          if (DCT_Node* root = open(path.c_str(), 1024))
            close(root);
        }
        ++rounds;
      }
    });
  }
  void Stop()
  {
    stop = true;
    thread.join();
  }
  ~Copy()
  {
    if (thread.joinable())
      Stop();
  }
};

// The filters of an appender's chain, in order.
std::vector<const Filter*> Chain(const SharedAppenderPtr& appender)
{
  log4cplus::thread::MutexGuard guard(appender->access_mutex);
  std::vector<const Filter*> chain;
  for (const Filter* filter = appender->getFilter().get(); filter != nullptr;
       filter = filter->next.get())
    chain.push_back(filter);
  return chain;
}

template <class Condition>
bool Within(std::chrono::seconds limit, Condition condition)
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::yield();
  }
  return true;
}

class Host
{
public:
  Host()
  {
    OFLog::getLogger("imaging.host"); // the toolkit's default configuration: a console appender
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    recorder_ = SharedAppenderPtr(recording_ = new RecordingAppender);
    root.addAppender(recorder_);
    shared_ = SharedAppenderPtr(sharedRecording_ = new RecordingAppender);
    noise_ = FilterPtr(new WordFilter("noise"));
    shared_->setFilter(noise_);
    hush_ = FilterPtr(new WordFilter("hush"));
    log4cplus::Logger::getInstance("imaging.host").addAppender(shared_);
    log4cplus::Logger::getInstance("dcmtk").addAppender(shared_);
    rootAppenders_ = root.getAllAppenders();
    for (const SharedAppenderPtr& appender : rootAppenders_)
      rootChains_.push_back(Chain(appender));
    sharedChain_ = {noise_.get()};
  }

  // Logs on the named logger and notes which appenders must see it.
  void Log(const char* logger, char level, const std::string& text)
  {
    const log4cplus::Logger log = log4cplus::Logger::getInstance(logger);
    switch (level) {
    case 'I':
      log.forcedLog(log4cplus::INFO_LOG_LEVEL, text.c_str());
      break;
    case 'W':
      log.forcedLog(log4cplus::WARN_LOG_LEVEL, text.c_str());
      break;
    default:
      log.forcedLog(log4cplus::ERROR_LOG_LEVEL, text.c_str());
      break;
    }
    Expect(logger, level, text);
  }
  void Expect(const char* logger, char level, const std::string& text)
  {
    const std::string line = std::string(1, level) + ": " + text;
    expectedRoot_.push_back(line);
    const bool below =
        std::strncmp(logger, "imaging.host", 12) == 0 || std::strncmp(logger, "dcmtk", 5) == 0;
    const bool dropped = std::any_of(sharedChain_.begin(), sharedChain_.end(), [&](auto* filter) {
      return text.find(static_cast<const WordFilter*>(filter)->Word()) != std::string::npos;
    });
    if (below && !dropped)
      expectedShared_.push_back(line);
  }

  // The host's change of the shared appender's filters while a call runs: it waits until a
  // filter of the library stands in front of that appender's own.
  bool ChangeDuringCall(const std::string& how)
  {
    if (how == "keep")
      return true;
    return Within(std::chrono::seconds(20), [&] {
      log4cplus::thread::MutexGuard guard(shared_->access_mutex);
      if (shared_->getFilter() == noise_)
        return false;
      if (how == "replace") {
        shared_->setFilter(hush_);
        replaced_ = true;
        sharedChain_ = {hush_.get()};
      } else if (how == "front") {
        hush_->next = shared_->getFilter();
        shared_->setFilter(hush_);
        sharedChain_ = {hush_.get(), noise_.get()};
      } else {
        shared_->getFilter()->appendFilter(hush_);
        sharedChain_ = {noise_.get(), hush_.get()};
      }
      return true;
    });
  }

  // How many filters stand in front of the root recorder's own (it has none).
  size_t ForeignFilters() const { return Chain(recorder_).size(); }

  // Every logger holds exactly the host's appenders, every appender exactly the host's filters.
  bool AsTheHostLeftIt(const char* when)
  {
    bool same = log4cplus::Logger::getRoot().getAllAppenders() == rootAppenders_;
    for (const char* name : {"imaging.host", "dcmtk"})
      same = same && log4cplus::Logger::getInstance(name).getAllAppenders() ==
                         log4cplus::SharedAppenderPtrList{shared_};
    for (size_t n = 0; n < rootAppenders_.size(); ++n)
      same = same && Chain(rootAppenders_[n]) == rootChains_[n];
    same = same && Chain(shared_) == sharedChain_;
    if (!same)
      std::fprintf(stderr, "%s: the host's appenders or their filters have changed\n", when);
    return same;
  }

  bool SawWhatWasLogged()
  {
    for (const std::string& record : recording_->records)
      std::printf("%s\n", record.c_str());
    const bool rootSaw = recording_->records == expectedRoot_;
    // A chain the host replaced during a call is the host's alone from then on: the toolkit's
    // messages of the rest of that call may reach it.
    std::vector<std::string> sharedRecords;
    for (size_t n = 0; n < sharedRecording_->records.size(); ++n) {
      const std::string& logger = sharedRecording_->loggers[n];
      if (!replaced_ || logger.rfind("dcmtk.", 0) != 0 || logger.rfind("dcmtk.host", 0) == 0)
        sharedRecords.push_back(sharedRecording_->records[n]);
    }
    const bool sharedSaw = sharedRecords == expectedShared_;
    if (!rootSaw)
      std::fprintf(stderr, "the root's appender saw other messages than the host logged\n");
    if (!sharedSaw) {
      std::fprintf(stderr, "the appender of two loggers saw other messages than it should:\n");
      for (const std::string& record : sharedRecords)
        std::fprintf(stderr, "  %s\n", record.c_str());
    }
    return rootSaw && sharedSaw;
  }

private:
  RecordingAppender* recording_ = nullptr;
  RecordingAppender* sharedRecording_ = nullptr;
  SharedAppenderPtr recorder_;
  SharedAppenderPtr shared_;
  FilterPtr noise_;
  FilterPtr hush_;
  log4cplus::SharedAppenderPtrList rootAppenders_;
  std::vector<std::vector<const Filter*>> rootChains_;
  std::vector<const Filter*> sharedChain_;
  bool replaced_ = false;
  std::vector<std::string> expectedRoot_;
  std::vector<std::string> expectedShared_;
};

bool Load(Copy& copy, const char* path)
{
  copy.library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (copy.library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, ::dlerror());
    return false;
  }
  copy.open = reinterpret_cast<OpenFunction>(::dlsym(copy.library, "dcAccOpenDataSetFile"));
  copy.close = reinterpret_cast<CloseFunction>(::dlsym(copy.library, "dcAccCloseDataSet"));
  return copy.open != nullptr && copy.close != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
  const std::string how = argc > 2 ? argv[2] : "";
  if (argc < 4 || argc > 5 ||
      (how != "keep" && how != "replace" && how != "front" && how != "behind")) {
    std::fprintf(stderr, "usage: ToolkitLogHost <warned>,<failing> keep|replace|front|behind "
                         "<library> [<library>]\n");
    return 2;
  }
  const std::string files = argv[1];
  const std::vector<std::string> paths = {files.substr(0, files.find(',')),
                                          files.substr(files.find(',') + 1)};
  Host host;
  host.Log("imaging.host", 'I', "before loading");
  host.Log("dcmtk.host", 'I', "the host's own toolkit before loading");

  std::vector<std::unique_ptr<Copy>> copies;
  for (int n = 3; n < argc; ++n) {
    copies.push_back(std::make_unique<Copy>());
    if (!Load(*copies.back(), argv[n]))
      return 2;
  }

  // A thread of the host logs all the while the copies work, on its own logger and on one of
  // the toolkit's.
  std::atomic<bool> working{true};
  int workerMessages = 0;
  std::thread worker([&] {
    const log4cplus::Logger own = log4cplus::Logger::getInstance("imaging.host.worker");
    const log4cplus::Logger toolkit = log4cplus::Logger::getInstance("dcmtk.host.worker");
    for (int n = 1; n <= 3 || working.load(); ++n) {
      (n % 2 == 0 ? toolkit : own)
          .forcedLog(log4cplus::INFO_LOG_LEVEL, ("worker " + std::to_string(n)).c_str());
      workerMessages = n;
      std::this_thread::yield();
    }
  });
  for (auto& copy : copies)
    copy->Work(paths);

  // Every copy works a while, with two at once, and the host changes its filters during a call.
  const bool changed = host.ChangeDuringCall(how);
  bool atOnce = copies.size() < 2;
  const bool worked = Within(std::chrono::seconds(20), [&] {
    atOnce = atOnce || host.ForeignFilters() >= copies.size();
    return atOnce && std::all_of(copies.begin(), copies.end(),
                                 [](const auto& copy) { return copy->rounds >= 100; });
  });
  copies.front()->Stop();
  working = false;
  worker.join();
  for (int n = 1; n <= workerMessages; ++n)
    host.Expect(n % 2 == 0 ? "dcmtk.host.worker" : "imaging.host.worker", 'I',
                "worker " + std::to_string(n));
  if (!changed || !worked) {
    std::fprintf(stderr, "the copies never worked at once, or no call ran to change filters in\n");
    return 3;
  }

  host.Log("imaging.host", 'W', "warning while loaded");
  host.Log("imaging.host", 'E', "error while loaded");

  // The first copy goes while the last one still works.
  bool asLeft = true;
  for (size_t n = 0; n < copies.size(); ++n) {
    Copy& copy = *copies[n];
    if (copy.thread.joinable()) {
      const int rounds = copy.rounds;
      Within(std::chrono::seconds(20), [&] { return copy.rounds >= rounds + 50; });
      copy.Stop();
    }
    if (n + 1 == copies.size())
      asLeft = host.AsTheHostLeftIt("after the last call") && asLeft;
    if (::dlclose(copy.library) != 0)
      return 2;
    const std::string which = n + 1 == copies.size() ? "the last copy" : "a copy";
    host.Log("imaging.host", 'E', "error after unloading " + which);
    host.Log("dcmtk.host", 'W', "the host's own toolkit after unloading " + which);
    host.Log("imaging.host", 'W', "noise after unloading " + which);
    host.Log("imaging.host", 'W', "hush after unloading " + which);
  }
  asLeft = host.AsTheHostLeftIt("after unloading") && asLeft;
  return host.SawWhatWasLogged() && asLeft ? 0 : 1;
}
