/*
 * Maps Windows-style paths and special folders onto a directory tree of the host. Drive paths and
 * special folders hang off one root, read from the environment again on each call. The functions
 * only build paths; they neither create nor check folders.
 */
#include "platform/win32/SystemRoot.h"

#include <cctype>
#include <cstdlib>

namespace win32 {

namespace {

bool IsSeparator(char c)
{
  return c == '\\' || c == '/';
}

std::string ForwardSlashes(std::string_view path)
{
  std::string out(path);
  for (char& c : out)
    if (c == '\\')
      c = '/';
  return out;
}

} // namespace

std::filesystem::path SystemRoot()
{
  const char* root = std::getenv("VELOR_SYSTEM_ROOT");
  // A variable that is set but empty counts as unset.
  if (root != nullptr && *root != 0)
    return std::filesystem::path(root);
  const char* home = std::getenv("HOME");
  std::filesystem::path base = (home != nullptr && *home != 0) ? home : "/tmp";
  return base / ".local" / "share" / "velor";
}

std::filesystem::path SpecialFolderPath(SpecialFolder folder)
{
  const std::filesystem::path root = SystemRoot();
  switch (folder) {
  case SpecialFolder::ProgramFiles:
    return root / "Program Files";
  case SpecialFolder::CommonProgramFiles:
    return root / "Program Files" / "Common Files";
  case SpecialFolder::CommonAppData:
    return root / "ProgramData";
  case SpecialFolder::Windows:
    return root / "Windows";
  case SpecialFolder::System:
    return root / "Windows" / "System32";
  case SpecialFolder::Registry:
    return root / "registry";
  }
  return root;
}

bool HasDriveLetter(std::string_view path)
{
  // "c:" and "c:\x" pass; "c:x" does not and is later treated as a plain path.
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path.size() == 2 || IsSeparator(path[2]));
}

std::filesystem::path MapWindowsPath(std::string_view path)
{
  if (HasDriveLetter(path)) {
    // Lower case makes "C:" and "c:" share one directory; the rest of the path keeps its case.
    std::string drive(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    std::filesystem::path mapped = SystemRoot() / drive;
    std::string rest = ForwardSlashes(path.substr(2));
    // A leading slash would make the right side absolute, and "/" would then drop the root:
    // "D:\Data" must give <root>/d/Data, not /Data.
    while (!rest.empty() && rest.front() == '/')
      rest.erase(rest.begin());
    return rest.empty() ? mapped : mapped / rest;
  }
  // A single leading backslash names the root of the current drive, taken as c:.
  if (path.size() >= 1 && path[0] == '\\' && (path.size() == 1 || !IsSeparator(path[1]))) {
    std::string rest = ForwardSlashes(path.substr(1));
    return rest.empty() ? SystemRoot() / "c" : SystemRoot() / "c" / rest;
  }
  // Relative and host paths keep their place, and "\\server\share" becomes "//server/share".
  return std::filesystem::path(ForwardSlashes(path));
}

} // namespace win32
