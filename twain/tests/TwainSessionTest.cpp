// The source never leaves the process, so it meets one manager session after another: an
// application closes the source and loads the manager again, or lets the manager go with the
// source still open (it closes the manager, or unloads it, in state 4 or during a scan) and then
// opens it again. Every new session opens the source and reads as the first session of a new
// process does, and a session left behind ends as MSG_CLOSEDS ends it.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/ProcessEntry.h"
#include "testing/ByteFiles.h"
#include "testing/TwainHarness.h"
#include "testing/Within.h"
#include "twain/tests/CrPlate.h"
#include "twain/tests/ExitChildren.h"
#include "twain/tests/MerovaleRoad.h"

namespace twain_session_test {
namespace {

namespace fs = std::filesystem;
using namespace velor::twain::testing;
using velor::testing::Within;

// ---- A session's first answers -------------------------------------------------------------

// Bytes of one item of a TWAIN item type (TWTY_INT8 ... TWTY_STR255).
size_t ItemBytes(TW_UINT16 itemType)
{
  constexpr std::array<size_t, 13> kBytes = {1, 2, 4, 1, 2, 4, 2, 4, 16, 34, 66, 130, 256};
  return itemType < kBytes.size() ? kBytes[itemType] : 0;
}

std::string Hex(const void* bytes, size_t size)
{
  std::string text;
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<const uint8_t*>(bytes)[i]);
    text += digits;
  }
  return text;
}

// The container as the application reads it, which it then frees.
std::string Container(TwainHarness& harness, const TW_CAPABILITY& capability)
{
  if (capability.hContainer == nullptr)
    return "none";
  const auto* block = static_cast<const uint8_t*>(harness.LockHandle(capability.hContainer));
  TW_UINT16 itemType = 0;
  TW_UINT32 count = 0;
  std::memcpy(&itemType, block, sizeof itemType);
  size_t size = 0;
  if (capability.ConType == TWON_ONEVALUE) {
    size = 2 + std::max<size_t>(4, ItemBytes(itemType));
  } else if (capability.ConType == TWON_RANGE) {
    size = 2 + 5 * 4;
  } else {
    std::memcpy(&count, block + 2, sizeof count);
    size = (capability.ConType == TWON_ARRAY ? 6 : 14) + count * ItemBytes(itemType);
  }
  const std::string text = Hex(block, size);
  harness.FreeHandle(capability.hContainer);
  return text;
}

// What an application reads first from a source it has just opened: the status, every
// capability by MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT, the frame, the image information,
// the pending count, the memory buffer and the status again, each answer with its return code.
std::vector<std::string> FirstAnswers(TwainHarness& harness, TwainHarness::Application& application)
{
  std::vector<std::string> answers;
  auto status = [&] {
    TW_STATUS value{};
    const TW_UINT16 result = harness.Call(application, DG_CONTROL, DAT_STATUS, MSG_GET, &value);
    answers.push_back("STATUS " + std::to_string(result) + " " +
                      std::to_string(value.ConditionCode));
  };
  status();
  TW_CAPABILITY supported{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
  std::vector<TW_UINT16> caps;
  if (harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &supported) == TWRC_SUCCESS &&
      supported.hContainer != nullptr) {
    const auto* block = static_cast<const uint8_t*>(harness.LockHandle(supported.hContainer));
    TW_UINT32 count = 0;
    std::memcpy(&count, block + 2, sizeof count);
    caps.resize(count);
    std::memcpy(caps.data(), block + 6, count * sizeof(TW_UINT16));
    harness.FreeHandle(supported.hContainer);
  }
  answers.push_back("CAPABILITIES " + std::to_string(caps.size()));
  for (const TW_UINT16 cap : caps) {
    for (const TW_UINT16 message : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
      TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
      const TW_UINT16 result =
          harness.Call(application, DG_CONTROL, DAT_CAPABILITY, message, &capability);
      answers.push_back("CAP " + std::to_string(cap) + "/" + std::to_string(message) + " " +
                        std::to_string(result) + " " + std::to_string(capability.ConType) + " " +
                        Container(harness, capability));
    }
  }
  for (const TW_UINT16 message : {MSG_GET, MSG_GETDEFAULT}) {
    TW_IMAGELAYOUT layout{};
    const TW_UINT16 result = harness.Call(application, DG_IMAGE, DAT_IMAGELAYOUT, message, &layout);
    answers.push_back("LAYOUT " + std::to_string(message) + " " + std::to_string(result) + " " +
                      Hex(&layout, sizeof layout));
  }
  TW_IMAGEINFO info{};
  const TW_UINT16 infoResult = harness.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
  answers.push_back("IMAGEINFO " + std::to_string(infoResult) + " " + Hex(&info, sizeof info));
  status();
  TW_PENDINGXFERS pending{};
  pending.Count = 0xffff;
  const TW_UINT16 pendingResult =
      harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
  answers.push_back("PENDING " + std::to_string(pendingResult) + " " +
                    std::to_string(pending.Count));
  TW_SETUPMEMXFER setup{};
  const TW_UINT16 setupResult =
      harness.Call(application, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  answers.push_back("SETUPMEMXFER " + std::to_string(setupResult) + " " +
                    Hex(&setup, sizeof setup));
  status();
  return answers;
}

// The answers that differ from the first session's, one line each with both; empty when none.
std::string Differences(const std::vector<std::string>& answers,
                        const std::vector<std::string>& first)
{
  std::string text;
  for (size_t i = 0; i < std::max(answers.size(), first.size()); ++i) {
    const std::string now = i < answers.size() ? answers[i] : "(none)";
    const std::string then = i < first.size() ? first[i] : "(none)";
    if (now != then)
      text += now + "  instead of  " + then + "\n";
  }
  return text;
}

// A new process's first session records its first answers in its folder (TMPDIR).
void RunFirstSession(const std::string& /*mode*/)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  TwainHarness::Application& application = harness.AddApplication();
  if (harness.OpenManager(application) != TWRC_SUCCESS ||
      harness.OpenSource(application) != TWRC_SUCCESS)
    std::_Exit(3);
  std::ofstream out(fs::temp_directory_path() / "first-answers");
  for (const std::string& answer : FirstAnswers(harness, application))
    out << answer << "\n";
  out.close();
  ExitMarked();
}

