// The main job end to end: twainapp -> TWAIN manager -> TwainSource.ds -> plug-in -> simulated
// scanner program, and back as PNG files. Pillow checks the images; the folders are checked for
// anything left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <filesystem>
#include <fstream>

#include "platform/devices/DeviceLayout.h"
#include "platform/devices/SyntheticRadiograph.h"
#include "platform/win32/FileOps.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using velor::devices::Device;

struct Road
{
  const char* name;
  Device device;
  const char* module; // the plug-in's file name in the plug-in folder
  const char* modulePath;
  // Where the orientation marker ends up in the saved image of each scenario image.
  std::vector<std::string> markerCorners;
};

// Two images: an intraoral 600 x 800 and a panoramic 1200 x 600.
constexpr const char* kScenario = "[Scenario]\nImages=2\nDelay=100\n"
                                  "[Image1]\nKind=intraoral\nWidth=600\nHeight=800\nBits=12\n"
                                  "SpacingX=0.04\nSpacingY=0.04\n"
                                  "[Image2]\nKind=panoramic\nWidth=1200\nHeight=600\nBits=12\n"
                                  "SpacingX=0.1\nSpacingY=0.1\n";

// Pillow: per image its size and the corner whose marker-sized block is the brightest, then
// whether the caption corner holds both light and dark text pixels.
constexpr const char* kInspect = R"(
import sys
from PIL import Image
for f in sys.argv[1:]:
    i = Image.open(f).convert('L')
    w, h = i.size
    s = max(4, min(w, h) // 10)
    m = max(2, min(w, h) // 25)
    def mean(x, y):
        box = i.crop((x, y, x + s, y + s // 2))
        return sum(box.getdata()) / (s * (s // 2))
    corners = {'top-left': mean(m, m), 'top-right': mean(w - m - s, m),
               'bottom-left': mean(m, h - m - s // 2), 'bottom-right': mean(w - m - s, h - m - s // 2)}
    best = max(corners, key=corners.get)
    cap = i.crop((w * 3 // 4, h * 9 // 10, w, h)).getextrema()
    print(w, h, best, 'caption' if cap[1] - cap[0] > 100 else 'no-caption')
)";

class AcquisitionRoadTest : public ::testing::TestWithParam<Road>
{
protected:
  fs::path PluginFolder() { return root_.Path() / "Program Files/Common Files/Solvex/Acquisition"; }

  void LayOut(const Road& road)
  {
    fs::create_directories(PluginFolder());
    fs::copy_file(road.modulePath, PluginFolder() / road.module);
    fs::copy_file(E2E_DCMACC, PluginFolder() / "dcmacc32.so");
    std::ofstream(PluginFolder() / "AcqConfiguration.xml")
        << "<?xml version=\"1.0\"?>\n<AcqDevices><devices>"
        << "<device id=\"" << fs::path(road.module).replace_extension(".dll").string()
        << "\"><sensortypes><sensortype id=\"CR\"/></sensortypes></device>"
        << "</devices></AcqDevices>\n";
    ASSERT_TRUE(velor::devices::LayOutDevice(road.device, DEVICE_PROGRAMS, kScenario, folders_));
    fs::create_directories(root_.Path() / "twain");
    fs::copy_file(E2E_TWAIN_SOURCE, root_.Path() / "twain/TwainSource.ds");
    ::setenv("VELOR_TWAIN_DS_DIR", (root_.Path() / "twain").c_str(), 1);
  }

  std::vector<std::string> FilesLeftIn(const fs::path& folder)
  {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      const std::string extension = entry.path().extension().string();
      for (const char* kind : {".raw", ".dcm", ".xyz", ".bmp", ".dat", ".txt"})
        if (extension == kind)
          left.push_back(entry.path().string());
    }
    return left;
  }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_P(AcquisitionRoadTest, TheApplicationSavesEveryImageAndNothingIsLeftBehind)
{
  const Road& road = GetParam();
  LayOut(road);
  const fs::path output = root_.Path() / "images";
  const auto run =
      velor::testing::RunProgram({E2E_APPLICATION, "--manager", E2E_MANAGER, "--output",
                                  output.string(), "--transfer", "native"});
  ASSERT_TRUE(run.Succeeded()) << run.output;

  std::vector<std::string> images;
  for (int i = 1; i <= 2; ++i)
    images.push_back((output / ("image_00" + std::to_string(i) + ".png")).string());
  std::vector<std::string> argv = {VELOR_PYTHON, "-c", kInspect};
  argv.insert(argv.end(), images.begin(), images.end());
  const auto inspect = velor::testing::RunProgram(argv);
  ASSERT_TRUE(inspect.Succeeded()) << inspect.output;
  // The scanners deliver their images in their own order.
  std::vector<std::string> found;
  std::istringstream lines(inspect.output);
  for (std::string line; std::getline(lines, line);)
    found.push_back(line);
  std::sort(found.begin(), found.end());
  const std::vector<std::string> expected = {"1200 600 " + road.markerCorners[1] + " caption",
                                             "600 800 " + road.markerCorners[0] + " caption"};
  EXPECT_EQ(found, expected);

  // The scanner's files were deleted once stored, the DICOM files once read.
  EXPECT_EQ(FilesLeftIn(win32::NativePath(folders_.imageFolder)), std::vector<std::string>{});
  EXPECT_EQ(FilesLeftIn(root_.Path() / "ProgramData"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(output / "image_003.png"));
}

// Marker corners of the intraoral plate, then the panoramic one. The data source mirrors
// intraoral sensor images and computed-radiography panoramic images left to right, not
// computed-radiography intraoral ones. The VistaScan program hands its panoramic plates over
// mirrored and its channel turns them round before storing, so all three scanners store the
// plate as the others deliver it and transfer it alike.
INSTANTIATE_TEST_SUITE_P(
    Scanners, AcquisitionRoadTest,
    ::testing::Values(
        Road{"Merovale",
             Device::Merovale,
             "MerovalePlugin.so",
             E2E_MEROVALE,
             {"top-left", "top-right"}},
        Road{
            "VistaScan", Device::VistaScan, "DuerrPlugin.so", E2E_DUERR, {"top-left", "top-right"}},
        Road{"PX5120", Device::Px5120, "Px5120Plugin.so", E2E_PX5120, {"top-left", "top-right"}}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// An application that links DCMTK itself shares the toolkit's log with the access library that
// the plug-ins load when the source is enabled and let go of when it is closed: the road ends
// cleanly (the toolkit's log closes its appenders at exit), and the toolkit's default console
// appender prints nothing of the library's work.
class ToolkitHostRoadTest : public AcquisitionRoadTest
{
};

TEST_P(ToolkitHostRoadTest, AnApplicationLinkingTheToolkitLogEndsCleanly)
{
  const Road& road = GetParam();
  LayOut(road);
  const fs::path output = root_.Path() / "images";
  ::setenv("LD_PRELOAD", E2E_TOOLKIT_LOG, 1);
  const auto run = velor::testing::RunProgram({E2E_APPLICATION, "--manager", E2E_MANAGER,
                                               "--output", output.string(), "--transfer", "native"},
                                              velor::testing::ProgramOptions().SeparateErrors());
  ::unsetenv("LD_PRELOAD");
  ASSERT_TRUE(run.Succeeded()) << run.output << run.errors;
  EXPECT_TRUE(fs::exists(output / "image_002.png")) << run.output;
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Merovale, ToolkitHostRoadTest,
                         ::testing::Values(Road{"Merovale",
                                                Device::Merovale,
                                                "MerovalePlugin.so",
                                                E2E_MEROVALE,
                                                {"top-left", "top-right"}}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
