#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {
class PatientDataRow;
}

namespace velor::acquisition {

class AcquisitionDevice;

// One acquisition around an outside acquisition program, as a fixed sequence of steps: find the
// program, find its image folder, build its command line, prepare the folder, start it and wait,
// collect its images. Each step is virtual; the first that fails ends the acquisition.
class ExternalAcquisitionProcessInterface
{
public:
  virtual ~ExternalAcquisitionProcessInterface() = default;

  virtual bool GetApplicationPathName(std::string& path) = 0;
  virtual bool GetTempDir(std::string& folder) = 0;
  virtual bool BuildCommandLine(std::string& arguments,
                                const VemraDental::DataModule::PatientDataRow* patient) = 0;
  virtual bool CollectImages(const std::string& folder, uint32_t count) = 0;
  // Starts the program (its path quoted, the arguments as given, no shell) and waits for it.
  // The exit code is the number of images it announces; one above 1000 counts as none. A program
  // ended by an exception (a crash), stopped after the longest wait or stopped because the host
  // gave up the acquisition fails the launch.
  virtual bool LaunchProcess(uint32_t& exitCode, const std::string& path,
                             const std::string& arguments);
  virtual bool PrepareImageFolder(const std::string& folder) = 0;
  virtual bool GetProgramVersion(std::string& name, std::string& version, std::string& date);
  // Whether the host gave up the acquisition: the program is not started, or is stopped as at
  // the longest wait, and the acquisition fails.
  virtual bool StopRequested() const { return false; }
  // The sequence with the device's current patient.
  virtual bool RunExternalAcquisition(AcquisitionDevice& device);

  // The version entry of the program for the device's version list.
  bool GetProgramFileVersion(std::string& name, std::string& version, std::string& date);
  // Moves every file of the source folder whose name matches the pattern (without regard to
  // case) into the target folder, created when missing; a name taken there gets "_" before its
  // extension until it is free.
  bool MoveFilesByPattern(const std::string& sourceFolder, const std::string& targetFolder,
                          const std::string& pattern);

  // The sequence with a patient row.
  bool RunExternalAcquisition(const VemraDental::DataModule::PatientDataRow* patient);

  // "1,given,family,id" for the programs that take the patient on their command line, as one
  // argument quoted by the CommandLineToArgv rules. A field holding a comma or a quote is put in
  // quotes (quotes inside doubled), so it keeps its place among the fields.
  static std::string PatientArgument(const VemraDental::DataModule::PatientDataRow* patient);

  // How long a program may run before it counts as hung: the value "AcquisitionTimeout"
  // (seconds, at most a week) of the maker's machine key; 30 minutes when it is missing or 0.
  static uint32_t ProgramTimeoutMs();
};

} // namespace velor::acquisition
