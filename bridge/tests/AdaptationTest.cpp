// The adaptation against scripted plug-ins: opening and closing, the trace settings, the
// single-instance mutex, the version list, the host's values on their way into the plug-in and
// the messages that reach the host window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "bridge/module/HostAcquisition.h"
#include "bridge/module/VemraDentAdaptation.h"
#include "bridge/module/VersionList.h"
#include "platform/win32/MemoryHandle.h"
#include "platform/win32/NamedMutex.h"
#include "platform/win32/Window.h"
#include "pluginhost/AcquisitionSensorTypeValidation.h"
#include "pluginhost/DeviceManager.h"
#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "twain/tests/ScriptedPluginSetup.h"

using namespace velor::twain;
using namespace velor::pluginhost;

namespace {

namespace fs = std::filesystem;
using velor::twain::testing::ScriptedPluginSetup;

// A computed-radiography result of 2 x 2 samples, 16 bits allocated, 12 stored.
std::vector<uint8_t> CRFileBytes()
{
  velor::testing::DicomByteBuilder data(true, false);
  data.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.1")
      .Text(0x0008, 0x0060, "CS", "CR")
      .Text(0x0008, 0x0070, "LO", "Solvex")
      .Text(0x0018, 0x0015, "CS", "JAW")
      .Short(0x0028, 0x0002, 1)
      .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
      .Short(0x0028, 0x0010, 2)
      .Short(0x0028, 0x0011, 2)
      .Short(0x0028, 0x0100, 16)
      .Short(0x0028, 0x0101, 12)
      .Element(0x7FE0, 0x0010, "OW", velor::testing::DicomWords({1, 2, 3, 4}));
  return velor::testing::DicomPartTenFile("1.2.840.10008.1.2.1", data.bytes);
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class AdaptationTest : public ::testing::Test
{
protected:
  AdaptationTest()
      : window_([this](uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
          if (message == 0x721 && wParam != 0)
            TakeResult(wParam, lParam);
          messages_.push_back(std::to_string(message) + " " + (wParam != 0 ? "record" : "0") + " " +
                              std::to_string(message == 0x722 ? lParam : lParam != 0));
          return 0;
        })
  {
  }

  ~AdaptationTest() override
  {
    adaptation_.Close();
    velor::bridge::FreeVersionList();
  }

  void TakeResult(uintptr_t record, intptr_t imageBlock)
  {
    auto* image = reinterpret_cast<SImage*>(imageBlock);
    results_.push_back({*reinterpret_cast<SIlmoAcquisition*>(record), *image});
    win32::FreeMemory(image->pixels);
    win32::FreeMemory(image);
    win32::FreeMemory(reinterpret_cast<void*>(record));
  }

  fs::path DataFolder() const { return setup_.Root().Path() / "ProgramData/TW/Emulator"; }

  struct Result
  {
    SIlmoAcquisition record;
    SImage image;
  };

  ScriptedPluginSetup setup_;
  VemraDentAdaptation adaptation_;
  win32::Window window_;
  std::vector<std::string> messages_;
  std::vector<Result> results_;
};

TEST_F(AdaptationTest, OpenStartsTheDevicesOnceAndCloseUnloadsThem)
{
  setup_.Install("Px5120Plugin", "name First\n");
  setup_.Install("MerovalePlugin", "name Third\nopen 0\n");
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  EXPECT_EQ(adaptation_.GetHostWindow(), window_.Handle());
  EXPECT_EQ(GetDevices().size(), 2u);
  // The default level WARNING reaches each plug-in as its level 1, and the window as a pointer
  // with object id 2.
  const auto log = setup_.Log("Px5120Plugin");
  EXPECT_TRUE(Contains(log, "SetCapability 0x10000000 0x10004 19 4 1 1"));
  EXPECT_TRUE(Contains(log, "SetCapability 0x2 0x1000c 26 4 1 pointer"));
  EXPECT_TRUE(Contains(log, "Open callback"));

  // A second open starts nothing again.
  setup_.ClearLog("Px5120Plugin");
  EXPECT_TRUE(adaptation_.Open(window_.Handle()));
  EXPECT_FALSE(Contains(setup_.Log("Px5120Plugin"), "Open"));

  EXPECT_TRUE(adaptation_.Close());
  EXPECT_TRUE(GetDevices().empty());
  EXPECT_EQ(adaptation_.GetHostWindow(), nullptr);
  EXPECT_FALSE(adaptation_.Close()); // no mutex held any more
  // The trace went to its default file.
  EXPECT_TRUE(fs::exists(DataFolder() / "TraceEmulatorCR.csv"));
}

TEST_F(AdaptationTest, OpenFailsWhenNoDeviceStarts)
{
  setup_.Install("DuerrPlugin", "open 0\n");
  EXPECT_FALSE(adaptation_.Open(window_.Handle()));
  EXPECT_EQ(adaptation_.GetHostWindow(), nullptr);
}

TEST_F(AdaptationTest, TheConfigurationSetsLevelAndFile)
{
  setup_.Install("Px5120Plugin", "");
  fs::create_directories(DataFolder());
  std::ofstream(DataFolder() / "emulconf.xml")
      << "<?xml version=\"1.0\"?><document><device name=\"pano\"><trace level=\"error\"/></device>"
      << "<device name=\"cr\"><trace level=\"debug\" filename=\"mine.csv\"/></device></document>";
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  EXPECT_EQ(adaptation_.GetTraceLevel(), CPluginAdaptation::DEBUG);
  EXPECT_EQ(adaptation_.GetTraceFilePath(), (DataFolder() / "mine.csv").string());
  EXPECT_TRUE(Contains(setup_.Log("Px5120Plugin"), "SetCapability 0x10000000 0x10004 19 4 1 3"));
  std::ifstream trace(DataFolder() / "mine.csv");
  std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("CPluginAdaptation::Open entry"), std::string::npos); // DEBUG is on
  adaptation_.Close();

  // A level outside the four leaves WARNING.
  std::ofstream(DataFolder() / "emulconf.xml")
      << "<document><device name=\"cr\"><trace level=\"user\"/></device></document>";
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  EXPECT_EQ(adaptation_.GetTraceLevel(), CPluginAdaptation::WARNING);
  EXPECT_EQ(adaptation_.GetTraceFilePath(), (DataFolder() / "TraceEmulatorCR.csv").string());
}

// The trace file named in the configuration stays in the data folder: a name that leads out of
// it is refused and the default file is used.
TEST_F(AdaptationTest, ATraceFileNameThatLeavesTheDataFolderIsRefused)
{
  setup_.Install("Px5120Plugin", "");
  fs::create_directories(DataFolder());
  for (const char* name : {"../escaped.csv", "../../../escaped.csv", "sub/escaped.csv",
                           "sub\\escaped.csv", "..", "/tmp/escaped.csv", "C:escaped.csv"}) {
    SCOPED_TRACE(name);
    std::ofstream(DataFolder() / "emulconf.xml")
        << "<?xml version=\"1.0\"?><document><device name=\"cr\"><trace level=\"debug\" "
        << "filename=\"" << name << "\"/></device></document>";
    ASSERT_TRUE(adaptation_.Open(window_.Handle()));
    EXPECT_EQ(adaptation_.GetTraceFilePath(), (DataFolder() / "TraceEmulatorCR.csv").string());
    adaptation_.Close();
  }
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(setup_.Root().Path(), ec))
    EXPECT_EQ(entry.path().filename().string().find("escaped"), std::string::npos) << entry.path();
}

