// The source's life against what applications do to it while it scans: exit the process in the
// middle of a scan or with images waiting, do the whole transfer and close the source inside the
// message that the scan thread delivers (the manager unloading the source there), and meet an
// exception on the scan thread. The crash sequences run many times over: a fault there shows
// only in some runs.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

TW_UINT16 SetNativeTransfer(TwainHarness& harness, TwainHarness::Application& application)
{
  TW_CAPABILITY capability{};
  capability.Cap = ICAP_XFERMECH;
  capability.ConType = TWON_ONEVALUE;
  capability.hContainer = std::calloc(1, sizeof(TW_ONEVALUE));
  auto* value = static_cast<TW_ONEVALUE*>(capability.hContainer);
  value->ItemType = TWTY_UINT16;
  value->Item = TWSX_NATIVE;
  const TW_UINT16 result =
      harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  std::free(capability.hContainer);
  return result;
}

void StageGreyImages(TwainHarness& harness, int count)
{
  for (int i = 0; i < count; ++i)
    harness.StageImage(4, 3, 1, 255, std::vector<uint16_t>(12, static_cast<uint16_t>(40 * i)));
}

// ---- Exit in the middle of a scan, or with images waiting -------------------------------------

// The application side of one run, in a process of its own (this program again): open, set the
// native transfer, enable without user interface, then exit() while the plug-in still scans
// (state 5) or once the images wait (state 6).
void RunApplicationThatExits(int state)
{
  if (state == 5) {
    TwainHarness harness(VELOR_TWAIN_SOURCE);
    // A scan far longer than the test may take: an exit that waited for it would not end.
    InstallScriptedPlugin(harness, "wait 600000\n");
    TwainHarness::Application& application = harness.OpenedApplication();
    if (SetNativeTransfer(harness, application) != TWRC_SUCCESS ||
        harness.EnableOnly(application, false) != TWRC_SUCCESS)
      std::_Exit(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::exit(0);
  }
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  StageGreyImages(harness, 2);
  TwainHarness::Application& application = harness.OpenedApplication();
  if (SetNativeTransfer(harness, application) != TWRC_SUCCESS ||
      harness.Enable(application, false) != TWRC_SUCCESS ||
      harness.MessagesFor(application) != std::vector<TW_UINT16>{MSG_XFERREADY})
    std::_Exit(3);
  std::exit(0);
}

// Not a test of its own: the body of the child processes below, run only when they start it.
TEST(TwainLifetimeChild, ApplicationThatExits)
{
  const char* state = std::getenv(kChildVariable);
  if (state == nullptr)
    GTEST_SKIP() << "run by TwainLifetime.ExitDuringAScanOrWithImagesWaitingEndsCleanly";
  RunApplicationThatExits(std::atoi(state));
}

std::string ThisProgram()
{
  return fs::read_symlink("/proc/self/exe").string();
}

TEST(TwainLifetime, ExitDuringAScanOrWithImagesWaitingEndsCleanly)
{
  for (const int state : {5, 6}) {
    setenv(kChildVariable, std::to_string(state).c_str(), 1);
    for (int run = 0; run < kRepetitions; ++run) {
      velor::testing::ProgramOptions options;
      // Generous: the scan the child leaves behind would run for ten minutes.
      options.timeout = std::chrono::seconds(120);
      const auto result = velor::testing::RunProgram(
          {ThisProgram(), "--gtest_filter=TwainLifetimeChild.ApplicationThatExits"}, options);
      ASSERT_TRUE(result.started);
      ASSERT_FALSE(result.timedOut) << "state " << state << " run " << run;
      ASSERT_EQ(result.exitCode, 0) << "state " << state << " run " << run << "\n" << result.output;
    }
  }
  unsetenv(kChildVariable);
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
      ASSERT_EQ(SetNativeTransfer(harness, application), TWRC_SUCCESS);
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
