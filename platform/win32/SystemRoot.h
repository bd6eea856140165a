#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Where the Windows folders of the system live: everything maps below one directory, the
// environment variable VELOR_SYSTEM_ROOT, else $HOME/.local/share/velor.
namespace win32 {

enum class SpecialFolder
{
  ProgramFiles,       // <root>/Program Files
  CommonProgramFiles, // <root>/Program Files/Common Files
  CommonAppData,      // <root>/ProgramData
  Windows,            // <root>/Windows
  System,             // <root>/Windows/System32
  Registry,           // <root>/registry, the hive files
};

// Read from the environment at every call, so a test can point it at its own folder.
std::filesystem::path SystemRoot();

std::filesystem::path SpecialFolderPath(SpecialFolder folder);

// A Windows path in a form Linux can open: "c:\x\y.txt" -> <root>/c/x/y.txt (drive letter lower
// case), "\x\y" -> <root>/c/x/y; any other path keeps its form with "\" turned into "/".
std::filesystem::path MapWindowsPath(std::string_view path);

// True for "X:", "X:\..." and "X:/...".
bool HasDriveLetter(std::string_view path);

} // namespace win32
