// Once the process has begun to exit, a plug-in answers every export at once with the export's
// failure answer and runs nothing, and a host lets go of every message a plug-in sends it. Each
// case is a process of its own that loads the test plug-in, calls exit(), and makes its calls
// from an exit handler that runs after the gate it is about.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "acquisition/framework/tests/modules/SyntheticDevice.h"
#include "acquisition/interface/CapabilityIds.h"
#include "acquisition/interface/PluginInterface.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/Module.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/DevicePlugin.h"
#include "testing/ChildTest.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace velor::acquisition::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "VELOR_PLUGIN_EXIT_CHILD";

// ---- The children --------------------------------------------------------------------------

fs::path PluginFolder(const velor::testing::TempSystemRoot& root)
{
  return root.Path() / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
}

fs::path AnswersFile()
{
  return fs::temp_directory_path() / "answers";
}

int32_t gRefusalEvents = 0;
// The child's system root.
fs::path gRoot;

void CountEvent(int32_t, int32_t)
{
  ++gRefusalEvents;
}

int32_t IgnoreMessage(int32_t, int32_t, const char16_t*, int32_t, const char16_t*, int32_t)
{
  return 0;
}

// The exports, bound before the exit.
struct Exports
{
  GetDeviceIdFunction getDeviceId = nullptr;
  OpenFunction open = nullptr;
  CloseFunction close = nullptr;
  AcquireFunction acquire = nullptr;
  GetCapabilityFunction getCapability = nullptr;
  SetCapabilityFunction setCapability = nullptr;
  ResetCapabilitiesFunction resetCapabilities = nullptr;
  ConfigureFunction configure = nullptr;
  SetMessageHandlerFunction setMessageHandler = nullptr;
} gExports;

template <typename Function>
void Bind(win32::ModuleHandle module, const char* name, Function& entry)
{
  entry = reinterpret_cast<Function>(win32::GetModuleSymbol(module, name));
  if (entry == nullptr)
    std::_Exit(3);
}

// Each export with arguments it would take before the exit (a device id, a derived id, a trace
// level, a device's configuration, a study's reset, the plug-in's close while not open, a
// handler), its answer and whether errno tells of the exit; then what ran meanwhile.
void CallEveryExport()
{
  std::ofstream out(AnswersFile());
  const auto answer = [&](const char* name, auto result) {
    const bool told = errno == ESHUTDOWN;
    out << name << " " << result << (told ? " ESHUTDOWN" : "") << "\n";
    errno = 0;
  };
  errno = 0;
  answer("GetDeviceId", gExports.getDeviceId());
  answer("Open", gExports.open(&CountEvent));
  int32_t cell = 0;
  answer("GetCapability",
         gExports.getCapability(kSyntheticModule.ChannelId(), Capability::DeviceIdOf,
                                ValueType::Pointer, &cell, 4, 1));
  uint32_t level = 1;
  answer("SetCapability",
         gExports.setCapability(kSyntheticModule.DeviceId(), Capability::TraceLevel, ValueType::UI4,
                                &level, 4, 1));
  answer("Configure", gExports.configure(kSyntheticModule.DeviceId()));
  answer("ResetCapabilities", gExports.resetCapabilities(kSyntheticModule.StudyId()));
  answer("Acquire", gExports.acquire(kSyntheticModule.ChannelId()));
  answer("Close", gExports.close());
  answer("SetMessageHandler",
         gExports.setMessageHandler(&IgnoreMessage) == &IgnoreMessage ? "handler" : "none");
  // The lazy start makes the module's data folder.
  out << "events " << gRefusalEvents << " data "
      << fs::exists(gRoot / "ProgramData/TW/VelorTestPlugin") << "\n";
}

// The module loaded after the handler was registered: the module's gate runs first.
void RefusedExports()
{
  static velor::testing::TempSystemRoot root;
  gRoot = root.Path();
  fs::create_directories(PluginFolder(root));
  fs::copy_file(VELOR_TEST_PLUGIN, PluginFolder(root) / "VelorTestPlugin.so");
  std::atexit(&CallEveryExport);
  const win32::ModuleHandle module =
      win32::LoadModule((PluginFolder(root) / "VelorTestPlugin.so").string());
  if (module == nullptr)
    std::_Exit(3);
  Bind(module, "GetDeviceId", gExports.getDeviceId);
  Bind(module, "Open", gExports.open);
  Bind(module, "Close", gExports.close);
  Bind(module, "Acquire", gExports.acquire);
  Bind(module, "GetCapability", gExports.getCapability);
  Bind(module, "SetCapability", gExports.setCapability);
  Bind(module, "ResetCapabilities", gExports.resetCapabilities);
  Bind(module, "Configure", gExports.configure);
  Bind(module, "SetMessageHandler", gExports.setMessageHandler);
  std::exit(0);
}

