#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/SyntheticRadiograph.h"

// The scenario of a simulated scanner program: "scenario.ini" beside the program says which
// images one run produces and how the run ends.
//
//   [Scenario]
//   Images=2          number of [ImageN] sections read (1 when missing)
//   ExitCode=2        the exit code (default: the program's own, usually the image count); any
//                     32-bit code, -1 and 1001 included, reaches a parent that started the
//                     program with win32::CreateProcess (see win32::ExitProcess)
//   Delay=0           milliseconds to wait before ending
//   Fault=            "crash" (ends by an access violation after writing), "hang" (runs on for
//                     two minutes after writing), "signal:N" (ends by signal N after writing)
//   Helper=0          1: before ending, starts a helper process that runs on for two minutes and
//                     does not answer SIGTERM; the program's id and the helper's are added to
//                     "pids.txt" beside the program, one a line
//   [Image1]
//   Kind=intraoral    intraoral, panoramic or cephalometric
//   KindText=         the device's own kind text, written as it stands (default from Kind)
//   Width=600  Height=800  Bits=12
//   SpacingX=0.04     millimetres across (column spacing)
//   SpacingY=0.04     millimetres down (row spacing)
//   Format=           device specific (VistaScan: xyz, bmp or both)
//   Write=1           0: the image is announced but no file is written
//   Truncate=         keep only this many bytes of the written file
//   MissingRows=0     PX5120: a well-formed file whose pixel data lacks this many of its rows
//   SamplesPerPixel=1 PX5120: the Samples per Pixel the file states (its pixels keep one sample)
//   BitsStored=  HighBit=  PX5120: the Bits Stored and High Bit the file states (default from
//                     Bits; its samples keep the width Bits gives them)
//   HolderPosition=0
namespace velor::devices {

struct ScenarioImage
{
  RadiographKind kind = RadiographKind::Intraoral;
  std::string kindText;
  uint32_t width = 600;
  uint32_t height = 800;
  uint32_t bits = 12;
  double spacingX = 0.04;
  double spacingY = 0.04;
  std::string format;
  bool write = true;
  std::optional<uint64_t> truncate;
  uint32_t missingRows = 0;
  uint32_t samplesPerPixel = 1;
  std::optional<uint32_t> statedBitsStored;
  std::optional<uint32_t> statedHighBit;
  uint32_t holderPosition = 0;
  uint32_t seed = 1;
};

struct Scenario
{
  std::vector<ScenarioImage> images;
  std::optional<int32_t> exitCode;
  uint32_t delayMs = 0;
  std::string fault;
  bool helper = false;
};

// Reads the scenario; a missing file gives one default image.
Scenario LoadScenario(const std::filesystem::path& file);

// The folder of the running program (where its scenario lies).
std::filesystem::path ProgramFolder();

// Starts the helper when asked, waits the delay, then ends as the scenario's fault says or with
// the exit code (through win32::ExitProcess).
[[noreturn]] void EndRun(const Scenario& scenario, int exitCode);

// Writes the bytes to the file, or only the first bytes when the image asks for a cut.
bool WriteImageFile(const std::filesystem::path& path, const std::string& bytes,
                    const ScenarioImage& image);

// The fields of a "1,given,family,id" argument, split at every comma; quotes are plain
// characters of a field.
std::vector<std::string> SplitFields(const std::string& argument);

} // namespace velor::devices
