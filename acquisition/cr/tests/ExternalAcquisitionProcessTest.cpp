/*
 * Checks the external acquisition from several sides: the order of its steps with scripted
 * answers, the patient argument as a program would split it, and the default launch with a
 * simulated scanner program as a real child process. ScriptedProcess overrides each step, so the
 * launch tests call LaunchProcess by its qualified name to get past the override. Their fixture
 * holds a temporary root with the program and its scenario, and stops what still runs there before
 * the root goes. The ini helpers are checked last, on files alone.
 */
#include "acquisition/cr/ExternalAcquisitionProcessInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "acquisition/cr/miscellaneous.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "platform/devices/DeviceLayout.h"
#include "platform/devices/Scenario.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/Registry.h"
#include "testing/TempSystemRoot.h"

namespace {

using velor::acquisition::ExternalAcquisitionProcessInterface;
using VemraDental::DataModule::PatientDataRow;
using VemraDental::DataModule::PersonNameComponent;

// Records the steps; each answers as told.
class ScriptedProcess : public ExternalAcquisitionProcessInterface
{
public:
  bool GetApplicationPathName(std::string& path) override
  {
    steps += "path ";
    path = "prog";
    return answers[0];
  }
  bool GetTempDir(std::string& folder) override
  {
    steps += "dir ";
    folder = "images";
    return answers[1];
  }
  bool BuildCommandLine(std::string& arguments, const PatientDataRow*) override
  {
    steps += "args ";
    arguments = "a";
    return answers[2];
  }
  bool PrepareImageFolder(const std::string&) override
  {
    steps += "prepare ";
    return answers[3];
  }
  bool LaunchProcess(uint32_t& exitCode, const std::string&, const std::string&) override
  {
    steps += "launch ";
    exitCode = code;
    return answers[4];
  }
  bool CollectImages(const std::string& folder, uint32_t count) override
  {
    // The folder and count are written out to show that GetTempDir's folder and the launch's exit
    // code are passed on.
    steps += "collect(" + folder + "," + std::to_string(count) + ")";
    return answers[5];
  }
  // One answer per step in the order they run: 0 path, 1 folder, 2 arguments, 3 preparation, 4
  // launch, 5 collection. A step writes its name before it answers, so the failing one is in steps
  // too.
  bool answers[6] = {true, true, true, true, true, true};
  uint32_t code = 0;
  std::string steps;
};

TEST(ExternalAcquisitionProcessTest, TheFirstFailingStepEndsTheSequence)
{
  // Row two succeeds without a collect step, since exit code 0 means no images. In the row with
  // failing 3, answers[3] is false, so steps ends at "prepare " and the result is false.
  const struct
  {
    int failing; // -1: none
    uint32_t code;
    bool result;
    const char* steps;
  } cases[] = {
      {-1, 2, true, "path dir args prepare launch collect(images,2)"},
      {-1, 0, true, "path dir args prepare launch "},
      {5, 1000, false, "path dir args prepare launch collect(images,1000)"},
      {0, 2, false, "path "},
      {1, 2, false, "path dir "},
      {2, 2, false, "path dir args "},
      {3, 2, false, "path dir args prepare "},
      {4, 2, false, "path dir args prepare launch "},
  };
  for (const auto& c : cases) {
    ScriptedProcess process;
    process.code = c.code;
    if (c.failing >= 0)
      process.answers[c.failing] = false;
    // The cast picks the overload that takes a patient; null will do, since ScriptedProcess does
    // not look at it.
    EXPECT_EQ(process.RunExternalAcquisition(static_cast<const PatientDataRow*>(nullptr)), c.result)
        << c.steps;
    EXPECT_EQ(process.steps, c.steps);
  }
}

TEST(ExternalAcquisitionProcessTest, PatientFieldsStayInTheirPlaces)
{
  const struct
  {
    const char* family;
    const char* given;
    const char* id;
    std::vector<std::string> fields;
  } cases[] = {
      {"Doe", "Jane", "12345", {"1", "Jane", "Doe", "12345"}},
      {"", "", "12345", {"1", "", "", "12345"}},
      // A comma, which the fields cannot carry, becomes a blank; quotes pass as they are.
      {"Doe, Jr", "Jane Ann", "1 2", {"1", "Jane Ann", "Doe  Jr", "1 2"}},
      {"O\"Neil", "\"Bob\"", "x,y", {"1", "\"Bob\"", "O\"Neil", "x y"}},
      {",", ",,", "", {"1", "  ", " ", ""}},
      {"Dürr", "\\", "", {"1", "\\", "D\xfcrr", ""}},
  };
  for (const auto& c : cases) {
    PatientDataRow patient;
    patient.PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText(c.family);
    patient.PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText(c.given);
    patient.PatientID.SetText(c.id);
    const std::string argument = ExternalAcquisitionProcessInterface::PatientArgument(&patient);
    // A command line begins with the program's name, so one is put in front. Exactly two parts
    // must come back, which shows that blanks, quotes and backslashes do not split the patient's
    // argument.
    const auto arguments = win32::CommandLineToArgv("prog.exe " + argument);
    ASSERT_EQ(arguments.size(), 2u) << argument;
    // For "Doe, Jr" the comma turns into a blank beside the one already there, giving "Doe  Jr"
    // with two blanks and still four fields.
    EXPECT_EQ(velor::devices::SplitFields(arguments[1]), c.fields) << argument;
  }
  // Without a patient the three commas stay, so the program still finds four fields.
  EXPECT_EQ(ExternalAcquisitionProcessInterface::PatientArgument(nullptr), "1,,,");
  PatientDataRow plain;
  plain.PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("Doe");
  plain.PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Jane");
  plain.PatientID.SetText("12345");
  EXPECT_EQ(ExternalAcquisitionProcessInterface::PatientArgument(&plain), "1,Jane,Doe,12345");
  // Blanks are the only reason to quote the argument.
  plain.PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("Doe, Jr");
  EXPECT_EQ(ExternalAcquisitionProcessInterface::PatientArgument(&plain),
            "\"1,Jane,Doe  Jr,12345\"");
}

// The default launch against the simulated Merovale program.
class LaunchProcessTest : public ::testing::Test
{
protected:
  // A program a failed case left running is stopped with the test.
  void TearDown() override { velor::devices::StopProgramsUnder(root_.Path()); }
  bool Launch(const std::string& scenario, uint32_t& code)
  {
    // EXPECT, because ASSERT returns without a value and does not compile in a function that
    // returns bool.
    EXPECT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::Merovale, DEVICE_PROGRAMS,
                                             scenario, folders_));
    ScriptedProcess process;
    return process.ExternalAcquisitionProcessInterface::LaunchProcess(code, folders_.program,
                                                                      "1,Jane,Doe,12345");
  }
  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_F(LaunchProcessTest, ExitCodeIsTheImageCount)
{
  uint32_t code = 77;
  ASSERT_TRUE(Launch("[Scenario]\nImages=2\n[Image1]\nWidth=8\nHeight=8\n"
                     "[Image2]\nWidth=8\nHeight=8\n",
                     code));
  EXPECT_EQ(code, 2u);
  // code still holds 2 here, so reading 0 proves that the second launch wrote it.
  ASSERT_TRUE(Launch("[Scenario]\nExitCode=0\n", code));
  EXPECT_EQ(code, 0u);
}

