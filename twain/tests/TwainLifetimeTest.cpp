// The source's life against what applications do to it while it scans: exit the process in the
// middle of a scan (at any moment of a plate scanner's road) or with images waiting, do the whole
// transfer and close the source inside the message that the scan thread delivers (the manager
// unloading the source there), unload the manager mid-scan, and meet an exception on the scan
// thread. The crash sequences run many times over: a fault there shows only in some runs.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/Process.h"
#include "platform/win32/ProcessEntry.h"
#include "testing/RunProgram.h"
#include "testing/TwainHarness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRepetitions = 30;
constexpr const char* kChildVariable = "VELOR_TEST_LIFETIME_CHILD";

// The scripted plug-in under the name of a plate-scanner plug-in that the source loads, in the
// plug-in folder of the harness's system root.
void InstallScriptedPlugin(const TwainHarness& harness, const std::string& script)
{
  const fs::path folder =
      harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
  fs::create_directories(folder);
  fs::copy_file(VELOR_SCRIPTED_PLUGIN, folder / "Px5120Plugin.so",
                fs::copy_options::overwrite_existing);
  std::ofstream(folder / "Px5120Plugin.script") << script;
}

void StageGreyImages(TwainHarness& harness, int count)
{
  for (int i = 0; i < count; ++i)
    harness.StageImage(4, 3, 1, 255, std::vector<uint16_t>(12, static_cast<uint16_t>(40 * i)));
}

// ---- Exit in the middle of a scan, or with images waiting -------------------------------------

// A plate scanner's plug-in with its simulated scanner program ("merovale" or "vistascan"),
// whose scan takes a moment and yields one small intraoral plate.
void InstallScanner(const TwainHarness& harness, const std::string& device)
{
  const fs::path folder =
      harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
  fs::create_directories(folder);
  const std::string module = device == "merovale" ? "MerovalePlugin" : "DuerrPlugin";
  fs::copy_file(device == "merovale" ? VELOR_MEROVALE_PLUGIN : VELOR_DUERR_PLUGIN,
                folder / (module + ".so"));
  fs::copy_file(VELOR_DCMACC, folder / "dcmacc32.so");
  std::ofstream(folder / "AcqConfiguration.xml")
      << "<?xml version=\"1.0\"?>\n<AcqDevices><devices><device id=\"" << module << ".dll\">"
      << "<sensortypes><sensortype id=\"CR\"/></sensortypes></device></devices></AcqDevices>\n";
  const fs::path scenario = harness.Folder() / "scenario.ini";
  std::ofstream(scenario) << "[Scenario]\nImages=1\nDelay=300\n[Image1]\nKind=intraoral\n"
                             "Width=60\nHeight=80\nBits=12\nSpacingX=0.04\nSpacingY=0.04\n";
  const std::string programs = VELOR_DEVICE_PROGRAMS;
  if (RunCommand({programs + "/DeviceSetup", device, programs, scenario.string()}) != 0)
    std::_Exit(4);
}

