#include "acquisition/cr/ExternalAcquisitionProcessInterface.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "acquisition/cr/MoveFiles.h"
#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/framework/FileUtils.h"
#include "foundations/core/EncodedString.h"
#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/FileVersion.h"
#include "platform/win32/Process.h"

using namespace velor::core;

namespace velor::acquisition {

namespace {

using VemraDental::DataModule::PatientDataRow;

constexpr uint32_t kWaitSliceMs = 100;
constexpr int32_t kDefaultTimeoutSeconds = 30 * 60;
constexpr int32_t kLongestTimeoutSeconds = 7 * 24 * 3600;

std::string NameOf(const std::string& path)
{
  const auto cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The outside programs take their command line in the system code page.
std::string Narrow(const VemraDental::DataModule::WStringDataType& text)
{
  return text.IsNull() ? std::string() : text.GetText(Charset::Cp1252);
}

// One field of the patient argument. The programs split it at every comma and know no quoting,
// so a comma inside a field, which would shift the fields after it, becomes a blank.
std::string Field(std::string text)
{
  std::replace(text.begin(), text.end(), ',', ' ');
  return text;
}

} // namespace

std::string ExternalAcquisitionProcessInterface::PatientArgument(const PatientDataRow* patient)
{
  std::string given;
  std::string family;
  std::string id;
  if (patient != nullptr) {
    using VemraDental::DataModule::PersonNameComponent;
    const auto& name = patient->PatientsName;
    given = Narrow(name.GetAlphabeticComponent(PersonNameComponent::GivenName));
    family = Narrow(name.GetAlphabeticComponent(PersonNameComponent::FamilyName));
    id = Narrow(patient->PatientID);
  }
  // Quoted only as the command-line splitting needs it: blanks keep the argument whole.
  return win32::QuoteArgument("1," + Field(given) + "," + Field(family) + "," + Field(id));
}

uint32_t ExternalAcquisitionProcessInterface::ProgramTimeoutMs()
{
  int32_t seconds = kDefaultTimeoutSeconds;
  ReadMachineRegistryDword("SOLVEX", "AcquisitionTimeout", seconds, kDefaultTimeoutSeconds, 0,
                           kLongestTimeoutSeconds, true);
  // 0 is "not set" (as a missing value), never "stop at once".
  if (seconds <= 0)
    seconds = kDefaultTimeoutSeconds;
  return static_cast<uint32_t>(seconds) * 1000;
}

bool ExternalAcquisitionProcessInterface::RunExternalAcquisition(const PatientDataRow* patient)
{
  std::string path;
  std::string folder;
  std::string arguments;
  if (!GetApplicationPathName(path) || !GetTempDir(folder) ||
      !BuildCommandLine(arguments, patient) || !PrepareImageFolder(folder))
    return false;
  if (StopRequested()) {
    VX_TRACE(TraceLog::INFORMATION)("The acquisition was given up before its program started");
    return false;
  }
  uint32_t exitCode = 0;
  if (!LaunchProcess(exitCode, path, arguments))
    return false;
  if (exitCode == 0)
    return true;
  return CollectImages(folder, exitCode);
}

bool ExternalAcquisitionProcessInterface::RunExternalAcquisition(AcquisitionDevice& device)
{
  return RunExternalAcquisition(
      static_cast<const PatientDataRow*>(device.GetPatient().GetPatientRow()));
}

bool ExternalAcquisitionProcessInterface::GetProgramFileVersion(std::string& name,
                                                                std::string& version,
                                                                std::string& date)
{
  std::string path;
  if (!GetApplicationPathName(path))
    return false;
  const bool result = FileUtils::GetFileVersion(path, version, date);
  name = NameOf(path);
  return result;
}

bool ExternalAcquisitionProcessInterface::MoveFilesByPattern(const std::string& sourceFolder,
                                                             const std::string& targetFolder,
                                                             const std::string& pattern)
{
  if (!FileUtils::CreateDirectory(targetFolder))
    return false;
  MoveFilesCallback callback(targetFolder, true);
  return FileUtils::WalkDirectory(sourceFolder, pattern, callback, nullptr, kWalkCaseInsensitive);
}

bool ExternalAcquisitionProcessInterface::LaunchProcess(uint32_t& exitCode, const std::string& path,
                                                        const std::string& arguments)
{
  // The program's path is quoted: a blank in it would otherwise make another program of it.
  const std::string commandLine = win32::QuoteProgramPath(path) + " " + arguments;
  VX_TRACE(TraceLog::INFORMATION)("Launching process : %s", commandLine.c_str());
  win32::ProcessHandle process;
  if (!win32::CreateProcess(commandLine, process)) {
    VX_TRACE(TraceLog::ERROR)
    ("CreateProcess failed with errno = %d", static_cast<int>(win32::GetLastError()));
    return false;
  }

  // The host's thread waits here; a program that never ends is stopped after the longest wait.
  const uint32_t limitMs = ProgramTimeoutMs();
  const auto start = std::chrono::steady_clock::now();
  // When the host process exits meanwhile, the scan stops in this wait and the program goes on:
  // its files stay for the next acquisition.
  win32::ExitGate::Arm();
  while (process.Wait(kWaitSliceMs) == win32::WAIT_TIMEOUT) {
    win32::ExitGate::Checkpoint();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    const bool givenUp = StopRequested();
    if (givenUp || waited.count() >= limitMs) {
      if (givenUp)
        VX_TRACE(TraceLog::ERROR)("The acquisition was given up: the process is stopped");
      else
        VX_TRACE(TraceLog::ERROR)
      ("Process did not end within %u s and is stopped", limitMs / 1000);
      process.Terminate();
      process.Wait(5000);
      return false;
    }
  }

  win32::ExitGate::Checkpoint();
  uint32_t code = 0;
  process.GetExitCode(code);
  // A crash is a failed acquisition; only a code the program chose says how many images it left.
  if (win32::IsExceptionExitCode(code)) {
    VX_TRACE(TraceLog::ERROR)("Process ended by exception 0x%08X", code);
    return false;
  }
  if (code > 1000) {
    VX_TRACE(TraceLog::ERROR)("Process failed with a negative value");
    code = 0;
  }
  exitCode = code;
  return true;
}

bool ExternalAcquisitionProcessInterface::GetProgramVersion(std::string& name, std::string& version,
                                                            std::string& date)
{
  std::string path;
  if (!GetApplicationPathName(path))
    return false;
  name = NameOf(path);
  version = "Not Available";
  std::string text;
  if (win32::GetFileVersionText(win32::NativePath(path), text))
    version = text;
  struct stat info
  {
  };
  if (::stat(win32::NativePath(path).c_str(), &info) == 0) {
    std::tm parts{};
    ::gmtime_r(&info.st_mtime, &parts);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2d/%.2d/%.4d", parts.tm_mday, parts.tm_mon + 1,
                  parts.tm_year + 1900);
    date = buffer;
  }
  return true;
}

} // namespace velor::acquisition
