// The bridge is a guest in its host's process, which may end at any moment on any thread. Each row
// is a host process on the bridge's road (ZelmBridge.so Open, PrepareAcquisition with a patient
// through the Merovale plug-in and its simulated scanner, Close) in which one thread calls exit(0)
// a few milliseconds after the other entered one of the three calls: a second thread while the
// main thread is in the call, or the main thread while a second thread is. Every process ends
// within a few seconds with the status it asked for, its exit handlers run to their end, and no
// sanitizer or runtime reports anything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/DeviceLayout.h"
#include "platform/host/HostBridge.h"
#include "platform/host/HostWindow.h"
#include "platform/win32/Module.h"
#include "platform/win32/ProcessEntry.h"
#include "testing/ChildTest.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace bridge_exit_test {
namespace {

namespace fs = std::filesystem;
using velor::devices::Device;

constexpr const char* kChildVariable = "VELOR_BRIDGE_EXIT_CHILD";
// A plate that takes the scanner program a moment: the exit may come while the host's thread
// waits for it inside the plug-in.
constexpr const char* kScenario = "[Scenario]\nImages=1\nDelay=20\n[Image1]\nKind=intraoral\n"
                                  "Width=60\nHeight=80\nBits=12\nSpacingX=0.04\nSpacingY=0.04\n";

// ---- The child's side ----------------------------------------------------------------------

// "exit" when exit() is called, "handled" when the last exit handler has run: the process and
// the moment (steady clock, shared by the processes of the machine), written whole.
void Mark(const std::string& moment)
{
  const fs::path mark = fs::temp_directory_path() / ("mark-" + moment);
  {
    std::ofstream(mark.string() + ".new")
        << getpid() << " " << std::chrono::steady_clock::now().time_since_epoch().count() << "\n";
  }
  fs::rename(mark.string() + ".new", mark);
}

[[noreturn]] void ExitMarked()
{
  Mark("exit");
  std::exit(0);
}

[[noreturn]] void StayUntilTheExit()
{
  for (;;)
    ::pause();
}

struct Row
{
  std::string exiter; // "second": a second thread exits; "main": the main thread does
  std::string call;   // "open", "prepare" or "close": the call the other thread is in
  int ms = 0;
};

Row ParseRow(const std::string& mode)
{
  Row row;
  const size_t slash = mode.find('/');
  const size_t at = mode.find('@');
  row.exiter = mode.substr(0, slash);
  row.call = mode.substr(slash + 1, at - slash - 1);
  row.ms = std::stoi(mode.substr(at + 1));
  return row;
}

// The host's road, telling `entering` as it enters the row's call.
void RunRoad(const Row& row, std::atomic<bool>& entering)
{
  velor::testing::TempSystemRoot root;
  const fs::path plugins = root.Path() / "Program Files/Common Files/Solvex/Acquisition";
  fs::create_directories(plugins);
  fs::copy_file(E2E_MEROVALE, plugins / "MerovalePlugin.so");
  fs::copy_file(E2E_DCMACC, plugins / "dcmacc32.so");
  velor::devices::DeviceFolders folders;
  if (!velor::devices::LayOutDevice(Device::Merovale, DEVICE_PROGRAMS, kScenario, folders))
    std::_Exit(3);
  // The host's window exists before the bridge is loaded, as a host's does.
  velor::host::HostWindow window(root.Path() / "host");
  velor::host::HostBridge bridge;
  if (!bridge.Load(E2E_ZELM_BRIDGE))
    std::_Exit(3);
  SHOST_PATIENT_PARAM patient{};
  std::snprintf(patient.familyName, sizeof patient.familyName, "Exit");
  std::snprintf(patient.givenName, sizeof patient.givenName, "Row");
  std::snprintf(patient.patientId, sizeof patient.patientId, "P-74");

  entering = row.call == "open";
  if (bridge.Open(window.Handle()) != 1 && row.call != "open")
    std::_Exit(3);
  entering = entering || row.call == "prepare";
  bridge.PrepareAcquisition(&patient);
  entering = true;
  bridge.Close();
  StayUntilTheExit();
}

// ---- The refusals ----

// Bound before the exit, called from an exit handler registered before the bridge (and the
// access library it brings) was loaded: it runs after their gates.
struct Refused
{
  velor::testing::TempSystemRoot* root = nullptr;
  velor::host::HostWindow* window = nullptr;
  velor::host::HostBridge* bridge = nullptr;
  int32_t (*isDicomFile)(const char*) = nullptr;
  fs::path dicomFile;
} gRefused;

// Each export with arguments it would take before the exit, and its answer; then whether the
// bridge made its data folder or sent the host anything.
void CallEveryExport()
{
  std::ofstream out(fs::temp_directory_path() / "answers");
  velor::host::HostBridge& bridge = *gRefused.bridge;
  SHOST_PATIENT_PARAM patient{};
  out << "ILMOOpen " << bridge.Open(gRefused.window->Handle()) << "\n";
  out << "ILMOPrepareAcquisition " << bridge.PrepareAcquisition(&patient) << "\n";
  out << "pTWGetVersion " << (bridge.GetVersion() != nullptr ? "list" : "null") << "\n";
  bridge.FreeVersion();
  out << "ILMOClose " << bridge.Close() << "\n";
  out << "dcIsDicomFile " << gRefused.isDicomFile(gRefused.dicomFile.c_str()) << "\n";
  out << "data folder " << fs::exists(gRefused.root->Path() / "ProgramData/TW/Emulator")
      << " messages " << gRefused.window->Messages().size() << "\n";
}

void RunRefusedChild()
{
  gRefused.root = new velor::testing::TempSystemRoot;
  gRefused.window = new velor::host::HostWindow(gRefused.root->Path() / "host");
  // A file the access library takes for DICOM (the preamble and "DICM").
  gRefused.dicomFile = gRefused.root->Path() / "file.dcm";
  std::ofstream(gRefused.dicomFile) << std::string(128, '\0') << "DICM";
  std::atexit(&CallEveryExport);
  gRefused.bridge = new velor::host::HostBridge;
  if (!gRefused.bridge->Load(E2E_ZELM_BRIDGE))
    std::_Exit(3);
  const win32::ModuleHandle library = win32::LoadModule(E2E_DCMACC);
  gRefused.isDicomFile =
      reinterpret_cast<int32_t (*)(const char*)>(win32::GetModuleSymbol(library, "dcIsDicomFile"));
  if (gRefused.isDicomFile == nullptr || gRefused.isDicomFile(gRefused.dicomFile.c_str()) != 1)
    std::_Exit(3);
  ExitMarked();
}

void RunChild(const std::string& mode)
{
  if (mode == "refused")
    RunRefusedChild();
  const Row row = ParseRow(mode);
  std::atomic<bool> entering{false};
  const auto exitLater = [&] {
    while (!entering)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(row.ms));
    ExitMarked();
  };
  if (row.exiter == "second") {
    std::thread(exitLater).detach();
    RunRoad(row, entering);
  } else {
    std::thread([&] { RunRoad(row, entering); }).detach();
    exitLater();
  }
}