// Whether a child of this process runs the program of that file name.
// Whether a program of that name, started by this process, runs, and has run for less than
// `youngest` seconds.
bool ChildProgramRuns(const std::string& name, double youngest = 1e9)
{
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  for (const int32_t id : win32::EnumProcesses()) {
    if (win32::ProcessImageName(id) != name)
      continue;
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
      continue;
    // After the name: state, parent, ..., the start time (in clock ticks since boot) 20th.
    std::istringstream fields(text.substr(close + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
      values.push_back(value);
    if (values.size() < 20 || std::stoi(values[1]) != getpid())
      continue;
    const double started = std::stod(values[19]) / static_cast<double>(sysconf(_SC_CLK_TCK));
    if (uptime - started < youngest)
      return true;
  }
  return false;
}

bool LogHolds(const fs::path& log, const std::string& text)
{
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos)
      return true;
  return false;
}

// Waits until the scan has reached the plug-in's wait for its scanner; ends the process when it
// does not come.
template <typename Reached>
void AwaitScan(Reached reached)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!reached()) {
    if (std::chrono::steady_clock::now() > deadline)
      std::_Exit(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Where a child marks the moments of its exit for the parent, in its folder (TMPDIR): "exit"
// when it calls exit(), "handled" when the last exit handler of its modules has run.
fs::path ExitMarkOf(const fs::path& childTemp, const std::string& moment)
{
  return childTemp / ("exit-mark-" + moment);
}

// The process and the moment, written whole.
void MarkExit(const std::string& moment)
{
  const fs::path mark = ExitMarkOf(fs::temp_directory_path(), moment);
  {
    std::ofstream(mark.string() + ".new")
        << getpid() << " " << std::chrono::steady_clock::now().time_since_epoch().count() << "\n";
  }
  fs::rename(mark.string() + ".new", mark);
}

[[noreturn]] void ExitMarked()
{
  MarkExit("exit");
  std::exit(0);
}

// Whether a module of that file name is mapped into this process (from the moment its loading
// maps it, before its statics are made).
bool ModuleMapped(const std::string& fileName)
{
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.size() > fileName.size() &&
        line.compare(line.size() - fileName.size() - 1, std::string::npos, "/" + fileName) == 0)
      return true;
  return false;
}

// The application side of one run, in a process of its own (this program again): open, set the
// native transfer, enable without user interface, then exit() while the plug-in scans (state 5:
// the scripted plug-in's endless scan, or the Merovale scanner program's short one), once the
// images wait (state 6), or a given number of milliseconds after the enable ("merovale@380"),
// anywhere on the road from the scan to the images waiting, or as soon as the plug-in module or
// the DICOM access library is seen loaded after the enable ("merovale@plugin", "@store"): the
// exit then meets their first loading wherever it runs. A run that exits while the scanner
// program still runs leaves a mark beside its harness's folder first; every run marks its exit.
void RunApplicationThatExits(const std::string& given)
{
  const size_t at = given.find('@');
  const std::string mode = given.substr(0, at);
  const std::string when = at == std::string::npos ? "" : given.substr(at + 1);
  const bool atLoad = when == "plugin" || when == "store";
  const bool atProgram = when == "program";
  const int exitAfterMs = when.empty() || atLoad || atProgram ? -1 : std::stoi(when);
  const bool waiting = mode == "waiting";
  TwainHarness harness(waiting ? VELOR_TWAIN_STAGED_SOURCE : VELOR_TWAIN_SOURCE);
  const fs::path plugins =
      harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
  if (mode == "scripted") {
    // A scan far longer than the test may take: an exit that waited for it would not end.
    InstallScriptedPlugin(harness, "wait 600000\n");
  } else if (mode == "merovale" || mode == "vistascan") {
    InstallScanner(harness, mode);
  } else {
    StageGreyImages(harness, 2);
  }
  TwainHarness::Application& application = harness.OpenedApplication();
  if (harness.SetTransferMechanism(application, TWSX_NATIVE) != TWRC_SUCCESS)
    std::_Exit(3);
  if (waiting) {
    if (harness.Enable(application, false) != TWRC_SUCCESS ||
        harness.MessagesFor(application) != std::vector<TW_UINT16>{MSG_XFERREADY})
      std::_Exit(3);
    ExitMarked();
  }
  if (harness.EnableOnly(application, false) != TWRC_SUCCESS)
    std::_Exit(3);
  if (atLoad) {
    const std::string module = when == "store"      ? "dcmacc32.so"
                               : mode == "merovale" ? "MerovalePlugin.so"
                                                    : "DuerrPlugin.so";
    AwaitScan([&] { return ModuleMapped(module); });
    ExitMarked();
  }
  if (exitAfterMs >= 0 || atProgram) {
    if (atProgram)
      AwaitScan([] { return ChildProgramRuns("Scanner_interface.exe"); });
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(exitAfterMs));
    // Only a program with most of its scan ahead (it runs 300 ms): one about to end could leave
    // its plate to a collection that beats the exit.
    if (mode == "merovale" && ChildProgramRuns("Scanner_interface.exe", 0.15))
      std::ofstream(harness.Folder().parent_path() / "program-ran-at-exit");
    ExitMarked();
  }
  if (mode == "scripted")
    AwaitScan([&] { return LogHolds(plugins / "Px5120Plugin.log", "Acquire "); });
  else
    AwaitScan([] { return ChildProgramRuns("Scanner_interface.exe"); });
  ExitMarked();
}

// The body of the child processes below, registered only in them: no test of its own.
class ApplicationThatExitsChild : public ::testing::Test
{
public:
  explicit ApplicationThatExitsChild(std::string mode) : mode_(std::move(mode)) {}
  void TestBody() override { RunApplicationThatExits(mode_); }

private:
  std::string mode_;
};

