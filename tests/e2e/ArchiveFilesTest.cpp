// The DICOM files the plug-ins store, as an archive receives them: a host loads each plug-in
// module, acquires one scan of several plates from its simulated scanner and keeps the files.
// dciodvfy and dcentvfy (dicom3tools) check them against the standard, pydicom reads the study
// and series identity, the texts and where the orientation marker lies.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/interface/CapabilityIds.h"
#include "acquisition/interface/PluginInterface.h"
#include "platform/devices/DeviceLayout.h"
#include "platform/win32/FileOps.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
namespace acq = velor::acquisition;
using velor::devices::Device;

struct Scanner
{
  const char* name;
  Device device;
  const char* module; // the plug-in's file name in the plug-in folder
  const char* modulePath;
};

// Two intraoral plates (12 and 16 bits), a panoramic one (8 bits) and, after it, a plate of a kind
// the scanner does not name: three series of the channel.
constexpr const char* kScenario =
    "[Scenario]\nImages=4\nDelay=50\n"
    "[Image1]\nKind=intraoral\nWidth=120\nHeight=160\nBits=12\nSpacingX=0.04\nSpacingY=0.04\n"
    "[Image2]\nKind=intraoral\nWidth=130\nHeight=170\nBits=16\nSpacingX=0.04\nSpacingY=0.04\n"
    "[Image3]\nKind=panoramic\nWidth=300\nHeight=150\nBits=8\nSpacingX=0.1\nSpacingY=0.1\n"
    "[Image4]\nKind=intraoral\nKindText=Bitewing\nWidth=110\nHeight=140\nBits=12\n"
    "SpacingX=0.05\nSpacingY=0.05\n";

// The institution as the host gives it, in its western code page (1252): a euro sign, an OE
// ligature and an S with caron, none of which Latin-1 holds.
constexpr const char* kInstitutionCp1252 = "Cabinet \x80 \x8c \x8a";
constexpr const char* kInstitutionUtf8 = "Cabinet \u20ac \u0152 \u0160";