TEST_F(LaunchProcessTest, ACrashFailsTheLaunch)
{
  uint32_t code = 77;
  EXPECT_FALSE(Launch("[Scenario]\nFault=crash\n[Image1]\nWidth=8\nHeight=8\n", code));
  // A failed launch leaves the caller's value alone; 77 is only a mark that no case uses as an
  // exit code.
  EXPECT_EQ(code, 77u);
}

// What the simulated program's exit code means to the acquisition, through a real child
// process: -1 and anything above 1000 is "nothing collected" (a success), a count is a count, and
// a crash is a failed launch.
TEST_F(LaunchProcessTest, ExitCodesMeanWhatTheScannerProgramsSay)
{
  // 1000 and 1001 lie on either side of the limit. An exit status cut to eight bits would make 255
  // of -1 and 232 of 1000, so these rows also show that the full value arrives.
  const struct
  {
    const char* ending;
    bool launched;
    uint32_t count;
  } cases[] = {
      {"ExitCode=-1\n", true, 0},
      {"ExitCode=1001\n", true, 0},
      {"ExitCode=0\n", true, 0},
      {"ExitCode=1000\n", true, 1000},
      {"ExitCode=255\n", true, 255},
      {"ExitCode=3\n", true, 3},
      {"Fault=crash\n", false, 77},
      // Stopped from outside: not an end the program chose, so not "nothing collected".
      {"Fault=signal:15\n", false, 77},
      {"Fault=signal:9\n", false, 77},
      {"Fault=signal:2\n", false, 77},
      {"Fault=signal:1\n", false, 77},
  };
  for (const auto& c : cases) {
    uint32_t code = 77;
    EXPECT_EQ(
        Launch(std::string("[Scenario]\n") + c.ending + "[Image1]\nWidth=8\nHeight=8\n", code),
        c.launched)
        << c.ending;
    EXPECT_EQ(code, c.count) << c.ending;
  }
}

