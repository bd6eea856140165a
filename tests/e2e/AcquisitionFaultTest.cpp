// Acquisition faults end to end: twainapp -> TWAIN manager -> TwainSource.ds -> plug-in ->
// simulated scanner program, where one image of three fails on its way. The application must
// receive every good image, the user must be told that images failed, and the scanner's files of
// the failed image must stay on disk while those of the stored images are cleaned up.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/devices/DeviceLayout.h"
#include "platform/win32/FileOps.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using velor::devices::Device;

constexpr const char* kToldUser = "Not every image of the acquisition could be taken";

struct Fault
{
  const char* name;
  Device device;
  const char* module;
  const char* modulePath;
  const char* scenario;
  size_t received;
  // The scanner's files left in its image folder (every other one was cleaned up).
  std::vector<std::string> kept;
  // Largest file the application and everything it starts may write (0: no limit).
  uint64_t fileSizeLimit = 0;
};

void PrintTo(const Fault& fault, std::ostream* out)
{
  *out << fault.name;
}

// Three images; the sections of the second one carry the fault.
std::string ThreeImages(const std::string& scenario, const std::string& second)
{
  return "[Scenario]\nImages=3\n" + scenario + "[Image1]\nKind=intraoral\nWidth=200\nHeight=240\n" +
         "[Image2]\nKind=intraoral\n" + second +
         "[Image3]\nKind=panoramic\nWidth=300\nHeight=200\n";
}

class AcquisitionFaultTest : public ::testing::TestWithParam<Fault>
{
protected:
  fs::path PluginFolder() { return root_.Path() / "Program Files/Common Files/Solvex/Acquisition"; }

  void LayOut(const Fault& fault, const std::string& scenario)
  {
    fs::create_directories(PluginFolder());
    fs::copy_file(fault.modulePath, PluginFolder() / fault.module);
    fs::copy_file(E2E_DCMACC, PluginFolder() / "dcmacc32.so");
    std::ofstream(PluginFolder() / "AcqConfiguration.xml")
        << "<?xml version=\"1.0\"?>\n<AcqDevices><devices>"
        << "<device id=\"" << fs::path(fault.module).replace_extension(".dll").string()
        << "\"><sensortypes><sensortype id=\"CR\"/></sensortypes></device>"
        << "</devices></AcqDevices>\n";
    ASSERT_TRUE(velor::devices::LayOutDevice(fault.device, DEVICE_PROGRAMS, scenario, folders_));
    fs::create_directories(root_.Path() / "twain");
    fs::copy_file(E2E_TWAIN_SOURCE, root_.Path() / "twain/TwainSource.ds");
    ::setenv("VELOR_TWAIN_DS_DIR", (root_.Path() / "twain").c_str(), 1);
  }

  // The application's run; with a file-size limit a write beyond it fails (EFBIG) instead of
  // ending the writer, in the application and in the scanner program it starts.
  velor::testing::ProgramResult RunApplication(const fs::path& output, uint64_t fileSizeLimit)
  {
    const std::vector<std::string> argv = {E2E_APPLICATION, "--manager",  E2E_MANAGER, "--output",
                                           output.string(), "--transfer", "native"};
    if (fileSizeLimit == 0)
      return velor::testing::RunProgram(argv);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = fileSizeLimit;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    auto result = velor::testing::RunProgram(argv);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return result;
  }

  std::vector<std::string> ScannerFilesLeft()
  {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(win32::NativePath(folders_.imageFolder), ec)) {
      if (entry.is_regular_file())
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    return left;
  }