// The mutex another instance holds fails the open; the failed open keeps no handle, so the next
// open checks again instead of passing.
TEST_F(AdaptationTest, AnotherInstanceHoldingTheMutexFailsEveryOpen)
{
  setup_.Install("Px5120Plugin", "");
  win32::NamedMutex::Created created{};
  auto other = win32::NamedMutex::Create("zelmbridge.dll", created);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(adaptation_.Open(window_.Handle()));
  EXPECT_FALSE(adaptation_.Open(window_.Handle()));
  EXPECT_TRUE(GetDevices().empty());
  other.reset();
  EXPECT_TRUE(adaptation_.Open(window_.Handle()));
}

TEST_F(AdaptationTest, TheVersionListIsBuiltOnceAndFreedOnRequest)
{
  setup_.Install("Px5120Plugin", "version Px5120Plugin##1.1.0.20##28/01/09\nversion broken\n"
                                 "version Tool##2.0##01/01/10\n");
  const auto names = [] {
    std::vector<std::string> list;
    for (const auto* node = velor::bridge::GetVersionList(); node != nullptr; node = node->next)
      list.push_back(std::string(node->name) + " " + node->version + " " + node->date);
    return list;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"zelmbridge.dll 1.0.3.9 20/11/09"}));
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  EXPECT_EQ(names().size(), 1u); // still the cached list
  velor::bridge::FreeVersionList();
  EXPECT_EQ(names(),
            (std::vector<std::string>{"zelmbridge.dll 1.0.3.9 20/11/09",
                                      "Px5120Plugin 1.1.0.20 28/01/09", "Tool 2.0 01/01/10"}));
}

SHOST_PATIENT_PARAM HostRecord(const std::string& given, const std::string& family,
                               const std::string& id)
{
  SHOST_PATIENT_PARAM record{};
  given.copy(record.givenName, sizeof record.givenName - 1);
  family.copy(record.familyName, sizeof record.familyName - 1);
  id.copy(record.patientId, sizeof record.patientId - 1);
  return record;
}