TEST_F(LaunchProcessTest, ATimeoutOfZeroKeepsTheDefault)
{
  ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX",
                                    "AcquisitionTimeout", 0),
            win32::RegistryStatus::Ok);
  // Zero counts as no setting: the wait stays at 30 minutes, 1,800,000 ms.
  EXPECT_EQ(ExternalAcquisitionProcessInterface::ProgramTimeoutMs(), 30u * 60u * 1000u);
  // A program that takes longer than a second is still waited for.
  uint32_t code = 77;
  ASSERT_TRUE(Launch("[Scenario]\nDelay=1500\n[Image1]\nWidth=8\nHeight=8\n", code));
  EXPECT_EQ(code, 1u);
}

TEST_F(LaunchProcessTest, AHungProgramIsStoppedAfterTheLongestWait)
{
  // Seconds enough for a loaded machine to start the program and its helper before the stop.
  ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX",
                                    "AcquisitionTimeout", 3),
            win32::RegistryStatus::Ok);
  // The registry value is in seconds, so 3 becomes 3000 ms.
  EXPECT_EQ(ExternalAcquisitionProcessInterface::ProgramTimeoutMs(), 3000u);
  uint32_t code = 77;
  // The program starts a helper that outlives a polite stop.
  EXPECT_FALSE(Launch("[Scenario]\nFault=hang\nHelper=1\n[Image1]\nWidth=8\nHeight=8\n", code));
  EXPECT_EQ(code, 77u);
  const std::vector<int32_t> ids = velor::devices::StartedProcessIds(folders_);
  // The program and its helper; both must be gone, not only the process that was launched.
  ASSERT_EQ(ids.size(), 2u);
  for (int32_t id : ids)
    EXPECT_TRUE(velor::devices::ProcessEnded(id)) << "process " << id << " left running";
  // No copy of this test's program is left (other tests may run their own copies meanwhile).
  for (int32_t pid : win32::EnumProcesses()) {
    // A process can end, or its link be unreadable, between the listing and this call. The error
    // code form then gives an empty path instead of throwing, and an empty path passes the check.
    std::error_code ec;
    const auto program =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    // rfind from position 0 matches only at the start, so this asks whether the program lies under
    // the test's root.
    EXPECT_EQ(program.rfind(root_.Path().string(), 0), std::string::npos) << "left running";
  }
}

TEST_F(LaunchProcessTest, AMissingProgramFails)
{
  ScriptedProcess process;
  uint32_t code = 0;
  EXPECT_FALSE(process.ExternalAcquisitionProcessInterface::LaunchProcess(
      code, "C:\\Program Files\\none\\x.exe", "1,,,"));
}

TEST(MiscellaneousTest, IniReadsKeepTheDefaultAndWritesCreateTheFile)
{
  velor::testing::TempSystemRoot root;
  std::string value = "C:\\Temp";
  EXPECT_TRUE(
      velor::acquisition::ReadIniString("SCAN INIT", "Image Path", value, root / "missing.ini"));
  EXPECT_EQ(value, "C:\\Temp");
  // With an empty default and no file there is no text to give, and the result turns false; the
  // missing file alone did not do that above.
  value.clear();
  EXPECT_FALSE(
      velor::acquisition::ReadIniString("SCAN INIT", "Image Path", value, root / "missing.ini"));
  EXPECT_EQ(value, "");

  const std::string file = root / "TORVIK.ini";
  EXPECT_TRUE(velor::acquisition::WriteIniString("SCAN INIT", "Image Path", "D:\\x\\cr.raw", file));
  value = "C:\\Temp";
  EXPECT_TRUE(velor::acquisition::ReadIniString("scan init", "IMAGE PATH", value, file));
  EXPECT_EQ(value, "D:\\x\\cr.raw");
  // The file is created when missing, its folders are not.
  EXPECT_FALSE(velor::acquisition::WriteIniString("s", "k", "v", root / "no/such/folder/file.ini"));
}

} // namespace