::DevicePlugin* gDevice = nullptr;

// The host (this program) has closed its gate, the plug-in not yet: the plug-in opens and
// reports its channel, and the host must let the report go.
void OpenThroughTheHost()
{
  std::ofstream out(AnswersFile());
  const bool opened = gDevice->Open();
  out << "Open " << opened << " acquisitions " << gDevice->GetAcquisitions().size() << "\n";
}

void MessagesAtExit()
{
  static velor::testing::TempSystemRoot root;
  fs::create_directories(PluginFolder(root));
  fs::copy_file(VELOR_TEST_PLUGIN, PluginFolder(root) / "VelorTestPlugin.so");
  if (!pluginhost::LoadDevice("VelorTestPlugin.dll"))
    std::_Exit(3);
  gDevice = pluginhost::FindDeviceByModule("VelorTestPlugin.dll");
  // The plug-in stores its images in memory: it needs no access library beside it.
  const auto setStore = reinterpret_cast<void (*)(int)>(win32::GetModuleSymbol(
      win32::LoadModule((PluginFolder(root) / "VelorTestPlugin.so").string()),
      "VelorTestPluginSetStore"));
  if (gDevice == nullptr || setStore == nullptr)
    std::_Exit(3);
  setStore(1);
  // After the module's exit handlers, and the host's gate after this one.
  std::atexit(&OpenThroughTheHost);
  win32::ExitGate::Arm();
  std::exit(0);
}

void RunRefusalCase(const std::string& mode)
{
  if (mode == "exports")
    RefusedExports();
  else if (mode == "messages")
    MessagesAtExit();
  std::_Exit(6);
}

[[maybe_unused]] const bool theChildRegistered = velor::testing::RegisterChildTest(
    kChildVariable, "ExitRefusalChild", "Process", &RunRefusalCase);

// ---- The tests -----------------------------------------------------------------------------

// Runs the child in a folder of its own; its answers, or the failure.
std::string RunRefusalChild(const std::string& mode)
{
  const velor::testing::TempSystemRoot folder;
  velor::testing::ProgramOptions options;
  options.timeout = std::chrono::seconds(60);
  const auto result = velor::testing::RunProgram(
      {"/usr/bin/env", "TMPDIR=" + folder.Path().string(), std::string(kChildVariable) + "=" + mode,
       fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=ExitRefusalChild.*"},
      options);
  EXPECT_TRUE(result.Succeeded()) << mode << ": exit code " << result.exitCode << "\n"
                                  << result.output;
  std::ifstream in(folder.Path() / "answers");
  std::stringstream answers;
  answers << in.rdbuf();
  return answers.str();
}

TEST(PluginExitRefusal, EveryExportAnswersItsFailureAndRunsNothing)
{
  // -1 is the id of a plug-in that cannot start; 0 is every other export's failure, and no
  // handler is set. Each refusal tells the caller that the process exits.
  EXPECT_EQ(RunRefusalChild("exports"), "GetDeviceId -1 ESHUTDOWN\n"
                                        "Open 0 ESHUTDOWN\n"
                                        "GetCapability 0 ESHUTDOWN\n"
                                        "SetCapability 0 ESHUTDOWN\n"
                                        "Configure 0 ESHUTDOWN\n"
                                        "ResetCapabilities 0 ESHUTDOWN\n"
                                        "Acquire 0 ESHUTDOWN\n"
                                        "Close 0 ESHUTDOWN\n"
                                        "SetMessageHandler none ESHUTDOWN\n"
                                        "events 0 data 0\n");
}

TEST(PluginExitRefusal, AHostLetsGoOfAPluginsMessageOnceItsProcessExits)
{
  EXPECT_EQ(RunRefusalChild("messages"), "Open 1 acquisitions 0\n");
}

} // namespace
} // namespace velor::acquisition::testing
