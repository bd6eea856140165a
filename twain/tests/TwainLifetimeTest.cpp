// The source's life against what applications do to it while it scans: exit the process in the
// middle of a scan (at any moment of a plate scanner's road) or with images waiting, do the whole
// transfer and close the source inside the message that the scan thread delivers (the manager
// unloading the source there), unload the manager mid-scan, and meet an exception on the scan
// thread. The crash sequences run many times over: a fault there shows only in some runs.
#include <gtest/gtest.h>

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
#include "twain/tests/ExitChildren.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::twain::testing;

constexpr int kRepetitions = 30;
// ---- Exit in the middle of a scan, or with images waiting -------------------------------------

// The application side of one run, in a process of its own (this program again): open, set the
// native transfer, enable without user interface, then exit() while the plug-in scans (state 5:
// the scripted plug-in's endless scan, or the Merovale scanner program's short one), once the
// images wait (state 6), or a given number of milliseconds after the enable ("merovale@380"),
// anywhere on the road from the scan to the images waiting, or as soon as the plug-in module or
// the DICOM access library is seen loaded after the enable ("merovale@plugin", "@store"): the
// exit then meets their first loading wherever it runs. A run that exits while the scanner
// program still runs leaves a mark beside its harness's folder first; every run marks its exit.
void RunApplicationThatExits(const std::string& childMode)
{
  const std::string given = childMode.substr(childMode.find('/') + 1);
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

[[maybe_unused]] const bool theChildBody = RegisterChildBody("life", &RunApplicationThatExits);

// The lifetime child's mode for one of the runs above.
std::string Life(const std::string& mode)
{
  return "life/" + mode;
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

TEST(TwainLifetime, ExitDuringAScanOrWithImagesWaitingEndsCleanly)
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-lifetime-" + std::to_string(getpid()));
  for (const std::string mode : {"scripted", "merovale", "waiting"}) {
    RunChildren(temp, std::vector<std::string>(kRepetitions, Life(mode)),
                [&](const fs::path& child) {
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
    modes.push_back(Life(device + "@plugin"));
    modes.push_back(Life(device + "@store"));
    if (device == "merovale")
      modes.push_back(Life(device + "@program"));
  }
  for (int delayMs = 0; delayMs < 800; delayMs += stepMs)
    modes.push_back(Life(device + "@" + std::to_string(delayMs)));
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

struct CallbackCase
{
  const char* name;
  TW_UINT16 protocolMinor;
};

// The application does the whole transfer, disables and closes the source inside the message
// that the scan thread delivers, and opens the source again for the next scan, many times over:
// the manager lets the source go at each close while the scan thread is still in it.
TEST(TwainLifetime, TheWholeTransferAndCloseInsideTheMessageLeaveTheSourceClosed)
{
  const CallbackCase cases[] = {{"protocol 2.5", 5}, {"protocol 2.1", 1}};
  for (const CallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
    TwainHarness::Application& application = harness.AddApplication();
    application.identity.ProtocolMinor = c.protocolMinor;
    ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
    // From here on only the manager holds the source, as in an application's process.
    harness.ReleaseSourceModule();
    std::vector<std::string> calls;
    harness.OnMessage(application, [&](TW_UINT16 message) {
      if (message != MSG_XFERREADY)
        return;
      for (int image = 0; image < 2; ++image)
        harness.TransferNextNatively(application, calls);
      calls.push_back("DISABLEDS " + std::to_string(harness.Disable(application)));
      calls.push_back("CLOSEDS " + std::to_string(harness.CloseSource(application)));
    });
    const std::string done = std::to_string(TWRC_XFERDONE);
    const std::string success = std::to_string(TWRC_SUCCESS);
    const std::vector<std::string> expected = {"IMAGEINFO " + success,    "IMAGENATIVEXFER " + done,
                                               "ENDXFER " + success,      "IMAGEINFO " + success,
                                               "IMAGENATIVEXFER " + done, "ENDXFER " + success,
                                               "DISABLEDS " + success,    "CLOSEDS " + success};
    for (int run = 0; run < kRepetitions; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      StageGreyImages(harness, 2);
      ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
      ASSERT_EQ(harness.RegisterCallback(application), TWRC_SUCCESS);
      ASSERT_EQ(harness.SetTransferMechanism(application, TWSX_NATIVE), TWRC_SUCCESS);
      calls.clear();
      const size_t seen = harness.MessagesFor(application).size();
      TW_USERINTERFACE userInterface{};
      ASSERT_EQ(
          harness.Call(application, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface),
          TWRC_SUCCESS);
      ASSERT_EQ(harness.WaitForMessage(application, seen), MSG_XFERREADY);
      EXPECT_EQ(calls, expected);
    }
    ASSERT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
  }
}

// ---- The manager unloaded during a scan --------------------------------------------------------

// An application that unloads the manager while the source scans (after a MSG_CLOSEDSM, which
// leaves the source open, or without): the manager goes at once, as the application asked, and
// the scan's message, which has nobody left to go to, is not sent.
TEST(TwainLifetime, TheManagerUnloadedDuringAScanGoesAtOnceAndHearsNothing)
{
  for (const bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst ? "after MSG_CLOSEDSM" : "unloaded directly");
    setenv("VELOR_TEST_ACQUIRE_DELAY_MS", "200", 1);
    {
      TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
      StageGreyImages(harness, 1);
      TwainHarness::Application& application = harness.OpenedApplication();
      ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
      if (closeFirst) {
        EXPECT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
      }
      harness.UnloadManager();
      EXPECT_FALSE(harness.ManagerModuleLoaded());
      // The scan ends with its image pending and tells nobody.
      EXPECT_TRUE(velor::testing::Within(std::chrono::seconds(30),
                                         [&] { return harness.SourceState() == 600; }));
      EXPECT_TRUE(harness.MessagesFor(application).empty());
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
