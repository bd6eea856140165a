#include "acquisition/duerr/VistaScanFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "acquisition/cr/miscellaneous.h"

namespace velor::acquisition {

namespace {

bool EqualNoCase(const std::string& a, const char* b)
{
  const std::string other = b;
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

bool ReadIniNumber(const std::string& section, const std::string& key, const std::string& file,
                   const std::string& fallback, int64_t& number)
{
  std::string text = fallback;
  if (!ReadIniString(section, key, text, file))
    return false;
  number = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

int ClassifyScanImage(const std::string& base)
{
  const std::string dat = base + ".dat";
  std::string kind = "Extra";
  if (!ReadIniString("RawImageParamset", "ImgTypes", kind, dat))
    return 0;
  if (EqualNoCase(kind, "Intra"))
    return 1;
  if (EqualNoCase(kind, "Pano"))
    return 2;
  if (EqualNoCase(kind, "Ceph"))
    return 3;
  if (!EqualNoCase(kind, "Extra"))
    return 0;
  int64_t height = 0;
  int64_t width = 0;
  if (!ReadIniNumber("imageinfo", "Pixel_Y", dat, "500", height) ||
      !ReadIniNumber("imageinfo", "Pixel_X", dat, "200", width))
    return 0;
  const uint16_t a = static_cast<uint16_t>(height);
  const uint16_t b = static_cast<uint16_t>(width);
  const uint16_t small = std::min(a, b);
  const uint16_t large = std::max(a, b);
  if (large != 0 && static_cast<double>(small) / large >= 0.7)
    return 3;
  return 2;
}

uint32_t JobNumberOf(const std::string& name)
{
  const auto job = name.rfind("VSJob");
  const auto ini = name.rfind(".ini");
  if (job == std::string::npos)
    return 0;
  const std::string digits = name.substr(
      job + 5, ini == std::string::npos || ini < job ? std::string::npos : ini - job - 5);
  return static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
}

win32::ProcessHandle FindProcessByName(const std::string& name)
{
  for (int32_t id : win32::EnumProcesses()) {
    if (win32::ProcessImageName(id) != name)
      continue;
    win32::ProcessHandle process = win32::OpenProcess(id);
    if (process.Valid())
      return process;
  }
  return {};
}

} // namespace velor::acquisition
