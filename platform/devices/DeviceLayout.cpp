/*
 * Builds the folders, files, registry values and INI entries that make a simulated scanner look
 * installed, and later finds or stops the processes started from it. LayOutDevice picks one
 * routine per device; each fills in the DeviceFolders first and then runs its steps as one &&
 * chain, so the first failure skips the rest and leaves what was already made in place. The
 * Windows paths handed out stay untranslated: code here passes them through win32::NativePath when
 * it touches the disk. StartedProcessIds relies on the program path that such a layout filled in.
 */
#include "platform/devices/DeviceLayout.h"

#include <fstream>

#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProcessEntry.h"
#include "platform/win32/ProfileFile.h"
#include "platform/win32/Registry.h"

namespace velor::devices {

namespace {

using win32::RegistryRoot;

bool Ok(win32::RegistryStatus status)
{
  return status == win32::RegistryStatus::Ok;
}

// A folder that already exists is no error, so a device can be laid out again over an earlier one.
bool MakeFolder(const std::string& windowsPath)
{
  std::error_code ec;
  std::filesystem::create_directories(win32::NativePath(windowsPath), ec);
  return !ec;
}

// Replaces a program of the same name left by an earlier layout. Errors arrive through the error
// code, not as exceptions, so callers see a plain false.
bool CopyProgram(const std::filesystem::path& programs, const std::string& name,
                 const std::string& windowsFolder)
{
  std::error_code ec;
  const std::filesystem::path target = win32::NativePath(windowsFolder + "\\" + name);
  std::filesystem::copy_file(programs / name, target,
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

bool InstallPrograms(const std::filesystem::path& programs,
                     std::initializer_list<const char*> names, const std::string& folder,
                     const std::string& scenario)
{
  // The folder has to exist before the copies and scenario.ini, since neither copy_file nor
  // ofstream creates one.
  if (!MakeFolder(folder))
    return false;
  for (const char* name : names)
    if (!CopyProgram(programs, name, folder))
      return false;
  std::ofstream out(win32::NativePath(folder + "\\scenario.ini"), std::ios::binary);
  out << scenario;
  return static_cast<bool>(out);
}

bool LayOutVistaScan(const std::filesystem::path& programs, const std::string& scenario,
                     DeviceFolders& folders)
{
  // The program, INI file and registry values all derive from this folder and key, so a changed
  // path stays consistent among them. The images and jobs folders lie outside it and are made
  // separately.
  const std::string folder = "C:\\Program Files\\Duerr\\VistaScan";
  const std::string key = "Software\\Duerr\\VistaScan";
  const std::string ini = folder + "\\VistaScan.ini";
  folders.program = folder + "\\VistaScan.exe";
  folders.imageFolder = "C:\\VistaScan\\Images";
  folders.extra = "C:\\VistaScan\\Jobs";
  return InstallPrograms(programs, {"VistaScan.exe", "VistaScanConfig.exe"}, folder, scenario) &&
         MakeFolder(folders.imageFolder) && MakeFolder(folders.extra) &&
         win32::WritePrivateProfileString("Scanner", "ImagePath", folders.imageFolder, ini) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "VistaScanEasyApp",
                                     folders.program + " /Start")) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "IniFile", ini)) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "VistaScanEasyJobs",
                                     folders.extra));
}

bool LayOutPx5120(const std::filesystem::path& programs, const std::string& scenario,
                  DeviceFolders& folders)
{
  const std::string root = "C:\\Program Files\\Vemra";
  const std::string key = "Software\\Vemra\\VemraQC";
  const std::string images = "C:\\VemraQC\\Images";
  folders.program = root + "\\IlmoDent\\bin\\VemraDent.exe";
  // The registry gets the parent folder as ImagesPath, while callers are given its Ready
  // subfolder. Creating Ready creates the parent too, as MakeFolder makes the whole chain.
  folders.imageFolder = images + "\\Ready";
  return InstallPrograms(programs, {"VemraDent.exe"}, root + "\\IlmoDent\\bin", scenario) &&
         MakeFolder(folders.imageFolder) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "Path", root)) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "ImagesPath", images));
}

