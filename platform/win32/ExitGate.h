#pragma once

namespace win32 {

// exit() runs the static destructors of every module in the reverse order of their making,
// whatever other threads are still doing inside the module. A thread that works inside a module
// on its own (a scan) therefore declares that work: once the process has begun to exit, the
// thread stops for good at its next checkpoint, and the module's exit handler waits until every
// such thread has stopped or stepped away before the module's statics go. Every module that links
// this library has a gate of its own.
class ExitGate
{
public:
  // Makes the gate's handler the first of this module's exit handlers to run: call it once the
  // statics that the work uses exist (a static made later would be destroyed before it).
  static void Arm();
  // Whether the process has begun to exit (or this module to unload).
  static bool Closing();
  // A point where the calling thread holds nothing of the module: it never returns once the exit
  // has begun; the process ends around the thread.
  static void Checkpoint();

  // The calling thread works inside the module while the object lives; it starts with a
  // checkpoint.
  class Work
  {
  public:
    Work();
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
  };

  // Inside a Work: a stretch that uses nothing of this module (a call into another module, a
  // wait for a program), which the exit need not wait for; it ends with a checkpoint.
  class Away
  {
  public:
    Away();
    ~Away();
    Away(const Away&) = delete;
    Away& operator=(const Away&) = delete;
  };
};

} // namespace win32
