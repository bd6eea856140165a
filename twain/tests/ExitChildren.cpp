/*
 * Runs the test program again as a child process and measures how long its exit takes. The child
 * is told its mode through an environment variable, which also makes it register the one test that
 * looks up and runs the body for that mode. Child and parent share a folder, the child's TMPDIR:
 * the child leaves files there with its process id and a clock reading, and RunChild reads them
 * while it polls for the end of the process. The setup helpers end a child with a status of their
 * own when a step fails, so the parent's report tells which one it was.
 */
#include "twain/tests/ExitChildren.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/win32/Process.h"
#include "platform/win32/ProcessEntry.h"
#include "testing/ChildTest.h"

namespace velor::twain::testing {

namespace fs = std::filesystem;

namespace {

// Its presence makes the program a child and its value is the mode, so it must not be set for an
// ordinary run.
constexpr const char* kChildVariable = "VELOR_TEST_EXIT_CHILD";

fs::path PluginFolderOf(const TwainHarness& harness)
{
  return harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
}

fs::path ExitMarkOf(const fs::path& childTemp, const std::string& moment)
{
  return childTemp / ("exit-mark-" + moment);
}

// The test files register their bodies during static initialisation, whose order across files is
// not fixed. A static inside the function is made on first use, so the map exists whichever file
// comes first.
std::map<std::string, ChildBody>& ChildBodies()
{
  static std::map<std::string, ChildBody> bodies;
  return bodies;
}

// The body of the child processes, registered only in them: no test of its own.
// The child's body by the kind its mode begins with ("kind/...").
void RunChildBody(const std::string& mode)
{
  // For "kind/rest" this looks up "kind"; a mode without a slash is looked up whole, since substr
  // then takes everything.
  const auto body = ChildBodies().find(mode.substr(0, mode.find('/')));
  // An unregistered kind ends the child at once with status 6, without running exit handlers.
  if (body == ChildBodies().end())
    std::_Exit(6);
  body->second(mode);
}

// Exit handlers run in reverse order of registration, so one registered this early runs after
// those of modules loaded later. The parent lacks the variable and registers no handler, so it
// leaves no mark.
[[maybe_unused]] const bool theChildRegistered = [] {
  // Registered before any module is loaded: the last exit handler but the sanitizers' own.
  if (std::getenv(kChildVariable) != nullptr)
    std::atexit([] { MarkExit("handled"); });
  return velor::testing::RegisterChildTest(kChildVariable, "ExitChild", "Application",
                                           &RunChildBody);
}();

std::string ThisProgram()
{
  // The link leads to the running binary whatever the working directory or the name it was started
  // by.
  return fs::read_symlink("/proc/self/exe").string();
}

// Whether the process has ended (gone, or a zombie that its parent has not reaped yet).
bool ProcessEnded(pid_t id)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  return !entry || entry->zombie;
}

std::chrono::steady_clock::time_point MarkedAt(const fs::path& childTemp, const std::string& moment,
                                               pid_t* id = nullptr)
{
  // A mark that is not there yet leaves both numbers at 0, so callers read the id 0 as "not
  // marked". The ticks can be compared across processes because the steady clock on Linux is one
  // clock for the whole system.
  pid_t marker = 0;
  int64_t at = 0;
  std::ifstream(ExitMarkOf(childTemp, moment)) >> marker >> at;
  if (id != nullptr)
    *id = marker;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(at));
}

} // namespace

void InstallScriptedPlugin(const TwainHarness& harness, const std::string& script)
{
  const fs::path folder = PluginFolderOf(harness);
  fs::create_directories(folder);
  fs::copy_file(VELOR_SCRIPTED_PLUGIN, folder / "Px5120Plugin.so",
                fs::copy_options::overwrite_existing);
  std::ofstream(folder / "Px5120Plugin.script") << script;
}

