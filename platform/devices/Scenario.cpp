/*
 * Reads the scenario that tells a simulated scanner program what to produce, and carries out how
 * its run ends. LoadScenario turns the INI text into a Scenario, bounding image counts, sizes and
 * sample depths so that a typing error cannot ask for huge images. WriteImageFile may cut a file
 * short as its image demands. EndRun comes last: it starts the helper, waits out the delay, acts
 * on the fault and otherwise exits with the given code.
 */
#include "platform/devices/Scenario.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"

namespace velor::devices {

namespace {

// The default is empty, so a missing key and an empty one look alike to the callers, which then
// choose their own fallback.
std::string Read(const std::string& section, const char* key, const std::string& file)
{
  return win32::GetPrivateProfileString(section, key, "", file);
}

// The fallback covers only empty text. Text that does not start with a number reads as 0, not as
// the fallback.
uint32_t ReadNumber(const std::string& section, const char* key, uint32_t fallback,
                    const std::string& file)
{
  const std::string text = Read(section, key, file);
  return text.empty() ? fallback : static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

double ReadReal(const std::string& section, const char* key, double fallback,
                const std::string& file)
{
  const std::string text = Read(section, key, file);
  return text.empty() ? fallback : std::strtod(text.c_str(), nullptr);
}

// A process of the program's own that outlives a polite stop: what a scanner program's driver
// or updater may leave running. It ends after two minutes at the latest.
void StartHelper()
{
  const pid_t helper = ::fork();
  if (helper == 0) {
    // The helper ignores SIGTERM, so only a stronger signal ends it early. It leaves through
    // _exit, which skips the exit handlers and the output buffers it inherited from the parent.
    std::signal(SIGTERM, SIG_IGN);
    ::sleep(120);
    ::_exit(0);
  }
  // Opened for appending, so several runs add to one list: the starter's id, then its helper's. If
  // the fork failed, only the starter's id is written.
  std::ofstream pids(ProgramFolder() / "pids.txt", std::ios::app);
  pids << ::getpid() << "\n";
  if (helper > 0)
    pids << helper << "\n";
  std::cout << "helper " << helper << " started\n";
}

} // namespace

Scenario LoadScenario(const std::filesystem::path& path)
{
  const std::string file = path.string();
  Scenario scenario;
  // A scenario that sets nothing still has one image; Images=0 gives none, and Images=100 is held
  // to 64.
  const uint32_t count = std::min<uint32_t>(ReadNumber("Scenario", "Images", 1, file), 64);
  if (const std::string code = Read("Scenario", "ExitCode", file); !code.empty())
    scenario.exitCode = static_cast<int32_t>(std::strtol(code.c_str(), nullptr, 10));
  scenario.delayMs = ReadNumber("Scenario", "Delay", 0, file);
  scenario.fault = Read("Scenario", "Fault", file);
  scenario.helper = ReadNumber("Scenario", "Helper", 0, file) != 0;
  for (uint32_t i = 1; i <= count; ++i) {
    const std::string section = "Image" + std::to_string(i);
    ScenarioImage image;
    ParseRadiographKind(Read(section, "Kind", file), image.kind);
    image.kindText = Read(section, "KindText", file);
    image.width = std::min<uint32_t>(ReadNumber(section, "Width", image.width, file), 20000);
    image.height = std::min<uint32_t>(ReadNumber(section, "Height", image.height, file), 20000);
    image.bits = std::clamp<uint32_t>(ReadNumber(section, "Bits", image.bits, file), 1, 16);
    image.spacingX = ReadReal(section, "SpacingX", image.spacingX, file);
    image.spacingY = ReadReal(section, "SpacingY", image.spacingY, file);
    image.format = Read(section, "Format", file);
    image.write = ReadNumber(section, "Write", 1, file) != 0;
    if (const std::string cut = Read(section, "Truncate", file); !cut.empty())
      image.truncate = std::strtoull(cut.c_str(), nullptr, 10);
    // Must follow the height, which bounds it: with Height=100, MissingRows=150 becomes 100, so a
    // writer that subtracts the two cannot fall below zero.
    image.missingRows = std::min(ReadNumber(section, "MissingRows", 0, file), image.height);
    image.samplesPerPixel =
        std::clamp<uint32_t>(ReadNumber(section, "SamplesPerPixel", 1, file), 1, 4);
    // Set only when the key is present, so that an unstated value differs from a stated 0. It is
    // not clamped against Bits, which lets a scenario state a depth that contradicts the samples.
    if (!Read(section, "BitsStored", file).empty())
      image.statedBitsStored = ReadNumber(section, "BitsStored", 0, file);
    if (!Read(section, "HighBit", file).empty())
      image.statedHighBit = ReadNumber(section, "HighBit", 0, file);
    image.holderPosition = ReadNumber(section, "HolderPosition", 0, file);
    // Defaults to the image's number, so images without a seed of their own get different ones.
    image.seed = ReadNumber(section, "Seed", i, file);
    scenario.images.push_back(image);
  }
  return scenario;
}

// Taken from the running program's own link, so it does not depend on the working directory. If
// the link cannot be read, the path is empty.
std::filesystem::path ProgramFolder()
{
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

void EndRun(const Scenario& scenario, int exitCode)
{
  // Output so far goes out before the fork and before a fault can end the process with it still
  // buffered.
  std::cout.flush();
  if (scenario.helper)
    StartHelper();
  if (scenario.delayMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(scenario.delayMs));
  if (scenario.fault == "crash") {
    // The default action is restored first, so that no handler installed earlier can catch the
    // signal and keep the program alive.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
  }
  if (scenario.fault.rfind("signal:", 0) == 0) {
    // Skips the seven characters of "signal:", so "signal:15" raises 15. A signal whose default
    // action does not end the process lets the run go on to the normal exit.
    const int signal = std::atoi(scenario.fault.c_str() + 7);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  // A hang outlasts any wait a test sets, yet never leaves a process behind for good.
  if (scenario.fault == "hang") {
    std::this_thread::sleep_for(std::chrono::seconds(120));
  }
  // The whole code, as the real programs end on Windows (-1 stays -1, 1001 stays 1001).
  std::cout.flush();
  win32::ExitProcess(static_cast<uint32_t>(exitCode));
}

bool WriteImageFile(const std::filesystem::path& path, const std::string& bytes,
                    const ScenarioImage& image)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Truncate can only shorten: for 300 bytes, 100 writes the first 100, 500 writes all 300, and 0
  // leaves an empty file.
  const size_t size =
      image.truncate ? std::min<size_t>(bytes.size(), *image.truncate) : bytes.size();
  out.write(bytes.data(), static_cast<std::streamsize>(size));
  std::cout << "wrote " << path.string() << " (" << size << " bytes)\n";
  return static_cast<bool>(out);
}

// Empty fields are kept, so positions stay meaningful: "a,,b" gives "a", "" and "b". An empty
// argument gives one empty field, so the result never lacks a first element.
std::vector<std::string> SplitFields(const std::string& argument)
{
  std::vector<std::string> fields(1);
  for (char c : argument) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

} // namespace velor::devices