[[maybe_unused]] const bool theChildBody = RegisterChildBody("session", &RunFirstSession);

std::vector<std::string> NewProcessFirstAnswers()
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-session-" + std::to_string(getpid()));
  fs::create_directories(temp);
  const ChildRun child = RunChild(temp, "session/first");
  ExpectEndedCleanly(child, "first session");
  std::vector<std::string> answers;
  std::ifstream in(temp / "first-answers");
  for (std::string line; std::getline(in, line);)
    answers.push_back(line);
  std::error_code error;
  fs::remove_all(temp, error);
  return answers;
}

// ---- The scanner roads ---------------------------------------------------------------------

// The PX5120 road as the tests play it: the plug-in reports the plates it stored, two of them.
void InstallPx5120(TwainHarness& harness)
{
  const fs::path plates = harness.Folder() / "plates";
  fs::create_directories(plates);
  std::string script;
  for (const uint16_t columns : {30, 34}) {
    const fs::path file = plates / ("plate_" + std::to_string(columns) + ".dcm");
    velor::testing::WriteFileBytes(file.string(), CrPlate(columns, 20, "0.1"));
    script += "image " + file.string() + "\n";
  }
  fs::create_directories(PluginFolder(harness));
  fs::copy_file(VELOR_SCRIPTED_PLUGIN, PluginFolder(harness) / "Px5120Plugin.so",
                fs::copy_options::overwrite_existing);
  std::ofstream(PluginFolder(harness) / "Px5120Plugin.script") << script;
}

struct Road
{
  const char* name;
  // "merovale" and "vistascan" are the simulated scanner programs with their plug-ins.
  const char* device;
  // The images the application takes (CAP_XFERCOUNT); -1 for all.
  int16_t transferCount;
};

void PrintTo(const Road& road, std::ostream* out)
{
  *out << road.name;
}

TW_UINT16 SetTransferCount(TwainHarness& harness, TwainHarness::Application& application,
                           int16_t count)
{
  TW_ONEVALUE value{};
  value.ItemType = TWTY_INT16;
  value.Item = static_cast<TW_UINT16>(count);
  TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_ONEVALUE, &value};
  return harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
}

// One acquisition on the road: the application takes as many images as it asked for and is left
// in state 500, with the rest (if any) never transferred.
void AcquireOnRoad(TwainHarness& harness, TwainHarness::Application& application, const Road& road)
{
  // The source deletes the plug-in's files once it has read them: the plug-in stores new ones.
  if (std::string(road.device) == "px5120")
    InstallPx5120(harness);
  ASSERT_EQ(harness.RegisterCallback(application), TWRC_SUCCESS);
  ASSERT_EQ(SetTransferCount(harness, application, road.transferCount), TWRC_SUCCESS);
  const size_t seen = harness.MessagesFor(application).size();
  ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
  ASSERT_EQ(harness.WaitForMessage(application, seen), MSG_XFERREADY);
  std::vector<std::string> calls;
  for (int offered = harness.PendingCount(application); offered > 0;
       offered = harness.PendingCount(application))
    harness.TransferNextNatively(application, calls);
  for (const std::string& call : calls)
    EXPECT_TRUE(call.rfind("IMAGEINFO 0", 0) == 0 || call.rfind("IMAGENATIVEXFER 6", 0) == 0 ||
                call.rfind("ENDXFER 0", 0) == 0)
        << call;
}

