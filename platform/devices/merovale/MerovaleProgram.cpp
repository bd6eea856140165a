// The Merovale scanner's interface program, simulated: "Scanner_interface.exe 1,given,family,id".
// It takes the image path from [SCAN INIT] "Image Path" of TORVIK.ini in the scanner
// software's data folder, writes one raw file per image of its scenario (cr.raw for one image,
// cr1.raw ... crN.raw for several) with the 728-byte header, and ends with the image count.
#include <cstring>
#include <iostream>

#include "foundations/core/ByteOrder.h"
#include "platform/devices/DeviceFiles.h"
#include "platform/devices/Scenario.h"
#include "platform/win32/ProfileFile.h"
#include "platform/win32/SystemRoot.h"

namespace {

using namespace velor::devices;

constexpr const char* kSoftwareKey = "SOFTWARE\\Ilmo\\Dental HS";
constexpr uint32_t kHeaderSize = 728;

// The scenario's own text wins over the name derived from the kind.
std::string KindText(const ScenarioImage& image)
{
  if (!image.kindText.empty())
    return image.kindText;
  switch (image.kind) {
  case RadiographKind::Intraoral:
    return "Intra-Oral";
  case RadiographKind::Panoramic:
    return "Panoramic";
  case RadiographKind::Cephalometric:
    return "Cephalometric";
  }
  return {};
}

// Builds the whole file in memory: the header, then the samples. Numbers are little endian at
// fixed offsets, and header bytes not set here stay zero.
std::string RawFile(const ScenarioImage& image)
{
  std::string header(kHeaderSize, '\0');
  char* bytes = header.data();
  velor::core::Store<uint32_t>(bytes + 0, kHeaderSize, velor::core::Endian::Little);
  velor::core::Store<uint32_t>(bytes + 8, image.width, velor::core::Endian::Little);
  velor::core::Store<uint32_t>(bytes + 12, image.height, velor::core::Endian::Little);
  velor::core::Store<float>(bytes + 16, static_cast<float>(image.spacingX),
                            velor::core::Endian::Little);
  velor::core::Store<float>(bytes + 20, static_cast<float>(image.spacingY),
                            velor::core::Endian::Little);
  header[32] = static_cast<char>(image.bits);
  // The text starts at byte 33, so 194 characters end at byte 226 and byte 227 stays zero as the
  // terminator before the holder position at 228.
  const std::string kind = KindText(image).substr(0, 194);
  std::memcpy(bytes + 33, kind.data(), kind.size());
  header[228] = static_cast<char>(image.holderPosition);
  const RadiographShape shape{image.kind, image.width, image.height, image.bits, image.seed};
  return header + SampleBytes(MakeRadiograph(shape), image.bits);
}

} // namespace

int main(int argc, char** argv)
{
  const Scenario scenario = LoadScenario(ProgramFolder() / "scenario.ini");
  std::cout << "Scanner_interface: patient " << (argc > 1 ? argv[1] : "(none)") << "\n";

  // Each lookup is the fallback of the next: without DataPath the INI is sought in AppPath, and
  // without that in the Windows folder.
  const std::string appPath =
      MachineText(kSoftwareKey, "AppPath", win32::SpecialFolderPath(win32::SpecialFolder::Windows));
  const std::string dataPath = MachineText(kSoftwareKey, "DataPath", appPath);
  const std::string ini = dataPath + "\\TORVIK.ini";
  std::string imagePath =
      win32::GetPrivateProfileString("SCAN INIT", "Image Path", "C:\\Temp\\cr.raw", LocalPath(ini));
  std::string base = imagePath;
  // The extension is cut so that a number can go before it: "C:\Temp\cr.raw" becomes "C:\Temp\cr",
  // then cr1.raw, cr2.raw. A path without ".raw" is kept whole and gains the extension below.
  if (const auto raw = base.find(".raw"); raw != std::string::npos)
    base.resize(raw);

  const size_t count = scenario.images.size();
  for (size_t i = 0; i < count; ++i) {
    const ScenarioImage& image = scenario.images[i];
    const std::string name = base + (count > 1 ? std::to_string(i + 1) : "") + ".raw";
    // A skipped image still uses up its number and counts in the exit code, so the caller is told
    // of a file that does not exist.
    if (!image.write) {
      std::cout << "skipped " << name << "\n";
      continue;
    }
    if (!WriteImageFile(LocalPath(name), RawFile(image), image))
      std::cout << "cannot write " << name << "\n";
  }
  // Does not return. An ExitCode in the scenario replaces the count, even when it is 0.
  EndRun(scenario, scenario.exitCode.value_or(static_cast<int>(count)));
}