TwainHarness::Application& OpenForNativeTransfersOrEnd(TwainHarness& harness)
{
  TwainHarness::Application& application = harness.AddApplication();
  // The steps build on each other, and the first failure skips the rest. _Exit runs no exit
  // handlers, so such a child shows status 3 and no marks.
  if (harness.OpenManager(application) != TWRC_SUCCESS ||
      harness.OpenSource(application) != TWRC_SUCCESS ||
      harness.RegisterCallback(application) != TWRC_SUCCESS ||
      harness.SetTransferMechanism(application, TWSX_NATIVE) != TWRC_SUCCESS)
    std::_Exit(3);
  return application;
}

void StageGreyImages(TwainHarness& harness, int count)
{
  // Each image is a uniform 4 x 3 plane whose grey tells its place in the order: 0, 40, 80 and so
  // on.
  for (int i = 0; i < count; ++i)
    harness.StageImage(4, 3, 1, 255, std::vector<uint16_t>(12, static_cast<uint16_t>(40 * i)));
}

void InstallScanner(const TwainHarness& harness, const std::string& device)
{
  const fs::path folder = PluginFolderOf(harness);
  fs::create_directories(folder);
  // Any other device name takes the second plug-in, here and in the copy below.
  const std::string module = device == "merovale" ? "MerovalePlugin" : "DuerrPlugin";
  fs::copy_file(device == "merovale" ? VELOR_MEROVALE_PLUGIN : VELOR_DUERR_PLUGIN,
                folder / (module + ".so"));
  fs::copy_file(VELOR_DCMACC, folder / "dcmacc32.so");
  // The configuration names the module with .dll although the file copied above ends in .so.
  std::ofstream(folder / "AcqConfiguration.xml")
      << "<?xml version=\"1.0\"?>\n<AcqDevices><devices><device id=\"" << module << ".dll\">"
      << "<sensortypes><sensortype id=\"CR\"/></sensortypes></device></devices></AcqDevices>\n";
  const fs::path scenario = harness.Folder() / "scenario.ini";
  std::ofstream(scenario) << "[Scenario]\nImages=1\nDelay=300\n[Image1]\nKind=intraoral\n"
                             "Width=60\nHeight=80\nBits=12\nSpacingX=0.04\nSpacingY=0.04\n";
  // The setup program gets the scenario's path, so the file has to be written before it runs. A
  // status other than 0 ends the child with status 4.
  const std::string programs = VELOR_DEVICE_PROGRAMS;
  if (RunCommand({programs + "/DeviceSetup", device, programs, scenario.string()}) != 0)
    std::_Exit(4);
}

