#include "acquisition/framework/RunnableWriter.h"

#include "acquisition/framework/DicomFileStore.h"
#include "platform/win32/ExitGate.h"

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
    // Once the process exits the thread ends, for its owner's destructor to find it ended.
    if (woken != win32::WAIT_OBJECT_0 + 1 || win32::ExitGate::Closing()) {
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
  // The access library (and what its loading makes) comes before the module's exit gate, which
  // then waits for the file being written: loaded by the first file, it would go first at exit,
  // under the writer's feet.
  LoadDicomFileStore();
  win32::ExitGate::Arm();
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