[[maybe_unused]] const bool theChildRegistered = [] {
  if (const char* mode = std::getenv(kChildVariable)) {
    // Registered before any module is loaded: the last exit handler but the sanitizers' own.
    std::atexit([] { MarkExit("handled"); });
    ::testing::RegisterTest("TwainLifetimeChild", "ApplicationThatExits", nullptr, nullptr,
                            __FILE__, __LINE__, [run = std::string(mode)]() -> ::testing::Test* {
                              return new ApplicationThatExitsChild(run);
                            });
  }
  return true;
}();

std::string ThisProgram()
{
  return fs::read_symlink("/proc/self/exe").string();
}

// The files that the Merovale scanner program left in its image folder of a child's system root.
std::vector<fs::path> ScannerFiles(const fs::path& childTemp)
{
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& harness : fs::directory_iterator(childTemp, error)) {
    const fs::path images = harness.path() / "root" / "c" / "Ilmo" / "Images";
    for (const auto& file : fs::directory_iterator(images, error))
      if (file.path().extension() == ".raw")
        files.push_back(file.path());
  }
  return files;
}

// The scanner program outlives the application and leaves its plate on disk, where the next
// acquisition finds it.
void ExpectPlateLeftOnDisk(const fs::path& childTemp)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ScannerFiles(childTemp).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ScannerFiles(childTemp).size(), 1u) << childTemp.filename();
}

// An exit ends the process promptly, whatever its threads were doing (a hang check): its exit
// handlers have run within kHandledWithin, and the process is gone within kGoneWithin (the
// sanitizers' leak check comes between, slow on a loaded machine). On a quiet machine the
// handlers take well under a second; a file the writer has under way is finished first, which
// under the sanitizers on an overloaded machine took just over two seconds, so the bound leaves
// room for that while an exit that waits out the gate's ten-second limit still fails.
constexpr auto kHandledWithin = std::chrono::seconds(5);
constexpr auto kGoneWithin = std::chrono::seconds(10);

// Whether the process has ended (gone, or a zombie that its parent has not reaped yet).
bool ProcessEnded(pid_t id)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  return !entry || entry->zombie;
}

using Seconds = std::chrono::duration<double>;

struct ChildRun
{
  velor::testing::ProgramResult result;
  // From the exit the child marked to the end of its exit handlers, and to the end of its
  // process; negative when it marked none.
  Seconds handled{-1};
  Seconds gone{-1};
};

std::chrono::steady_clock::time_point MarkedAt(const fs::path& childTemp, const std::string& moment,
                                               pid_t* id = nullptr)
{
  pid_t marker = 0;
  int64_t at = 0;
  std::ifstream(ExitMarkOf(childTemp, moment)) >> marker >> at;
  if (id != nullptr)
    *id = marker;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(at));
}

// Runs the child and watches for the end of its process once it has marked its exit (the
// program's own end may come much later: the scanner program it started keeps its output).
ChildRun RunChild(const fs::path& childTemp, const std::string& mode)
{
  auto run = std::async(std::launch::async, [childTemp, mode] {
    velor::testing::ProgramOptions options;
    // Generous: the scripted scan a child leaves behind would run for ten minutes.
    options.timeout = std::chrono::seconds(120);
    return velor::testing::RunProgram({"/usr/bin/env", "TMPDIR=" + childTemp.string(),
                                       std::string(kChildVariable) + "=" + mode, ThisProgram(),
                                       "--gtest_filter=TwainLifetimeChild.*"},
                                      options);
  });
  ChildRun child;
  pid_t id = 0;
  std::chrono::steady_clock::time_point exited;
  std::optional<std::chrono::steady_clock::time_point> ended;
  while (run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
    if (id == 0)
      exited = MarkedAt(childTemp, "exit", &id);
    if (id != 0 && !ended && ProcessEnded(id))
      ended = std::chrono::steady_clock::now();
  }
  child.result = run.get();
  if (id == 0)
    exited = MarkedAt(childTemp, "exit", &id);
  if (id == 0)
    return child;
  // Ended before it could be seen: by the time the program's run was over at the latest.
  child.gone = ended.value_or(std::chrono::steady_clock::now()) - exited;
  pid_t handler = 0;
  const auto handled = MarkedAt(childTemp, "handled", &handler);
  if (handler == id)
    child.handled = handled - exited;
  return child;
}

