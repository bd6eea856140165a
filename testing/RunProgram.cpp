/*
 * Runs a child program and gathers what it prints until its pipes close or a deadline passes.
 * RunProgram prepares the pipes and descriptor actions, spawns the child, gives the read ends to
 * Collect and then reaps the child for its exit code. RunPython only puts an interpreter and a
 * script in front of the arguments and takes the same path.
 */
#include "testing/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace velor::testing {

namespace {

// A pipe whose ends close with their owner.
class Pipe
{
public:
  Pipe()
  {
    // Close-on-exec keeps these descriptors out of programs spawned meanwhile by other threads; a
    // write end held there would delay the end-of-file Collect waits for.
    if (pipe2(ends_.data(), O_CLOEXEC) != 0)
      ends_ = {-1, -1};
  }
  ~Pipe()
  {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool Valid() const { return ends_[0] >= 0; }
  int Read() const { return ends_[0]; }
  int Write() const { return ends_[1]; }
  void CloseRead() { Close(0); }
  void CloseWrite() { Close(1); }

private:
  void Close(int end)
  {
    if (ends_[end] >= 0)
      close(ends_[end]);
    // The -1 makes a second close do nothing, so the destructor cannot close a number that the
    // process has since reused.
    ends_[end] = -1;
  }
  std::array<int, 2> ends_{-1, -1};
};

// Reads both pipes until both are closed or the deadline passes; false on the time-out.
bool Collect(Pipe& out, Pipe* err, std::string& output, std::string& errors,
             std::chrono::steady_clock::time_point deadline)
{
  std::array<char, 65536> buffer{};
  bool outOpen = true;
  bool errOpen = err != nullptr;
  while (outOpen || errOpen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    if (outOpen)
      fds[count++] = {out.Read(), POLLIN, 0};
    if (errOpen)
      fds[count++] = {err->Read(), POLLIN, 0};
    // Waits at most a second per round and never past the deadline: with 300 s left poll gets
    // 1000, with 40 ms left it gets 40. The cap also keeps the value within int.
    const int ready =
        poll(fds.data(), count, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR)
      return true;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0)
        continue;
      // A hang-up without data sets revents too; read then gives 0 and the stream counts as
      // closed.
      const bool isOut = outOpen && fds[i].fd == out.Read();
      const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        (isOut ? output : errors).append(buffer.data(), static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (isOut ? outOpen : errOpen) = false;
      }
    }
  }
  return true;
}

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
  ProgramResult result;
  if (argv.empty())
    return result;
  Pipe out;
  Pipe err;
  if (!out.Valid() || (!options.mergeErrors && !err.Valid()))
    return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates made by dup2 do not carry close-on-exec, so the child keeps them as its
  // standard streams while the pipe's own descriptors vanish at exec.
  posix_spawn_file_actions_adddup2(&actions, out.Write(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, options.mergeErrors ? out.Write() : err.Write(),
                                   STDERR_FILENO);
  const std::string input = options.inputFile.empty() ? "/dev/null" : options.inputFile;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends before reading: while it held one, the pipe would never
  // report end-of-file and Collect would run to the deadline.
  out.CloseWrite();
  err.CloseWrite();
  if (spawned != 0)
    return result;
  result.started = true;

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  // The end of the output is what is awaited here, not the child's exit, so a descendant that
  // still holds the pipe prolongs the wait. After a time-out the output read so far stays in the
  // result.
  if (!Collect(out, options.mergeErrors ? nullptr : &err, result.output, result.errors, deadline)) {
    result.timedOut = true;
    kill(pid, SIGKILL);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // posix_spawnp reports a program it cannot find through the child's exit code 127.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProgramResult RunPython(const std::string& script, const std::vector<std::string>& arguments,
                        const ProgramOptions& options)
{
#ifdef VELOR_PYTHON
  std::vector<std::string> argv = {VELOR_PYTHON, script};
#else
  std::vector<std::string> argv = {"/usr/bin/python3", script};
#endif
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, options);
}

} // namespace velor::testing
