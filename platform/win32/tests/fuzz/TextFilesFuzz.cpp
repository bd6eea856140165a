// Any bytes as the small text inputs the platform reads from outside: a scanner's INI file, a
// module's ".version" file and a command line. Each answers; a value written to the INI file
// reads back, and a quoted argument splits back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/FileVersion.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

namespace {

// Section and key names as the file spells them, so the look-ups reach its entries.
void Names(std::string_view text, std::vector<std::string>& sections,
           std::vector<std::string>& keys)
{
  constexpr size_t kMaxNames = 16;
  size_t start = 0;
  while (start < text.size() && sections.size() + keys.size() < kMaxNames) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.front() == '[') {
      sections.emplace_back(line.substr(1, line.find(']') == std::string_view::npos
                                               ? std::string_view::npos
                                               : line.find(']') - 1));
    } else if (const size_t equals = line.find('='); equals != std::string_view::npos) {
      keys.emplace_back(line.substr(0, equals));
    }
    start = end + 1;
  }
  sections.emplace_back("Settings");
  keys.emplace_back("Path");
}

void ProfileFile(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path =
      (velor::testing::FuzzScratchFolder("win32-text") / "scanner.ini").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  std::vector<std::string> sections;
  std::vector<std::string> keys;
  Names(text, sections, keys);
  for (const std::string& section : sections) {
    for (const std::string& key : keys) {
      char buffer[win32::MAX_PATH];
      win32::GetPrivateProfileString(section, key, "default", buffer, sizeof buffer, path);
      win32::GetPrivateProfileInt(section, key, 7, path);
    }
  }
  // A write keeps the file readable and its value is read back.
  const std::string& section = sections.front();
  if (win32::WritePrivateProfileString(section, "FuzzKey", std::string_view("fuzz value"), path) &&
      section.find_first_of("[]\r\n") == std::string::npos &&
      win32::GetPrivateProfileString(section, "FuzzKey", "", path) != "fuzz value")
    std::abort();
}

void VersionFile(const uint8_t* data, size_t size)
{
  const std::string module =
      (velor::testing::FuzzScratchFolder("win32-text") / "Plugin.so").string();
  std::ofstream(module + ".version", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::string version;
  win32::GetFileVersionText(module, version);
}

void CommandLine(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> arguments = win32::CommandLineToArgv(text);
  // Quoting gives every argument back unchanged (a program path holds no quote).
  std::string line = "program";
  for (size_t i = 1; i < arguments.size(); ++i)
    line += " " + win32::QuoteArgument(arguments[i]);
  if (arguments.size() > 1 && text.find('\0') == std::string::npos) {
    const std::vector<std::string> again = win32::CommandLineToArgv(line);
    if (again.size() != arguments.size() ||
        !std::equal(again.begin() + 1, again.end(), arguments.begin() + 1))
      std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  ProfileFile(data, size);
  VersionFile(data, size);
  CommandLine(data, size);
  return 0;
}