[[maybe_unused]] const bool theChildRegistered = [] {
  // Registered before any module is loaded: the last exit handler but the sanitizers' own.
  if (std::getenv(kChildVariable) != nullptr)
    std::atexit([] { Mark("handled"); });
  return velor::testing::RegisterChildTest(kChildVariable, "ExitChild", "Host", &RunChild);
}();

// ---- The parent's side ---------------------------------------------------------------------

std::optional<std::pair<pid_t, std::chrono::steady_clock::time_point>>
MarkOf(const fs::path& folder, const std::string& moment)
{
  pid_t id = 0;
  int64_t at = 0;
  if (!(std::ifstream(folder / ("mark-" + moment)) >> id >> at))
    return std::nullopt;
  return std::make_pair(
      id, std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(at)));
}

bool ProcessEnded(pid_t id)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  return !entry || entry->zombie;
}

struct ChildRun
{
  velor::testing::ProgramResult result;
  std::chrono::duration<double> handled{-1}; // from exit() to the last exit handler
  std::chrono::duration<double> gone{-1};    // from exit() to the end of the process
};

ChildRun RunChildProcess(const fs::path& folder, const std::string& mode)
{
  auto run = std::async(std::launch::async, [folder, mode] {
    velor::testing::ProgramOptions options;
    options.timeout = std::chrono::seconds(60);
    // The leak checker misreads the thread-local blocks of a thread that other modules were
    // loaded on when another thread exits ("Tracer caught signal 11"), whatever the program did.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return velor::testing::RunProgram(
        {"/usr/bin/env", "TMPDIR=" + folder.string(), std::string(kChildVariable) + "=" + mode,
         "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0",
         fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=ExitChild.*"},
        options);
  });
  std::optional<std::pair<pid_t, std::chrono::steady_clock::time_point>> exited;
  std::optional<std::chrono::steady_clock::time_point> ended;
  while (run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
    if (!exited)
      exited = MarkOf(folder, "exit");
    if (exited && !ended && ProcessEnded(exited->first))
      ended = std::chrono::steady_clock::now();
  }
  ChildRun child;
  child.result = run.get();
  if (!exited)
    exited = MarkOf(folder, "exit");
  if (!exited)
    return child;
  child.gone = ended.value_or(std::chrono::steady_clock::now()) - exited->second;
  const auto handled = MarkOf(folder, "handled");
  if (handled && handled->first == exited->first)
    child.handled = handled->second - exited->second;
  return child;
}

