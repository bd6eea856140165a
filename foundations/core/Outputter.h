#pragma once

#include <cstdint>
#include <string>

#include "foundations/core/Mutex.h"
#include "foundations/core/TraceLog.h"

namespace TraceLog {

// A sink of the trace log: turns a record into one line and writes it somewhere.
class Outputter
{
public:
  // The base keeps none of its arguments; file outputters use the name as path and the limit.
  Outputter(const std::string& name, int32_t limit, int32_t option);
  Outputter(const Outputter&) = delete;
  Outputter& operator=(const Outputter&) = delete;
  virtual ~Outputter();

  virtual bool Output(const Message& message) = 0;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  virtual bool IsOpen() = 0;
  virtual bool WriteLine(const std::string& text) = 0;
  virtual bool Lock();
  virtual bool Unlock();

private:
  VemraDental::Mutex lock_;
};

} // namespace TraceLog
