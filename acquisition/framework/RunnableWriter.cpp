#include "acquisition/framework/RunnableWriter.h"

namespace velor::acquisition {

RunnableWriter::~RunnableWriter()
{
  Shutdown();
}

bool RunnableWriter::Run()
{
  for (;;) {
    const uint32_t woken =
        win32::WaitForEvents({GetStopEvent(), GetNewImageEvent()}, false, win32::INFINITE);
    WritePending();
    if (woken != win32::WAIT_OBJECT_0 + 1) {
      return true;
    }
  }
}

bool RunnableWriter::StartFileWriter()
{
  ClearLastError();
  if (HasThread()) {
    return true;
  }
  Shutdown();
  if (!CreateEvents()) {
    return false;
  }
  if (!Start()) {
    CloseEvents();
    return false;
  }
  return true;
}

void RunnableWriter::StopFileWriter()
{
  DispatchDone();
  if (win32::Event* stop = GetStopEvent()) {
    stop->Set();
  }
  Stop(win32::INFINITE);
  Shutdown();
}

bool RunnableWriter::Shutdown()
{
  DispatchDone();
  const bool stopped = Stop(2000);
  // A thread that is still writing keeps the events it waits on.
  if (stopped) {
    CloseEvents();
  }
  return stopped;
}

RunnableWriter& TheFileWriter()
{
  static RunnableWriter writer;
  return writer;
}

} // namespace velor::acquisition
