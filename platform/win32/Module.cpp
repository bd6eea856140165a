/*
 * Finds, opens and queries shared libraries that are asked for by Windows names. LoadModule maps
 * the name to a Linux file name, tries the places from ModuleCandidates in turn and gathers the
 * loader's messages in a per-thread text that LastModuleError returns. The TWAIN manager is
 * treated apart: a copy already loaded in the process is taken before the search begins. The calls
 * that work on a handle or an address report failure by their result alone and leave that text as
 * it is.
 */
#include "platform/win32/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/win32/SystemRoot.h"
#include "platform/win32/ThreadText.h"

namespace win32 {

namespace {

thread_local ThreadText tLastError;

constexpr std::string_view kTwainManager = "libtwaindsm.so";

std::string Lower(std::string_view text)
{
  std::string out(text);
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
  // UTF-8 text can be.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only the text is lowered, so the suffix must be passed in lower case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
  return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == suffix;
}

std::string ProgramPath()
{
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// A folder given in Windows form ("c:\dir", "dir\sub") as a Linux folder.
std::string NativeFolder(std::string_view folder)
{
  return MapWindowsPath(folder).string();
}

// The entry of the folder whose name equals the file name ignoring case, else the name as given.
std::string InFolder(const std::string& folder, const std::string& file)
{
  const std::filesystem::path exact = std::filesystem::path(folder) / file;
  std::error_code ec;
  // The exact spelling wins; the folder is scanned only when that is missing. If the folder cannot
  // be opened, ec makes the iterator an end iterator and the loop is skipped.
  if (std::filesystem::exists(exact, ec))
    return exact.string();
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (Lower(entry.path().filename().string()) == Lower(file))
      return entry.path().string();
  }
  return exact.string();
}

int FindLoadedTwainManager(struct dl_phdr_info* info, size_t, void* data)
{
  const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
  const size_t slash = name.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // A prefix match, so versioned names such as "libtwaindsm.so.2" count too. The non-zero return
  // ends the walk at the first hit.
  if (file.substr(0, kTwainManager.size()) == kTwainManager) {
    *static_cast<std::string*>(data) = std::string(name);
    return 1;
  }
  return 0;
}

ModuleHandle OpenLoadedTwainManager()
{
  std::string path;
  dl_iterate_phdr(&FindLoadedTwainManager, &path);
  if (path.empty())
    return nullptr;
  // RTLD_NOLOAD loads nothing: it gives a handle only if the library is still there. That handle
  // holds its own reference, so it is released with FreeModule like any other.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

// The loader's message for the calling thread's last failed call, with the thread's record of it
// let go: the C library keeps that record until the thread's next loader call or its end, and a
// thread that ends with the process would leave it behind unfreed. A second look releases it.
std::string TakeLoaderError()
{
  const char* error = dlerror();
  std::string text = error != nullptr ? error : "";
  dlerror();
  return text;
}

} // namespace

// The folder part is dropped and the ending is matched without regard to case:
// "c:\scan\Reader.DLL" becomes "Reader.so", while a name without ".dll" keeps its ending.
std::string MapModuleName(std::string_view name)
{
  const size_t slash = name.find_last_of("\\/");
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (Lower(file) == "twain_32.dll")
    return std::string(kTwainManager);
  if (EndsWithNoCase(file, ".dll"))
    return std::string(file.substr(0, file.size() - 4)) + ".so";
  return std::string(file);
}

std::vector<std::string> ModuleCandidates(std::string_view name)
{
  std::vector<std::string> candidates;
  const std::string file = MapModuleName(name);
  const size_t slash = name.find_last_of("\\/");
  // A name with a folder gets this one candidate and no search. The separator stays in the folder
  // part, so a name directly below the root still has a folder to map.
  if (slash != std::string_view::npos) {
    const std::string folder = NativeFolder(name.substr(0, slash + 1));
    candidates.push_back(InFolder(folder.empty() ? "/" : folder, file));
    return candidates;
  }
  const std::string program = ProgramPath();
  if (!program.empty())
    candidates.push_back(InFolder(std::filesystem::path(program).parent_path().string(), file));
  // Without a slash, dlopen looks for the name along the loader's own search path.
  candidates.push_back(file);
  if (file == kTwainManager)
    candidates.push_back(std::string(kTwainManager) + ".2");
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  if (!ec)
    candidates.push_back(InFolder(current.string(), file));
  return candidates;
}

ModuleHandle LoadModule(std::string_view name)
{
  tLastError.Clear();
  if (name.empty()) {
    tLastError.Set("empty library name");
    return nullptr;
  }
  if (MapModuleName(name) == kTwainManager) {
    // Opening another file here could bring a second manager with separate state into the process.
    if (ModuleHandle running = OpenLoadedTwainManager())
      return running;
  }
  std::string errors;
  for (const std::string& candidate : ModuleCandidates(name)) {
    const bool isPath = candidate.find('/') != std::string::npos;
    // Missing paths are passed over silently, so the error text holds only real load failures. A
    // bare name cannot be checked this way, because only the loader knows where it looks.
    if (isPath && access(candidate.c_str(), F_OK) != 0)
      continue;
    if (ModuleHandle module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
      return module;
    const std::string error = TakeLoaderError();
    if (!errors.empty())
      errors += "; ";
    errors += !error.empty() ? error : candidate;
  }
  // The text is empty only if each candidate was a missing path, as can happen for a name with a
  // folder.
  tLastError.Set(errors.empty() ? std::string(name) + ": not found" : errors);
  return nullptr;
}

bool FreeModule(ModuleHandle module)
{
  if (module == nullptr)
    return false;
  // dlclose gives back one reference; the library stays loaded while others remain.
  return dlclose(module) == 0;
}

void* GetModuleSymbol(ModuleHandle module, const char* name)
{
  if (module == nullptr || name == nullptr)
    return nullptr;
  void* symbol = dlsym(module, name);
  // The message is fetched only to release the loader's record; the caller just sees null.
  if (symbol == nullptr)
    TakeLoaderError();
  return symbol;
}

std::string ModuleFileName(ModuleHandle module)
{
  if (module == nullptr)
    return ProgramPath();
  struct link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
    return std::string();
  // The main program has an empty name in the link map, so its path comes from ProgramPath.
  if (map->l_name == nullptr || map->l_name[0] == 0)
    return ProgramPath();
  std::error_code ec;
  // A relative name is completed with the folder current at this call, not at load time; symbolic
  // links stay unresolved.
  const std::filesystem::path full = std::filesystem::absolute(map->l_name, ec);
  return ec ? std::string(map->l_name) : full.string();
}

std::string ModulePathOfAddress(const void* address)
{
  // dladdr1 returns 0 for an address in no loaded object, which gives an empty path.
  Dl_info info{};
  struct link_map* map = nullptr;
  if (address == nullptr ||
      dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
    return std::string();
  // The program's own entry has no name in the link map.
  if (map == nullptr || map->l_name == nullptr || map->l_name[0] == 0)
    return ProgramPath();
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(map->l_name, ec);
  return ec ? std::string(map->l_name) : full.string();
}

std::string LastModuleError()
{
  return tLastError.Get();
}

} // namespace win32