TEST_F(AdaptationTest, APreparedAcquisitionHandsEveryImageToTheHostAndDeletesItsFile)
{
  const std::string good = setup_.Root().Write("good.dcm", std::string());
  velor::testing::WriteFileBytes(good, CRFileBytes());
  const std::string bad = setup_.Root().Write("bad.dcm", "not DICOM");
  setup_.Install("Px5120Plugin", "image " + good + "\nimage " + bad + "\n");
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  // "Müller", "Zoë" in the host's code page (1252).
  const SHOST_PATIENT_PARAM host = HostRecord("Zo\xEB", "M\xFCller", "P-1");
  EXPECT_EQ(velor::bridge::PrepareAcquisition(adaptation_, &host), 0);

  EXPECT_EQ(messages_, (std::vector<std::string>{"1825 record 1", "1826 0 3", "1825 0 0"}));
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].record.eImageType, 15);
  EXPECT_EQ(results_[0].image.bitsPerSample, 12);
  EXPECT_FALSE(fs::exists(good));
  EXPECT_TRUE(fs::exists(bad)); // not converted: left for the user

  // The names went over as UTF-8, after the character set the plug-in is told.
  const auto log = setup_.Log("Px5120Plugin");
  EXPECT_TRUE(Contains(log, "0x1000d 30 7 1 \"Unicode\""));
  EXPECT_TRUE(Contains(log, "0x1000e 30 7 1 \"unicode\""));
  EXPECT_TRUE(Contains(log, "0x30000 8222 4 5 \"M\xC3\xBCller\" null null null null"));
  EXPECT_TRUE(Contains(log, "0x30000 8222 4 5 null \"Zo\xC3\xAB\" null null null"));
  EXPECT_TRUE(Contains(log, "0x30001 30 3 1 \"P-1\""));
  EXPECT_FALSE(Contains(log, "0x30002"));
  EXPECT_FALSE(Contains(log, "0x40001"));
}

TEST_F(AdaptationTest, NoAcquisitionToRunSendsErrorOneThenTheEnd)
{
  setup_.Install("Px5120Plugin", "sensortype 256\n");
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  const SHOST_PATIENT_PARAM host = HostRecord("", "", "");
  EXPECT_EQ(velor::bridge::PrepareAcquisition(adaptation_, &host), -1);
  EXPECT_EQ(messages_, (std::vector<std::string>{"1826 0 1", "1825 0 0"}));
  // Empty names are still set.
  EXPECT_TRUE(Contains(setup_.Log("Px5120Plugin"), "0x30000 8222 4 5 \"\" null null null null"));
  messages_.clear();
  EXPECT_EQ(velor::bridge::PrepareAcquisition(adaptation_, nullptr), -1);
  EXPECT_TRUE(messages_.empty());
}

// With two devices, the first without a computed-radiography channel, the second acquires
// after both got the patient.
TEST_F(AdaptationTest, TheFirstDeviceWithAnAcceptedAcquisitionRuns)
{
  setup_.Install("Px5120Plugin", "sensortype 256\n");
  setup_.Install("DuerrPlugin", "deviceindex 4\nanswer10018 0\n");
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  const SHOST_PATIENT_PARAM host = HostRecord("A", "B", "C");
  EXPECT_EQ(velor::bridge::PrepareAcquisition(adaptation_, &host), 0);
  EXPECT_TRUE(Contains(setup_.Log("Px5120Plugin"), "0x30001 30 1 1 \"C\""));
  EXPECT_FALSE(Contains(setup_.Log("Px5120Plugin"), "Acquire"));
  EXPECT_TRUE(Contains(setup_.Log("DuerrPlugin"), "Acquire"));
  EXPECT_EQ(messages_, (std::vector<std::string>{"1825 0 0"}));
}

TEST_F(AdaptationTest, TheInputRecordIsCheckedAndOnlyCompleteBirthDatesArePassed)
{
  setup_.Install("Px5120Plugin", "");
  ASSERT_TRUE(adaptation_.Open(window_.Handle()));
  SACQUISITION_INPUT_PARAM_V1 input{};
  input.version = 2;
  EXPECT_FALSE(adaptation_.StartAcquisition(nullptr, &input));
  EXPECT_FALSE(adaptation_.StartAcquisition(nullptr, nullptr));

  AcquisitionSensorTypeValidation filter(512, false);
  const int32_t noMonth[6] = {1970, 0, 12, 0, 0, 0};
  const int32_t sex = 2;
  velor::bridge::PersonName physician{{nullptr, nullptr, nullptr, nullptr, "Jr"}};
  input.version = 1;
  input.birthDate = noMonth;
  input.sex = &sex;
  input.referringPhysicianName = &physician;
  input.studyInstanceUid = "1.2.3";
  setup_.ClearLog("Px5120Plugin");
  EXPECT_TRUE(adaptation_.StartAcquisition(&filter, &input));
  const auto log = setup_.Log("Px5120Plugin");
  EXPECT_FALSE(Contains(log, "0x30002"));
  EXPECT_TRUE(Contains(log, "0x30003 19 4 1 2"));
  EXPECT_TRUE(Contains(log, "0x40000 8222 4 5 null null null null \"Jr\""));
  EXPECT_TRUE(Contains(log, "0x40004 30 5 1 \"1.2.3\""));
}

} // namespace
