// The module's writer thread over AsyncFileWriter.
#pragma once

#include "acquisition/framework/AsyncFileWriter.h"
#include "acquisition/framework/CRunnable.h"

namespace velor::acquisition {

class RunnableWriter : public CRunnable, public AsyncFileWriter
{
public:
  RunnableWriter() = default;
  ~RunnableWriter() override;

  bool Run() override;
  // Clears the last error; unless the thread runs already, shuts an earlier writer down, creates
  // the events and starts the thread.
  bool StartFileWriter();
  // The end of an acquisition: dispatches, stops the thread without a time limit, shuts down.
  void StopFileWriter();
  // Dispatches what is done, stops the thread (2,000 ms) and closes the events.
  bool Shutdown();
};

// The module's one writer.
RunnableWriter& TheFileWriter();

} // namespace velor::acquisition