// Per file: the study's identity against the file name, the series, the texts and where the
// marker (the brightest corner block as the image is displayed) lies. Then a summary over the
// files of the acquisition.
constexpr const char* kInspect = R"(
import os, sys
import pydicom
expected = sys.stdin.readline().strip()
studies, series = set(), {}
for f in sorted(sys.argv[1:]):
    d = pydicom.dcmread(f)
    a = d.pixel_array.astype('int64')
    if d.PhotometricInterpretation == 'MONOCHROME1':
        a = (1 << d.BitsStored) - 1 - a
    h, w = a.shape
    s = max(4, min(w, h) // 10)
    m = max(2, min(w, h) // 25)
    corners = {'top-left': a[m:m + s // 2, m:m + s].mean(),
               'top-right': a[m:m + s // 2, w - m - s:w - m].mean(),
               'bottom-left': a[h - m - s // 2:h - m, m:m + s].mean(),
               'bottom-right': a[h - m - s // 2:h - m, w - m - s:w - m].mean()}
    name = os.path.basename(f)
    studies.add(d.StudyInstanceUID)
    series.setdefault(d.SeriesNumber, set()).add(d.SeriesInstanceUID)
    print(d.get('PlateType', 'no-plate-type'), repr(d.get('BodyPartExamined', 'no-body-part')),
          d.BitsStored, max(corners, key=corners.get),
          'named-study' if name.startswith(d.StudyInstanceUID + '_') else 'other-study',
          d.SpecificCharacterSet, d.InstitutionName == expected or
          repr(d.InstitutionName), repr(d.PatientSex), d.ImagerPixelSpacing[0],
          'study-id' if len(d.StudyID) == 14 else repr(d.StudyID))
print('studies', len(studies), 'series', len(series),
      'uids', sorted(len(u) for u in series.values()),
      'distinct', len(set().union(*series.values())))
)";

// The warnings dciodvfy may give an error-free file: it does not know the private elements, and
// the plate of no known kind has a laterality that is truly unknown, hence empty.
bool AllowedWarning(const std::string& line)
{
  return line.rfind("Warning", 0) == 0 &&
         (line.find("Unrecognized tag") != std::string::npos ||
          line.find("private") != std::string::npos || line.find("Private") != std::string::npos ||
          line.find("</Laterality(0020,0060)> - is only permitted to be empty when actually "
                    "unknown") != std::string::npos);
}

// The lines of dciodvfy's report that are errors, and warnings outside the list.
std::vector<std::string> Findings(const std::string& report)
{
  std::vector<std::string> found;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);)
    if ((line.rfind("Error", 0) == 0 || line.rfind("Warning", 0) == 0) && !AllowedWarning(line))
      found.push_back(line);
  return found;
}

std::vector<int32_t>& StoredImages()
{
  static std::vector<int32_t> images;
  return images;
}

void Notify(int32_t objectId, int32_t event)
{
  if (event == acq::ImageStored)
    StoredImages().push_back(objectId);
}

// The plug-in module as a host binds it.
struct Plugin
{
  void* handle = nullptr;
  acq::GetDeviceIdFunction getDeviceId = nullptr;
  acq::OpenFunction open = nullptr;
  acq::CloseFunction close = nullptr;
  acq::AcquireFunction acquire = nullptr;
  acq::GetCapabilityFunction getCapability = nullptr;
  acq::SetCapabilityFunction setCapability = nullptr;

  bool Load(const fs::path& path)
  {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
      return false;
    getDeviceId = reinterpret_cast<acq::GetDeviceIdFunction>(dlsym(handle, "GetDeviceId"));
    open = reinterpret_cast<acq::OpenFunction>(dlsym(handle, "Open"));
    close = reinterpret_cast<acq::CloseFunction>(dlsym(handle, "Close"));
    acquire = reinterpret_cast<acq::AcquireFunction>(dlsym(handle, "Acquire"));
    getCapability = reinterpret_cast<acq::GetCapabilityFunction>(dlsym(handle, "GetCapability"));
    setCapability = reinterpret_cast<acq::SetCapabilityFunction>(dlsym(handle, "SetCapability"));
    return getDeviceId && open && close && acquire && getCapability && setCapability;
  }

  bool SetText(int32_t objectId, int32_t capability, const std::string& text)
  {
    std::vector<char> value(text.begin(), text.end());
    value.push_back('\0');
    return setCapability(objectId, capability, acq::ValueType::String, value.data(),
                         static_cast<int32_t>(text.size()), 1) == 1;
  }

  std::string GetText(int32_t objectId, int32_t capability)
  {
    std::vector<char> buffer(1024, '\0');
    getCapability(objectId, capability, acq::ValueType::String, buffer.data(),
                  static_cast<int32_t>(buffer.size()), 1);
    return buffer.data();
  }
};

class ArchiveFilesTest : public ::testing::TestWithParam<Scanner>
{
protected:
  void TearDown() override { velor::devices::StopProgramsUnder(root_.Path()); }

  fs::path PluginFolder() { return root_.Path() / "Program Files/Common Files/Solvex/Acquisition"; }

  // Lays out the scanner and the module, acquires once and answers the stored files.
  std::vector<std::string> Acquire(const Scanner& scanner)
  {
    fs::create_directories(PluginFolder());
    fs::copy_file(scanner.modulePath, PluginFolder() / scanner.module);
    fs::copy_file(E2E_DCMACC, PluginFolder() / "dcmacc32.so");
    EXPECT_TRUE(velor::devices::LayOutDevice(scanner.device, DEVICE_PROGRAMS, kScenario, folders_));
    Plugin plugin;
    if (!plugin.Load(PluginFolder() / scanner.module)) {
      ADD_FAILURE() << dlerror();
      return {};
    }
    StoredImages().clear();
    const int32_t device = plugin.getDeviceId();
    EXPECT_TRUE(plugin.SetText(device, acq::Capability::CharacterSetName, "western"));
    EXPECT_EQ(plugin.open(Notify), 1);
    EXPECT_TRUE(plugin.SetText(device, acq::Capability::InstitutionName, kInstitutionCp1252));
    uint32_t patient = 0;
    EXPECT_EQ(plugin.getCapability(device, acq::Capability::PatientIdOf, acq::ValueType::Pointer,
                                   &patient, 4, 1),
              1);
    EXPECT_TRUE(plugin.SetText(static_cast<int32_t>(patient), acq::Capability::PatientId, "P-45"));
    uint32_t channel = 0;
    EXPECT_EQ(plugin.getCapability(device, acq::Capability::Channels, acq::ValueType::PointerArray,
                                   &channel, 4, 1),
              1);
    EXPECT_EQ(plugin.acquire(static_cast<int32_t>(channel)), 1);
    std::vector<std::string> files;
    for (int32_t image : StoredImages())
      files.push_back(win32::NativePath(plugin.GetText(image, acq::Capability::Name)));
    plugin.close();
    return files;
  }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_P(ArchiveFilesTest, OneStudyPerAcquisitionAndEveryFileValid)
{
  const std::vector<std::string> files = Acquire(GetParam());
  ASSERT_EQ(files.size(), 4u);

  // pydicom: one study, named by the file names; one Series Instance UID per series number.
  const fs::path answers = root_.Path() / "institution.txt";
  std::ofstream(answers) << kInstitutionUtf8 << "\n";
  std::vector<std::string> argv = {VELOR_PYTHON, "-c", kInspect};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto inspect = velor::testing::RunProgram(
      argv, velor::testing::ProgramOptions{}.SeparateErrors().Input(answers.string()));
  ASSERT_TRUE(inspect.Succeeded()) << inspect.output << inspect.errors;
  std::vector<std::string> lines;
  std::istringstream read(inspect.output);
  for (std::string line; std::getline(read, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << inspect.output;
  std::sort(lines.begin(), lines.end() - 1);
  // Every plate as scanned (the marker top left), the euro sign kept under Unicode, an unknown
  // sex empty, the spacing as entered and a Study ID although the host gave none. The plate of
  // no known kind has its Body Part Examined empty and no plate type, not the panoramic one's.
  EXPECT_EQ(lines[0], "Vemra IO 'JAW' 12 top-left named-study ISO_IR 192 True '' 0.04 study-id");
  EXPECT_EQ(lines[1], "Vemra IO 'JAW' 16 top-left named-study ISO_IR 192 True '' 0.04 study-id");
  EXPECT_EQ(lines[2], "Vemra PANO 'JAW' 8 top-left named-study ISO_IR 192 True '' 0.1 study-id");
  EXPECT_EQ(lines[3], "no-plate-type '' 12 top-left named-study ISO_IR 192 True '' 0.05 study-id");
  EXPECT_EQ(lines[4], "studies 1 series 3 uids [1, 1, 1] distinct 3");

  for (const std::string& file : files) {
    const auto check = velor::testing::RunProgram({"dciodvfy", "-new", file});
    EXPECT_EQ(Findings(check.output), std::vector<std::string>{}) << file << "\n" << check.output;
  }
  std::vector<std::string> entities = {"dcentvfy"};
  entities.insert(entities.end(), files.begin(), files.end());
  const auto consistency = velor::testing::RunProgram(entities);
  EXPECT_EQ(consistency.output, "") << consistency.output;
}

INSTANTIATE_TEST_SUITE_P(
    Scanners, ArchiveFilesTest,
    ::testing::Values(Scanner{"Merovale", Device::Merovale, "MerovalePlugin.so", E2E_MEROVALE},
                      Scanner{"VistaScan", Device::VistaScan, "DuerrPlugin.so", E2E_DUERR},
                      Scanner{"PX5120", Device::Px5120, "Px5120Plugin.so", E2E_PX5120}),
    [](const ::testing::TestParamInfo<Scanner>& info) { return std::string(info.param.name); });

} // namespace
