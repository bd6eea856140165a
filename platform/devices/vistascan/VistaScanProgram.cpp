// The VistaScan program, simulated. Started under any name other than "VistaScanConfig.exe" it
// plays the easy-mode front end: it starts "VistaScanConfig.exe" from its own folder with its
// arguments and ends at once. As "VistaScanConfig.exe" it takes the newest job file (highest
// "VSJob" number) of the jobs folder and writes, into the image folder of the VistaScan INI
// file, per image of its scenario a description "<job>_<n>.dat", the raw ".xyz" and/or bitmap
// ".bmp" image and a ".txt" note.
#include <spawn.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>

#include "foundations/core/ByteOrder.h"
#include "platform/devices/DeviceFiles.h"
#include "platform/devices/Scenario.h"
#include "platform/win32/ProfileFile.h"

extern char** environ;

namespace {

using namespace velor::devices;

constexpr const char* kSoftwareKey = "Software\\Duerr\\VistaScan";
constexpr const char* kConfigProgram = "VistaScanConfig.exe";

std::string ImgTypes(const ScenarioImage& image)
{
  if (!image.kindText.empty())
    return image.kindText;
  switch (image.kind) {
  case RadiographKind::Intraoral:
    return "Intra";
  case RadiographKind::Panoramic:
    return "Pano";
  case RadiographKind::Cephalometric:
    return "Ceph";
  }
  return "Extra";
}

// An 8-bit grey bitmap file, rows bottom-up and padded to four bytes.
std::string BitmapFile(const std::vector<uint16_t>& samples, const ScenarioImage& image)
{
  const uint32_t stride = (image.width + 3) & ~3u;
  const uint32_t pixelsAt = 14 + 40 + 256 * 4;
  std::string file;
  auto put16 = [&file](uint16_t v) { velor::core::AppendLittle<uint16_t>(file, v); };
  auto put32 = [&file](uint32_t v) { velor::core::AppendLittle<uint32_t>(file, v); };
  file += "BM";
  put32(pixelsAt + stride * image.height);
  put32(0);
  put32(pixelsAt);
  put32(40);
  put32(image.width);
  put32(image.height);
  put16(1);
  put16(8);
  put32(0);
  put32(stride * image.height);
  put32(2835);
  put32(2835);
  put32(256);
  put32(0);
  for (uint32_t i = 0; i < 256; ++i) {
    file += std::string(3, static_cast<char>(i));
    file += '\0';
  }
  const uint32_t shift = image.bits > 8 ? image.bits - 8 : 0;
  for (uint32_t row = image.height; row-- > 0;) {
    std::string line(stride, '\0');
    for (uint32_t col = 0; col < image.width; ++col)
      line[col] = static_cast<char>(samples[static_cast<size_t>(row) * image.width + col] >> shift);
    file += line;
  }
  return file;
}

int RunFrontEnd(char** argv)
{
  const std::string config = (ProgramFolder() / kConfigProgram).string();
  argv[0] = const_cast<char*>(config.c_str());
  pid_t pid = 0;
  if (::posix_spawn(&pid, config.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::cout << "VistaScan: cannot start " << config << "\n";
    return 1;
  }
  std::cout << "VistaScan: started " << kConfigProgram << " (" << pid << ")\n";
  return 0;
}

// The newest job file: the highest number after "VSJob".
std::filesystem::path NewestJob(const std::filesystem::path& folder)
{
  static const std::regex pattern("VSJob([0-9]+)\\.ini", std::regex::icase);
  std::filesystem::path newest;
  long highest = -1;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    if (!std::regex_match(name, match, pattern))
      continue;
    const long number = std::strtol(match[1].str().c_str(), nullptr, 10);
    if (number > highest) {
      highest = number;
      newest = entry.path();
    }
  }
  return newest;
}

int RunScan()
{
  const Scenario scenario = LoadScenario(ProgramFolder() / "scenario.ini");
  const std::string jobs = MachineText(kSoftwareKey, "VistaScanEasyJobs", "");
  const std::string iniFile = MachineText(kSoftwareKey, "IniFile", "");
  const std::string imageFolder =
      win32::GetPrivateProfileString("Scanner", "ImagePath", "C:\\Temp", LocalPath(iniFile));
  const std::filesystem::path job = NewestJob(LocalPath(jobs));
  if (job.empty()) {
    std::cout << "VistaScanConfig: no job in " << jobs << "\n";
    EndRun(scenario, scenario.exitCode.value_or(0));
  }
  const std::string identifier =
      win32::GetPrivateProfileString("Parameter", "IdentifierString", "", job.string());
  std::cout << "VistaScanConfig: job " << identifier << " into " << imageFolder << "\n";

  for (size_t i = 0; i < scenario.images.size(); ++i) {
    const ScenarioImage& image = scenario.images[i];
    const std::string base =
        LocalPath(imageFolder + "\\" + identifier + "_" + std::to_string(i + 1));
    const std::string dat = base + ".dat";
    auto put = [&dat](const char* section, const char* key, const std::string& value) {
      win32::WritePrivateProfileString(section, key, value, dat);
    };
    put("imageinfo", "IdentifierString", identifier);
    put("imageinfo", "Pixel_X", std::to_string(image.width));
    put("imageinfo", "Pixel_Y", std::to_string(image.height));
    put("imageinfo", "BitsPerPixel", std::to_string(image.bits));
    put("imageinfo", "Res_X", std::to_string(std::lround(image.spacingX * 1e6)));
    put("imageinfo", "Res_Y", std::to_string(std::lround(image.spacingY * 1e6)));
    put("RawImageParamset", "ImgTypes", ImgTypes(image));
    WriteImageFile(base + ".txt", "VistaScan image " + identifier + "\r\n", ScenarioImage{});
    if (!image.write)
      continue;
    const RadiographShape shape{image.kind, image.width, image.height, image.bits, image.seed};
    std::vector<uint16_t> samples = MakeRadiograph(shape);
    // The scanner reads a panoramic plate from its back: the program hands it over mirrored left
    // to right, and the plug-in turns it round before storing it.
    if (image.kind == RadiographKind::Panoramic)
      for (uint32_t y = 0; y < image.height; ++y) {
        const auto row = samples.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        std::reverse(row, row + image.width);
      }
    const std::string format = image.format.empty() ? "xyz" : image.format;
    if (format == "xyz" || format == "both")
      WriteImageFile(base + ".xyz", SampleBytes(samples, image.bits), image);
    if (format == "bmp" || format == "both")
      WriteImageFile(base + ".bmp", BitmapFile(samples, image), image);
  }
  EndRun(scenario, scenario.exitCode.value_or(0));
}

} // namespace

int main(int, char** argv)
{
  const std::string name = std::filesystem::path(argv[0]).filename().string();
  if (name != kConfigProgram)
    return RunFrontEnd(argv);
  return RunScan();
}
