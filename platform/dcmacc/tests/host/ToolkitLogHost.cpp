// An imaging application that links DCMTK's log itself and loads the access library for a while,
// as the data source and the plug-ins do between enabling and closing. Its own appender must see
// every message it logs (before, while and after the library is loaded, from a second thread
// while the library works) and nothing of the library's work; the toolkit's default console
// appender on standard error stays as it was. It prints what its appender saw, one line each in
// the console's form ("W: text"), checks that it is exactly what it logged and ends with 0.
//
// Usage: ToolkitLogHost <dcmacc32.so> <file the toolkit warns about> <file it fails on>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/dcmacc/DcmAcc.h"

namespace {

namespace log4cplus = dcmtk::log4cplus;

// Keeps every message as the default console layout prints it ("%P: %m").
class RecordingAppender : public log4cplus::Appender
{
public:
  ~RecordingAppender() override { destructorImpl(); }
  void close() override {}
  std::vector<std::string> records; // appended under the appender's lock

protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override
  {
    const log4cplus::tstring level =
        log4cplus::getLogLevelManager().toString(event.getLogLevel()).c_str();
    records.push_back(std::string(1, level.empty() ? '?' : level[0]) + ": " +
                      event.getMessage().c_str());
  }
};

using OpenFunction = decltype(&dcAccOpenDataSetFile);
using CloseFunction = decltype(&dcAccCloseDataSet);

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: ToolkitLogHost <library> <warned file> <failing file>\n");
    return 2;
  }
  OFLogger log = OFLog::getLogger("imaging.host");
  auto* recorder = new RecordingAppender;
  log4cplus::Logger::getRoot().addAppender(log4cplus::SharedAppenderPtr(recorder));
  std::vector<std::string> expected;
  const auto logged = [&](char level, const std::string& text) {
    expected.push_back(std::string(1, level) + ": " + text);
  };

  OFLOG_INFO(log, "before loading");
  logged('I', "before loading");

  void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], ::dlerror());
    return 2;
  }
  const auto open = reinterpret_cast<OpenFunction>(::dlsym(library, "dcAccOpenDataSetFile"));
  const auto close = reinterpret_cast<CloseFunction>(::dlsym(library, "dcAccCloseDataSet"));
  if (open == nullptr || close == nullptr)
    return 2;

  // The toolkit warns about one file and fails on the other while the library reads them; a
  // second thread of the host logs all the while.
  std::atomic<bool> reading{true};
  int threadMessages = 0;
  std::thread other([&] {
    OFLogger threadLog = OFLog::getLogger("imaging.host.worker");
    for (int n = 1; n <= 3 || reading.load(); ++n) {
      OFLOG_INFO(threadLog, "worker " << n);
      threadMessages = n;
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 200; ++round) {
    for (const char* path : {argv[2], argv[3]}) {
      if (DCT_Node* root = open(path, 1024))
        close(root);
    }
  }
  reading = false;
  other.join();
  for (int n = 1; n <= threadMessages; ++n)
    logged('I', "worker " + std::to_string(n));

  OFLOG_WARN(log, "warning while loaded");
  logged('W', "warning while loaded");
  OFLOG_ERROR(log, "error while loaded");
  logged('E', "error while loaded");

  if (::dlclose(library) != 0)
    return 2;
  OFLOG_ERROR(log, "error after unloading");
  logged('E', "error after unloading");

  for (const std::string& record : recorder->records)
    std::printf("%s\n", record.c_str());
  if (recorder->records != expected) {
    std::fprintf(stderr, "the host's appender saw other messages than the host logged\n");
    return 1;
  }
  return 0;
}
