#pragma once

namespace win32 {

// How a module of ours lives through the exit of the process that loaded it.
//
// exit() runs the exit handlers of every module, newest first, on the thread that called it,
// while the process's other threads run on: a host's threads inside our entry points, our own
// scan and writer threads, a host's thread inside its own code that we called. Four rules keep
// every module whole through that, at any moment of its work:
//
// 1. Nothing that a thread may still touch is destroyed under it. A module that its host calls
//    from any thread at any time, the host's own clean-up at exit included (the data source), is
//    never unloaded (linked with -z nodelete) and registers no destructor for its statics: they
//    last as long as the process. The other modules (plug-ins, the access library, the bridge),
//    which their host unloads between uses, destroy their statics at unload and at exit, behind
//    their gate.
// 2. Every module has one gate: an exit handler armed as the module loads, kept after the
//    module's own statics and after every module loaded since (Arm), so it runs before their
//    destructors. It marks the exit begun (Closing), lets a module load in progress on another
//    thread finish, and then waits, ten seconds at most, for the work counted inside the module.
//    It never waits for a thread that is inside another module's code or waits for another
//    thread: such a stretch steps Away.
// 3. A call into the module (an export, a host's callback) is a Stint: counted while it runs, and
//    one that begins once the exit has begun is Refused() and answered at once, touching nothing
//    that the exit tears down; errno is then ESHUTDOWN (as Windows answers
//    ERROR_SHUTDOWN_IN_PROGRESS). A host that sees it knows that the process exits, whichever
//    gate ran first, and Close()s its own. A host's thread is never stopped.
// 4. Work is what a thread does inside the module on the module's behalf (a scan, a plug-in's
//    acquisition): once the exit has begun it stops for good at its next Checkpoint, where it
//    holds nothing, and the process ends around it. The exit itself reaches no checkpoint, even
//    on a thread that called exit() from inside Work: a module's statics start no work when
//    they are destroyed, and every later call into the module is refused.
class ExitGate
{
public:
  // Puts the gate after every exit handler of the modules loaded so far: call it once the
  // modules that the work uses are loaded. Cheap when nothing was loaded since the last call.
  static void Arm();
  // Whether the process has begun to exit (or this module to unload).
  static bool Closing();
  // The process exits, as a module called from here said by refusing the call: from now on as
  // Closing() (the gate still waits for the counted work when its turn comes).
  static void Close();
  // Inside a Work: a point where the calling thread holds nothing of the module. It never
  // returns once the exit has begun.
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

  // A call or a piece of work that never stops at a checkpoint (a host's call, a writer's file):
  // the exit waits for the one under way, and one begun once the exit has begun is Refused() and
  // must not be done.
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

  // Inside a Work or a Stint: a stretch that uses nothing of this module (a call into another
  // module, a wait for another thread or a program), which the exit need not wait for. Inside a
  // Work it ends with a checkpoint; after one inside a Stint, the caller looks at Closing().
  // Every call into another module made inside counted work goes in one: that module's gate may
  // stop the thread there for good, and this module's exit must not wait for it. Code of this
  // module that the other module calls back meanwhile is counted again on its own. Outside
  // counted work it does nothing.
  class Away
  {
  public:
    Away();
    ~Away();
    Away(const Away&) = delete;
    Away& operator=(const Away&) = delete;

  private:
    int counted_;
  };
};

} // namespace win32