class TwainSessionRoad : public ::testing::TestWithParam<Road>
{
};

// After a session on each road, the next one (the source closed and the manager loaded again,
// or the source left open and the manager loaded again) reads exactly as a new process's first
// session.
TEST_P(TwainSessionRoad, TheNextSessionReadsAsTheFirstOfANewProcess)
{
  const std::vector<std::string> first = NewProcessFirstAnswers();
  ASSERT_GT(first.size(), 60u);
  const Road& road = GetParam();
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  if (std::string(road.device) != "px5120")
    InstallScanner(harness, road.device);
  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  EXPECT_EQ(Differences(FirstAnswers(harness, application), first), "") << "the first session";
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed, manager reloaded" : "left open, manager reloaded");
    ASSERT_NO_FATAL_FAILURE(AcquireOnRoad(harness, application, road));
    if (closed) {
      EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
      EXPECT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
      EXPECT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
    }
    harness.ReloadManager();
    ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
    ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
    EXPECT_EQ(Differences(FirstAnswers(harness, application), first), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, TwainSessionRoad,
                         ::testing::Values(Road{"Merovale", "merovale", -1},
                                           Road{"VistaScan", "vistascan", -1},
                                           Road{"Px5120", "px5120", -1},
                                           Road{"Px5120SecondPlateNeverTaken", "px5120", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Sessions left behind ------------------------------------------------------------------

// Two plates the new session acquires, of sizes that no plate before them has.
constexpr const char* kTwoPlates = "[Scenario]\nImages=2\n[Image1]\nKind=intraoral\nWidth=44\n"
                                   "Height=52\nBits=12\n[Image2]\nKind=intraoral\nWidth=46\n"
                                   "Height=54\nBits=12\n";

bool Runs(pid_t id)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  return entry && !entry->zombie;
}

struct LeftCase
{
  const char* name;
  bool unloaded; // the manager unloaded, else closed (MSG_CLOSEDSM) and kept loaded
  bool scanning; // during a scan whose program hangs once it wrote its plate, else in state 4
};

void PrintTo(const LeftCase& left, std::ostream* out)
{
  *out << left.name;
}

class TwainSessionLeftOpen : public ::testing::TestWithParam<LeftCase>
{
};

// An application lets the manager go with the source open, then opens the manager and the source
// again: the source opens, the session left behind ends as MSG_CLOSEDS ends it (its scan
// stopped, its program's plate kept, nothing told), a second opening in the new manager session
// is refused, and the new session acquires all its plates.
TEST_P(TwainSessionLeftOpen, ANewManagerSessionOpensTheSource)
{
  const LeftCase& c = GetParam();
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  ASSERT_NO_FATAL_FAILURE(InstallMerovale(harness, c.scanning ? kHungMerovaleScan : kTwoPlates));
  TwainHarness::Application& application = harness.OpenedApplication();
  std::vector<pid_t> programs;
  std::vector<fs::path> plates;
  if (c.scanning) {
    ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
      programs = ScannerProcesses(harness);
      return programs.size() == 2;
    }));
    plates = FilesNamed(harness.Folder() / "root", "cr.raw");
    ASSERT_EQ(plates.size(), 1u);
  }
  if (c.unloaded) {
    harness.ReloadManager();
  } else {
    ASSERT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
  }
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  for (const pid_t id : programs)
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !Runs(id); })) << "pid " << id;
  for (const fs::path& plate : plates)
    EXPECT_TRUE(fs::exists(plate)) << plate;
  TW_IDENTITY again{};
  std::strcpy(again.ProductName, "Velor Twain Driver");
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again),
            TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_SEQERROR);
  EXPECT_EQ(harness.SourceStatus(application), TWCC_SEQERROR);

  // The program has stopped: the next scan may be laid out.
  ASSERT_NO_FATAL_FAILURE(LayOutMerovale(harness, kTwoPlates));
  ASSERT_EQ(harness.RegisterCallback(application), TWRC_SUCCESS);
  const size_t seen = harness.MessagesFor(application).size();
  ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
  ASSERT_EQ(harness.WaitForMessage(application, seen), MSG_XFERREADY);
  // The session left behind told nothing, before or after.
  EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(harness.PendingCount(application), 2);
  for (const TW_UINT32 width : {44u, 46u}) {
    TW_IMAGEINFO info{};
    EXPECT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(static_cast<TW_UINT32>(info.ImageWidth), width);
    std::vector<std::string> calls;
    harness.TransferNextNatively(application, calls);
  }
  EXPECT_EQ(harness.PendingCount(application), 0);
  EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Ways, TwainSessionLeftOpen,
                         ::testing::Values(LeftCase{"ClosedInStateFour", false, false},
                                           LeftCase{"ClosedDuringAScan", false, true},
                                           LeftCase{"UnloadedInStateFour", true, false},
                                           LeftCase{"UnloadedDuringAScan", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace twain_session_test