// Which thread exits ("second" while the main thread is in the call, or "main" while a second
// thread is), and the call.
using Order = std::pair<std::string, std::string>;

class BridgeExit : public ::testing::TestWithParam<Order>
{
};

// The exit a few milliseconds apart from entering the call: all at once, each process in a
// folder of its own.
TEST_P(BridgeExit, EndsTheProcessAtOnceAndCleanly)
{
  const auto& [exiter, call] = GetParam();
  const fs::path temp =
      fs::temp_directory_path() /
      ("velor-bridge-exit-" + std::to_string(getpid()) + "-" + exiter + "-" + call);
  std::vector<std::pair<std::string, std::future<ChildRun>>> children;
  for (const int ms : {0, 15, 30, 45}) {
    const std::string mode = exiter + "/" + call + "@" + std::to_string(ms);
    const fs::path folder = temp / std::to_string(ms);
    fs::create_directories(folder);
    children.emplace_back(mode, std::async(std::launch::async, [folder, mode] {
                            return RunChildProcess(folder, mode);
                          }));
  }
  for (auto& [mode, future] : children) {
    const ChildRun child = future.get();
    const velor::testing::ProgramResult& result = child.result;
    EXPECT_TRUE(result.started && !result.timedOut && result.exitCode == 0)
        << mode << ": exit code " << result.exitCode << "\n"
        << result.output;
    for (const char* report : {"runtime error", "Sanitizer", "pure virtual", "terminate called"})
      EXPECT_EQ(result.output.find(report), std::string::npos) << mode << "\n" << result.output;
    EXPECT_GE(child.handled.count(), 0.0)
        << mode << ": no exit marked, or its handlers never ended";
    EXPECT_LT(child.handled, std::chrono::seconds(5))
        << mode << ": the exit handlers took " << child.handled.count() << " s";
    EXPECT_LT(child.gone, std::chrono::seconds(5))
        << mode << ": the exit took " << child.gone.count() << " s";
  }
  // The scanner programs a child started and left behind.
  velor::devices::StopProgramsUnder(temp);
  std::error_code error;
  fs::remove_all(temp, error);
}

INSTANTIATE_TEST_SUITE_P(EveryCall, BridgeExit,
                         ::testing::Values(Order{"second", "open"}, Order{"second", "prepare"},
                                           Order{"second", "close"}, Order{"main", "open"},
                                           Order{"main", "prepare"}, Order{"main", "close"}),
                         [](const auto& info) {
                           return info.param.first + "_" + info.param.second;
                         });

// Once the exit has begun, every export of the bridge and of the access library answers its
// failure at once: -1 for the open and the acquisition, no version list, 0 for the close and for
// the library's functions; the bridge makes nothing and sends the host nothing.
TEST(BridgeExitRefusal, EveryExportAnswersItsFailureAndRunsNothing)
{
  const fs::path folder =
      fs::temp_directory_path() / ("velor-bridge-refused-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const ChildRun child = RunChildProcess(folder, "refused");
  EXPECT_TRUE(child.result.Succeeded()) << child.result.output;
  std::ifstream in(folder / "answers");
  std::stringstream answers;
  answers << in.rdbuf();
  EXPECT_EQ(answers.str(), "ILMOOpen -1\n"
                           "ILMOPrepareAcquisition -1\n"
                           "pTWGetVersion null\n"
                           "ILMOClose 0\n"
                           "dcIsDicomFile 0\n"
                           "data folder 0 messages 0\n");
  std::error_code error;
  fs::remove_all(folder, error);
}

} // namespace
} // namespace bridge_exit_test