bool ChildProgramRuns(const std::string& name, double youngest)
{
  // Seconds since boot, read once before the loop. A process started after this reading gets a
  // negative age and so still counts as young.
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  for (const int32_t id : win32::EnumProcesses()) {
    if (win32::ProcessImageName(id) != name)
      continue;
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The name stands in parentheses and may itself hold spaces or parentheses, so the fields are
    // counted from the last one. A process that ended meanwhile yields no text and is passed over.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
      continue;
    // After the name: state, parent, ..., the start time (in clock ticks since boot) 20th.
    std::istringstream fields(text.substr(close + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
      values.push_back(value);
    // Index 0 is the state, 1 the parent's id and 19 the start time. Programs of the same name
    // started by another process are left out.
    if (values.size() < 20 || std::stoi(values[1]) != getpid())
      continue;
    // With 100 ticks a second, a start at 12345 is 123.45 s after boot; at an uptime of 125 s the
    // program has run for 1.55 s.
    const double started = std::stod(values[19]) / static_cast<double>(sysconf(_SC_CLK_TCK));
    if (uptime - started < youngest)
      return true;
  }
  return false;
}

bool LogHolds(const fs::path& log, const std::string& text)
{
  // A log that does not exist yet reads as empty and gives false, so this can be polled. The text
  // has to lie within one line.
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos)
      return true;
  return false;
}

bool ModuleMapped(const std::string& fileName)
{
  std::ifstream maps("/proc/self/maps");
  // The path ends the line, so only the tail is compared. The slash before the name keeps "Foo.so"
  // from matching "libFoo.so", and the size check keeps the start position from wrapping below
  // zero.
  for (std::string line; std::getline(maps, line);)
    if (line.size() > fileName.size() &&
        line.compare(line.size() - fileName.size() - 1, std::string::npos, "/" + fileName) == 0)
      return true;
  return false;
}

// The process and the moment, written whole.
void MarkExit(const std::string& moment)
{
  // RunChild sets TMPDIR to the folder it watches, so the mark lands where the parent looks.
  const fs::path mark = ExitMarkOf(fs::temp_directory_path(), moment);
  {
    std::ofstream(mark.string() + ".new")
        << getpid() << " " << std::chrono::steady_clock::now().time_since_epoch().count() << "\n";
  }
  // The block above has closed the stream, so the file is complete. Renaming within one folder is
  // atomic: the parent finds either no mark or a whole one, never half a number.
  fs::rename(mark.string() + ".new", mark);
}

void ExitMarked()
{
  // Marked before exit() is called, so the measured time includes all the exit handlers.
  MarkExit("exit");
  std::exit(0);
}

bool RegisterChildBody(const std::string& kind, ChildBody body)
{
  // A kind registered twice keeps its first body and returns false.
  return ChildBodies().emplace(kind, body).second;
}

ChildRun RunChild(const fs::path& childTemp, const std::string& mode, LeakCheck leaks)
{
  // RunProgram returns only when the child's run is over, so it gets a thread of its own while
  // this one polls for the marks.
  auto run = std::async(std::launch::async, [childTemp, mode, leaks] {
    velor::testing::ProgramOptions options;
    // Generous: the scripted scan a child leaves behind would run for ten minutes.
    options.timeout = std::chrono::seconds(120);
    std::vector<std::string> command = {"/usr/bin/env", "TMPDIR=" + childTemp.string(),
                                        std::string(kChildVariable) + "=" + mode};
    // Appended after the inherited options, because the sanitizer lets a later setting override an
    // earlier one.
    if (leaks == LeakCheck::Off) {
      const char* sanitizer = std::getenv("ASAN_OPTIONS");
      command.push_back("ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                        ":detect_leaks=0");
    }
    command.push_back(ThisProgram());
    command.push_back("--gtest_filter=ExitChild.*");
    return velor::testing::RunProgram(command, options);
  });
  ChildRun child;
  pid_t id = 0;
  std::chrono::steady_clock::time_point exited;
  std::optional<std::chrono::steady_clock::time_point> ended;
  // The poll interval of 2 ms also bounds how finely the end of the process is timed.
  while (run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
    if (id == 0)
      exited = MarkedAt(childTemp, "exit", &id);
    if (id != 0 && !ended && ProcessEnded(id))
      ended = std::chrono::steady_clock::now();
  }
  child.result = run.get();
  // The child may have marked its exit and ended between the last look and the end of the run, so
  // the mark is read once more.
  if (id == 0)
    exited = MarkedAt(childTemp, "exit", &id);
  // Without an exit mark both durations keep their -1.
  if (id == 0)
    return child;
  // Ended before it could be seen: by the time the program's run was over at the latest.
  child.gone = ended.value_or(std::chrono::steady_clock::now()) - exited;
  pid_t handler = 0;
  const auto handled = MarkedAt(childTemp, "handled", &handler);
  // Counts only when the same process wrote both marks; a missing second mark reads as id 0 and
  // never matches.
  if (handler == id)
    child.handled = handled - exited;
  return child;
}

void ExpectEndedCleanly(const ChildRun& child, const std::string& name)
{
  const velor::testing::ProgramResult& result = child.result;
  EXPECT_TRUE(result.started && !result.timedOut && result.exitCode == 0)
      << name << ": exit code " << result.exitCode << "\n"
      << result.output;
  // This check is needed beside the upper bounds, since the -1 of an unmarked exit would pass both
  // of them.
  EXPECT_GE(child.handled.count(), 0.0) << name << ": no exit marked";
  EXPECT_LT(child.handled, kHandledWithin)
      << name << ": the exit handlers took " << child.handled.count() << " s";
  EXPECT_LT(child.gone, kGoneWithin) << name << ": the exit took " << child.gone.count() << " s";
}

} // namespace velor::twain::testing