bool LayOutMerovale(const std::filesystem::path& programs, const std::string& scenario,
                    DeviceFolders& folders)
{
  const std::string folder = "C:\\Program Files\\Ilmo\\Dental HS";
  const std::string key = "SOFTWARE\\Ilmo\\Dental HS";
  folders.program = folder + "\\Scanner_interface.exe";
  folders.imageFolder = "C:\\Ilmo\\Images";
  // Here extra names a file, not a folder, so it is written as an INI file and never passed to
  // MakeFolder. AppPath and DataPath both point at the program folder, and the 5.2.1 key is
  // created without any values.
  folders.extra = folder + "\\TORVIK.ini";
  return InstallPrograms(programs, {"Scanner_interface.exe"}, folder, scenario) &&
         MakeFolder(folders.imageFolder) &&
         win32::WritePrivateProfileString("SCANNER GLOBAL", "Scanner description", "Merovale HS",
                                          folders.extra) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "AppPath", folder)) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "DataPath", folder)) &&
         Ok(win32::RegistrySetString(RegistryRoot::LocalMachine, key, "ImgPath",
                                     folders.imageFolder)) &&
         Ok(win32::RegistrySetDword(RegistryRoot::LocalMachine, key + "\\Image", "FileFormat",
                                    0)) &&
         Ok(win32::RegistrySetDword(RegistryRoot::LocalMachine, key + "\\Image", "Header", 1)) &&
         Ok(win32::RegistryCreateKey(RegistryRoot::LocalMachine, key + "\\5.2.1"));
}

} // namespace

bool LayOutDevice(Device device, const std::filesystem::path& programs, const std::string& scenario,
                  DeviceFolders& folders)
{
  switch (device) {
  case Device::VistaScan:
    return LayOutVistaScan(programs, scenario, folders);
  case Device::Px5120:
    return LayOutPx5120(programs, scenario, folders);
  case Device::Merovale:
    return LayOutMerovale(programs, scenario, folders);
  }
  // Reached only by a value outside the enumeration, as each named device returns from its case.
  return false;
}

void StopProgramsUnder(const std::filesystem::path& folder)
{
  // The closing slash keeps a sibling out: for /tmp/root1 the prefix is /tmp/root1/, which does
  // not match /tmp/root10/a.exe. The folder must be absolute, free of symbolic links and without a
  // slash of its own at the end, because the kernel reports resolved paths.
  const std::string prefix = folder.string() + "/";
  for (int32_t pid : win32::EnumProcesses()) {
    std::error_code ec;
    // A process may end between the listing and this read, or belong to another user; the link
    // then cannot be read, and the process is passed over.
    const std::string program =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    if (!ec && program.rfind(prefix, 0) == 0) {
      win32::ProcessHandle process = win32::OpenProcess(pid);
      process.Terminate();
      // Waiting after the stop gives the process time to be gone before the caller goes on, for
      // example to remove the folder.
      process.Wait(5000);
    }
  }
}

// Ids come back in the order they were written. A missing file gives an empty list, and reading
// stops at the first text that is not a number.
std::vector<int32_t> StartedProcessIds(const DeviceFolders& folders)
{
  const std::filesystem::path program = win32::NativePath(folders.program);
  std::ifstream in(program.parent_path() / "pids.txt");
  std::vector<int32_t> ids;
  for (int32_t id = 0; in >> id;)
    ids.push_back(id);
  return ids;
}

bool ProcessEnded(int32_t pid)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(pid);
  return !entry || entry->zombie;
}

// Names must match exactly, in lower case. On an unknown name the device is left as it was.
bool ParseDevice(const std::string& name, Device& device)
{
  if (name == "vistascan")
    device = Device::VistaScan;
  else if (name == "px5120")
    device = Device::Px5120;
  else if (name == "merovale")
    device = Device::Merovale;
  else
    return false;
  return true;
}

} // namespace velor::devices