  size_t PngsIn(const fs::path& folder)
  {
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.path().extension() == ".png")
        ++count;
    return count;
  }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_P(AcquisitionFaultTest, GoodImagesArriveTheUserIsToldAndTheFailedImageStays)
{
  const Fault& fault = GetParam();
  LayOut(fault, fault.scenario);
  const fs::path output = root_.Path() / "images";
  const auto run = RunApplication(output, fault.fileSizeLimit);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << run.output;

  EXPECT_EQ(PngsIn(output), fault.received) << run.output;
  EXPECT_NE(run.output.find(kToldUser), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(std::to_string(fault.received) + " image(s) were received"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ScannerFilesLeft(), fault.kept) << run.output;
}

const std::string kMerovaleShortFile = ThreeImages("", "Width=200\nHeight=240\nTruncate=5000\n");
const std::string kMerovaleCrash = ThreeImages("Fault=crash\n", "Width=200\nHeight=240\n");
// The second image is the only one whose DICOM file outgrows the limit: its raw file (728 +
// 960,000 bytes) fits, its DICOM file (pixels, icon and attributes) does not.
const std::string kMerovaleDiskFull = ThreeImages("", "Width=600\nHeight=800\n");
const std::string kVistaScanShortRaw = ThreeImages("", "Width=200\nHeight=240\nTruncate=5000\n");
const std::string kPx5120RowShort = ThreeImages("", "Width=200\nHeight=240\nMissingRows=1\n");
const std::string kPx5120FewerFiles = ThreeImages("", "Width=200\nHeight=240\nWrite=0\n");

INSTANTIATE_TEST_SUITE_P(
    Scanners, AcquisitionFaultTest,
    ::testing::Values(
        Fault{"MerovaleShortFile",
              Device::Merovale,
              "MerovalePlugin.so",
              E2E_MEROVALE,
              kMerovaleShortFile.c_str(),
              2,
              {"cr2.raw"}},
        // A crash says nothing about the images: none is taken, all stay for the next time.
        Fault{"MerovaleCrash",
              Device::Merovale,
              "MerovalePlugin.so",
              E2E_MEROVALE,
              kMerovaleCrash.c_str(),
              0,
              {"cr1.raw", "cr2.raw", "cr3.raw"}},
        Fault{"MerovaleDiskFull",
              Device::Merovale,
              "MerovalePlugin.so",
              E2E_MEROVALE,
              kMerovaleDiskFull.c_str(),
              2,
              {"cr2.raw"},
              965000},
        Fault{"VistaScanShortRaw",
              Device::VistaScan,
              "DuerrPlugin.so",
              E2E_DUERR,
              kVistaScanShortRaw.c_str(),
              2,
              {"VSJob001_2.dat", "VSJob001_2.txt", "VSJob001_2.xyz"}},
        Fault{"PX5120RowShort",
              Device::Px5120,
              "Px5120Plugin.so",
              E2E_PX5120,
              kPx5120RowShort.c_str(),
              2,
              {"IMAGE2.dcm"}},
        Fault{"PX5120FewerFiles",
              Device::Px5120,
              "Px5120Plugin.so",
              E2E_PX5120,
              kPx5120FewerFiles.c_str(),
              2,
              {}}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

#ifdef E2E_ZELM_BRIDGE
// The bridge's road (imaging host -> ZelmBridge.so -> Merovale plug-in): an image delivered to
// the host leaves nothing behind, as on the TWAIN road; an image the host is not given (an 8-bit
// plate, answered with 0x722 3) keeps its scanner file beside its DICOM file.
class BridgeFaultTest : public ::testing::TestWithParam<std::pair<int, bool>>
{
protected:
  std::vector<std::string> Left(const fs::path& folder, const char* extension)
  {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
      if (entry.path().extension() == extension)
        left.push_back(entry.path().filename().string());
    return left;
  }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_P(BridgeFaultTest, DeliveredImagesAreCleanedUpRefusedOnesKeepTheirScannerFile)
{
  const auto [bits, delivered] = GetParam();
  const fs::path plugins = root_.Path() / "Program Files/Common Files/Solvex/Acquisition";
  fs::create_directories(plugins);
  fs::copy_file(E2E_MEROVALE, plugins / "MerovalePlugin.so");
  fs::copy_file(E2E_DCMACC, plugins / "dcmacc32.so");
  ASSERT_TRUE(velor::devices::LayOutDevice(
      Device::Merovale, DEVICE_PROGRAMS,
      "[Scenario]\nImages=1\n[Image1]\nWidth=300\nHeight=400\nBits=" + std::to_string(bits) + "\n",
      folders_));
  const fs::path output = root_.Path() / "host";
  const auto run = velor::testing::RunProgram(
      {E2E_IMAGING_HOST, "--bridge", E2E_ZELM_BRIDGE, "--output", output.string()});
  ASSERT_TRUE(run.Succeeded()) << run.output;
  std::ifstream messages(output / "messages.txt");
  std::string first;
  std::getline(messages, first);
  EXPECT_EQ(first, delivered ? "0x721 result 1" : "0x722 3");

  const auto scannerFiles = Left(win32::NativePath(folders_.imageFolder), ".raw");
  const auto dicomFiles = Left(root_.Path() / "ProgramData", ".dcm");
  if (delivered) {
    EXPECT_EQ(scannerFiles, std::vector<std::string>{}) << run.output;
    EXPECT_EQ(dicomFiles, std::vector<std::string>{}) << run.output;
  } else {
    EXPECT_EQ(scannerFiles, std::vector<std::string>{"cr.raw"}) << run.output;
    EXPECT_EQ(dicomFiles.size(), 1u) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Plates, BridgeFaultTest,
                         ::testing::Values(std::make_pair(12, true), std::make_pair(8, false)),
                         [](const auto& info) {
                           return std::string(info.param.second ? "Delivered" : "Refused");
                         });
#endif

} // namespace