// Runs a child for each mode, a few at a time (each spends most of its life loading modules),
// each in a folder of its own below the given one; once a child has ended, `check` looks at its
// folder, which then goes (a process that exits leaves its harness's folder behind).
template <typename Check>
void RunChildren(const fs::path& temp, const std::vector<std::string>& modes, Check check)
{
  constexpr size_t kAtOnce = 4;
  for (size_t first = 0; first < modes.size(); first += kAtOnce) {
    std::vector<std::pair<fs::path, std::future<ChildRun>>> children;
    for (size_t run = first; run < std::min(first + kAtOnce, modes.size()); ++run) {
      const std::string mode = modes[run];
      const fs::path childTemp = temp / (mode + "-" + std::to_string(run));
      fs::create_directories(childTemp);
      children.emplace_back(childTemp, std::async(std::launch::async, [childTemp, mode] {
                              return RunChild(childTemp, mode);
                            }));
    }
    for (auto& [childTemp, future] : children) {
      const ChildRun child = future.get();
      const velor::testing::ProgramResult& result = child.result;
      EXPECT_TRUE(result.started && !result.timedOut && result.exitCode == 0)
          << childTemp.filename() << ": exit code " << result.exitCode << "\n"
          << result.output;
      EXPECT_GE(child.handled.count(), 0.0) << childTemp.filename() << ": no exit marked";
      EXPECT_LT(child.handled, kHandledWithin)
          << childTemp.filename() << ": the exit handlers took " << child.handled.count() << " s";
      EXPECT_LT(child.gone, kGoneWithin)
          << childTemp.filename() << ": the exit took " << child.gone.count() << " s";
      check(childTemp);
      std::error_code error;
      fs::remove_all(childTemp, error);
    }
  }
}

TEST(TwainLifetime, ExitDuringAScanOrWithImagesWaitingEndsCleanly)
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-lifetime-" + std::to_string(getpid()));
  for (const std::string mode : {"scripted", "merovale", "waiting"}) {
    RunChildren(temp, std::vector<std::string>(kRepetitions, mode), [&](const fs::path& child) {
      if (mode == "merovale")
        ExpectPlateLeftOnDisk(child);
    });
  }
  std::error_code error;
  fs::remove_all(temp, error);
}

// Exits as the plug-in module and the DICOM access library are first seen loaded, a few times
// each (the moment their loading makes their statics is short), then one every `stepMs` over
// the first 800 ms after the enable.
std::vector<std::string> SweepModes(const std::string& device, int atLoad, int stepMs)
{
  std::vector<std::string> modes;
  // Besides the delays, exits at the plug-in's and the access library's load and, on the
  // Merovale road, as soon as its scanner program runs: a loaded machine may start the program
  // after every delay has passed.
  for (int run = 0; run < atLoad; ++run) {
    modes.push_back(device + "@plugin");
    modes.push_back(device + "@store");
    if (device == "merovale")
      modes.push_back(device + "@program");
  }
  for (int delayMs = 0; delayMs < 800; delayMs += stepMs)
    modes.push_back(device + "@" + std::to_string(delayMs));
  return modes;
}

// The exit at every moment of the Merovale scanner's road: the plug-in loads (with the DICOM
// access library) and starts the scanner program, waits for it, collects and stores the plate
// while the source takes the image through its processing for the first time, then tells the
// application. The scan takes some hundreds of milliseconds: the exits spread over it and
// beyond. No exit aborts, and each ends its process at once.
TEST(TwainLifetime, ExitAtAnyMomentOfTheScannerRoadEndsCleanly)
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-sweep-" + std::to_string(getpid()));
  const std::vector<std::string> modes = SweepModes("merovale", 4, 20);
  int programsCut = 0;
  RunChildren(temp, modes, [&](const fs::path& child) {
    if (!fs::exists(child / "program-ran-at-exit"))
      return;
    ++programsCut;
    ExpectPlateLeftOnDisk(child);
  });
  // Some exits came while the scanner program ran (how many depends on the machine's speed).
  EXPECT_GT(programsCut, 0);
  std::error_code error;
  fs::remove_all(temp, error);
}

// The same, more coarsely, on the VistaScan plug-in's road, whose channel waits for its
// configuration program and scanner program in turn.
TEST(TwainLifetime, ExitAtAnyMomentOfTheVistaScanRoadEndsCleanly)
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-sweep-" + std::to_string(getpid()));
  RunChildren(temp, SweepModes("vistascan", 2, 80), [](const fs::path&) {});
  std::error_code error;
  fs::remove_all(temp, error);
}

