#pragma once

namespace win32 {

// exit() runs the static destructors of every module in the reverse order of their making,
// whatever other threads are still doing inside the module. A thread that works inside a module
// on its own (a scan) therefore declares that work: once the process has begun to exit, the
// thread stops for good at its next checkpoint, and the module's exit handler waits until every
// such thread has stopped or stepped away before the module's statics go. Every module that links
// this library has a gate of its own.
//
// Once armed, the gate stays the last of this module's exit handlers: a static that the module
// makes later (on first use, on any thread) puts the gate after it again, so the gate runs before
// its destructor.
class ExitGate
{
public:
  // Arms the gate and puts it after every exit handler of the modules loaded so far: call it once
  // the modules that the work uses are loaded. Cheap when nothing was loaded since the last call.
  static void Arm();
  // Whether the process has begun to exit (or this module to unload).
  static bool Closing();
  // A point where the calling thread holds nothing of the module: it never returns once the exit
  // has begun (but on the thread that runs the exit); the process ends around the thread.
  static void Checkpoint();

  // Work that a thread about to be started will take over (Work(Promised{})): counted from
  // before the start, so that an exit that begins meanwhile waits for the new thread to reach its
  // first checkpoint. Withdraw() when the thread did not start.
  struct Promised
  {
  };
  static void Promise();
  static void Withdraw();

  // The calling thread works inside the module while the object lives; it starts with a
  // checkpoint.
  class Work
  {
  public:
    Work();
    explicit Work(Promised);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
  };

  // Inside a Work: a stretch that uses nothing of this module (a call into another module, a
  // wait for a program), which the exit need not wait for; it ends with a checkpoint. Every call
  // into another module made inside a Work goes in one: that module's gate may stop the thread
  // there for good, and this module's exit must not wait for it. Code of this module that the
  // other module calls back meanwhile is a Work of its own. Nothing outside a Work.
  class Away
  {
  public:
    Away();
    ~Away();
    Away(const Away&) = delete;
    Away& operator=(const Away&) = delete;

  private:
    bool away_;
  };

  // A piece of work of a thread that ends on its own once the exit has begun (a writer between
  // two files), so that its owner can still stop it: the exit waits for the piece under way, and
  // a piece begun once the exit has begun is Refused() and must not be done.
  class Stint
  {
  public:
    Stint();
    ~Stint();
    Stint(const Stint&) = delete;
    Stint& operator=(const Stint&) = delete;
    bool Refused() const { return refused_; }

  private:
    bool refused_;
  };
};

} // namespace win32
