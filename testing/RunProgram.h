#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace velor::testing {

struct ProgramResult
{
  bool started = false;  // false when the program could not be started at all
  bool timedOut = false; // killed after the time-out
  int exitCode = -1;     // the exit code, or -1 when it ended by a signal
  std::string output;    // what it wrote to standard output (and standard error when merged)
  std::string errors;    // what it wrote to standard error when not merged

  bool Succeeded() const { return started && !timedOut && exitCode == 0; }
};

struct ProgramOptions
{
  std::chrono::seconds timeout{300};
  bool mergeErrors = true; // standard error joins the output
  std::string inputFile;   // read as standard input; none (/dev/null) when empty

  ProgramOptions SeparateErrors() const
  {
    ProgramOptions options = *this;
    options.mergeErrors = false;
    return options;
  }
  ProgramOptions Input(const std::string& file) const
  {
    ProgramOptions options = *this;
    options.inputFile = file;
    return options;
  }
};

// Runs a program without a shell: argv[0] is found on PATH when it has no slash, every other
// element reaches the program as one argument, unchanged. Waits for the end or the time-out.
ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// The oracle interpreter (VELOR_PYTHON, the system one that owns the Debian modules) with a
// script and its arguments.
ProgramResult RunPython(const std::string& script, const std::vector<std::string>& arguments,
                        const ProgramOptions& options = {});

} // namespace velor::testing