// What the scan uses is loaded by MSG_ENABLEDS on the application's thread, the plug-in with
// the DICOM access library, before the scan thread starts: no module of ours makes its statics
// on that thread, while the process may be exiting.
TEST(TwainLifetime, EnableLoadsThePluginAndTheAccessLibraryBeforeTheScan)
{
  for (const std::string device : {"merovale", "vistascan"}) {
    SCOPED_TRACE(device);
    TwainHarness harness(VELOR_TWAIN_SOURCE);
    InstallScanner(harness, device);
    TwainHarness::Application& application = harness.OpenedApplication();
    ASSERT_EQ(harness.SetTransferMechanism(application, TWSX_NATIVE), TWRC_SUCCESS);
    ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
    EXPECT_TRUE(ModuleMapped(device == "merovale" ? "MerovalePlugin.so" : "DuerrPlugin.so"));
    EXPECT_TRUE(ModuleMapped("dcmacc32.so"));
    EXPECT_EQ(harness.WaitForMessage(application, 0), MSG_XFERREADY);
  }
}

// ---- The whole transfer and the close inside the message --------------------------------------

// The address ranges of a loaded module, from the process's map.
std::vector<std::pair<uintptr_t, uintptr_t>> ModuleRanges(const fs::path& module)
{
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(module.string()) == std::string::npos)
      continue;
    uintptr_t start = 0;
    uintptr_t end = 0;
    char dash = 0;
    std::istringstream(line) >> std::hex >> start >> dash >> end;
    ranges.emplace_back(start, end);
  }
  return ranges;
}

// Keeps the address ranges of an unloaded module taken, so that the next copy of the module
// loads elsewhere: a module unloaded by the scan thread and its successor at the same addresses
// would look to ThreadSanitizer like one object written by two threads without order.
class RangeReservations
{
public:
  ~RangeReservations()
  {
    for (const auto& [start, length] : taken_)
      munmap(reinterpret_cast<void*>(start), length);
  }
  void Take(const std::vector<std::pair<uintptr_t, uintptr_t>>& ranges)
  {
    for (const auto& [start, end] : ranges) {
      void* address = mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
      if (address != MAP_FAILED)
        taken_.emplace_back(reinterpret_cast<uintptr_t>(address), end - start);
    }
  }

private:
  std::vector<std::pair<uintptr_t, size_t>> taken_;
};

struct CallbackCase
{
  const char* name;
  TW_UINT16 protocolMinor;
};

TEST(TwainLifetime, TheWholeTransferAndCloseInsideTheMessageLeaveTheSourceUnloaded)
{
  const CallbackCase cases[] = {{"protocol 2.5", 5}, {"protocol 2.1", 1}};
  RangeReservations unloadedCopies;
  for (const CallbackCase& c : cases) {
    for (int run = 0; run < kRepetitions; ++run) {
      SCOPED_TRACE(std::string(c.name) + " run " + std::to_string(run));
      TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
      StageGreyImages(harness, 2);
      TwainHarness::Application& application = harness.AddApplication();
      application.identity.ProtocolMinor = c.protocolMinor;
      ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
      ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
      ASSERT_EQ(harness.RegisterCallback(application), TWRC_SUCCESS);
      ASSERT_EQ(harness.SetTransferMechanism(application, TWSX_NATIVE), TWRC_SUCCESS);
      // From here on only the manager holds the source, as in an application's process.
      harness.ReleaseSourceModule();
      const auto moduleRanges = ModuleRanges(harness.Folder());

      std::vector<std::string> calls;
      harness.OnMessage(application, [&](TW_UINT16 message) {
        if (message != MSG_XFERREADY)
          return;
        for (int image = 0; image < 2; ++image) {
          TW_IMAGEINFO info{};
          calls.push_back(
              "IMAGEINFO " +
              std::to_string(harness.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info)));
          TW_HANDLE bitmap = nullptr;
          calls.push_back("IMAGENATIVEXFER " +
                          std::to_string(harness.Call(application, DG_IMAGE, DAT_IMAGENATIVEXFER,
                                                      MSG_GET, &bitmap)));
          harness.FreeHandle(bitmap);
          TW_PENDINGXFERS pending{};
          calls.push_back("ENDXFER " +
                          std::to_string(harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS,
                                                      MSG_ENDXFER, &pending)));
        }
        calls.push_back("DISABLEDS " + std::to_string(harness.Disable(application)));
        calls.push_back("CLOSEDS " + std::to_string(harness.CloseSource(application)));
      });
      TW_USERINTERFACE userInterface{};
      ASSERT_EQ(
          harness.Call(application, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface),
          TWRC_SUCCESS);
      ASSERT_EQ(harness.WaitForMessage(application, 0), MSG_XFERREADY);

      const std::string done = std::to_string(TWRC_XFERDONE);
      const std::string success = std::to_string(TWRC_SUCCESS);
      const std::vector<std::string> expected = {
          "IMAGEINFO " + success, "IMAGENATIVEXFER " + done, "ENDXFER " + success,
          "IMAGEINFO " + success, "IMAGENATIVEXFER " + done, "ENDXFER " + success,
          "DISABLEDS " + success, "CLOSEDS " + success};
      EXPECT_EQ(calls, expected);
      // The source leaves the process once its scan thread is gone.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (harness.SourceModuleLoaded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_FALSE(harness.SourceModuleLoaded());
      unloadedCopies.Take(moduleRanges);
      ASSERT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
    }
  }
}

// ---- The manager unloaded during a scan --------------------------------------------------------

// An application that unloads the manager while the source scans (after a MSG_CLOSEDSM, which
// our manager refuses with the source open, or without): the source keeps the manager loaded
// until it has delivered its message, then lets it go.
TEST(TwainLifetime, TheManagerUnloadedDuringAScanStaysUntilTheSourceHasToldOfIt)
{
  for (const bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst ? "after MSG_CLOSEDSM" : "unloaded directly");
    setenv("VELOR_TEST_ACQUIRE_DELAY_MS", "200", 1);
    {
      TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
      StageGreyImages(harness, 1);
      TwainHarness::Application& application = harness.OpenedApplication();
      ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
      if (closeFirst)
        harness.CloseManager(application);
      harness.UnloadManager();
      EXPECT_EQ(harness.WaitForMessage(application, 0), MSG_XFERREADY);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (harness.ManagerModuleLoaded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_FALSE(harness.ManagerModuleLoaded());
    }
    unsetenv("VELOR_TEST_ACQUIRE_DELAY_MS");
  }
}

// ---- An exception on the scan thread ----------------------------------------------------------

struct ExceptionCase
{
  const char* name;
  const char* script;  // of the plug-in
  int processingFault; // TestFailProcessing: 0 none, 1 bad_alloc, 2 runtime_error
  int conditionCode;
};

TEST(TwainLifetime, AnExceptionOnTheScanThreadIsAFailedAcquisition)
{
  const ExceptionCase cases[] = {
      {"bad_alloc from the plug-in's Acquire", "throw badalloc\n", 0, TWCC_LOWMEMORY},
      {"runtime_error from the plug-in's Acquire", "throw error\n", 0, TWCC_BUMMER},
      {"bad_alloc from the processing", "image /nowhere/scan.dcm\n", 1, TWCC_LOWMEMORY},
      {"runtime_error from the processing", "image /nowhere/scan.dcm\n", 2, TWCC_BUMMER},
  };
  for (const ExceptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwainHarness harness(VELOR_TWAIN_SOURCE_PROBE);
    InstallScriptedPlugin(harness, c.script);
    auto failProcessing =
        reinterpret_cast<void (*)(int)>(harness.SourceSymbol("TestFailProcessing"));
    ASSERT_NE(failProcessing, nullptr);
    failProcessing(c.processingFault);
    TwainHarness::Application& application = harness.OpenedApplication();
    ASSERT_EQ(harness.Enable(application, false), TWRC_SUCCESS);
    EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(harness.SourceStatus(application), c.conditionCode);
    EXPECT_EQ(harness.PendingCount(application), 0);
    // State 500: the application disables and may enable again.
    EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
    failProcessing(0);
    // The plug-in was closed after the failure: it acquires again.
    InstallScriptedPlugin(harness, "");
    ASSERT_EQ(harness.Enable(application, false), TWRC_SUCCESS);
    EXPECT_EQ(harness.MessagesFor(application),
              (std::vector<TW_UINT16>{MSG_CLOSEDSREQ, MSG_CLOSEDSREQ}));
    EXPECT_EQ(harness.SourceStatus(application), TWCC_SUCCESS);
  }
}

} // namespace
