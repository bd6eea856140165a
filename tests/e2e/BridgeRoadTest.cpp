// The bridge's road end to end: ImagingHost -> ZelmBridge.so -> plug-in -> simulated scanner,
// and back as window messages carrying the host's records. The records are read at their byte
// offsets; numpy checks the image, pydicom the name the plug-in stored.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/devices/DeviceLayout.h"
#include "platform/host/HostBridge.h"
#include "platform/host/HostWindow.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Window.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using velor::devices::Device;

// A file that cannot be opened reads as an empty string, so a missing output shows up in the tests
// as a failed comparison.
std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the bytes because a field inside a string's buffer need not be aligned for its type. The
// offset is not checked here: the caller makes sure beforehand that offset plus the size of T lies
// within the bytes.
template <typename T>
T At(const std::string& bytes, size_t offset)
{
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A printf format whose only argument is the bit depth. Width and height differ, as do the two
// spacings, so swapped axes would show in what the host receives.
constexpr const char* kOneIntraoral = "[Scenario]\nImages=1\n"
                                      "[Image1]\nKind=intraoral\nWidth=300\nHeight=400\nBits=%d\n"
                                      "SpacingX=0.04\nSpacingY=0.05\nHolderPosition=3\n";

// The filled-in text takes about 120 of the 256 characters; snprintf would cut a scenario that
// outgrew the buffer without a word.
std::string Scenario(int bits)
{
  char text[256];
  std::snprintf(text, sizeof text, kOneIntraoral, bits);
  return text;
}

// numpy: the saved image's largest sample and the corner whose block is the brightest.
constexpr const char* kInspect = R"(
import sys, numpy
w, h = int(sys.argv[2]), int(sys.argv[3])
a = numpy.fromfile(sys.argv[1], dtype='<u2').reshape(h, w)
s = max(4, min(w, h) // 10); m = max(2, min(w, h) // 25)
def mean(x, y): return a[y:y + s // 2, x:x + s].mean()
corners = {'top-left': mean(m, m), 'top-right': mean(w - m - s, m),
           'bottom-left': mean(m, h - m - s // 2), 'bottom-right': mean(w - m - s, h - m - s // 2)}
print(int(a.max()), max(corners, key=corners.get))
)";

// Each test calls LayOut first, then drives the bridge either through RunHost, as a process of its
// own, or from the test process. What the host saved is read back from Output().
class BridgeRoadTest : public ::testing::Test
{
protected:
  fs::path PluginFolder() { return root_.Path() / "Program Files/Common Files/Solvex/Acquisition"; }

  void LayOut(int bits)
  {
    fs::create_directories(PluginFolder());
    fs::copy_file(E2E_MEROVALE, PluginFolder() / "MerovalePlugin.so");
    fs::copy_file(E2E_DCMACC, PluginFolder() / "dcmacc32.so");
    ASSERT_TRUE(
        velor::devices::LayOutDevice(Device::Merovale, DEVICE_PROGRAMS, Scenario(bits), folders_));
  }

  // The extra arguments follow the fixed ones. Errors are kept apart from the output, so the tests
  // can search the output for adjoining lines such as "open 1" and "prepare 0".
  velor::testing::ProgramResult RunHost(std::vector<std::string> extra = {})
  {
    std::vector<std::string> argv = {E2E_IMAGING_HOST, "--bridge", E2E_ZELM_BRIDGE, "--output",
                                     Output().string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return velor::testing::RunProgram(argv, velor::testing::ProgramOptions{}.SeparateErrors());
  }

  fs::path Output() { return root_.Path() / "host"; }
  std::string Messages() { return ReadAll(Output() / "messages.txt"); }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_F(BridgeRoadTest, TheHostReceivesTheRecordAndTheReinvertedImageThenTheEnd)
{
  LayOut(12);
  const auto run = RunHost({"--given", "Zoë", "--family", "Müller", "--id", "P-7", "--versions"});
  ASSERT_TRUE(run.Succeeded()) << run.output << run.errors;
  EXPECT_NE(run.output.find("open 1\nprepare 0\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("version zelmbridge.dll 1.0.3.9 20/11/09\n"
                            "version MerovalePlugin.dll 1.1.0.20 28/01/09\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("close 1\n"), std::string::npos);
  // The whole file is compared: a second result, an error message or a missing end would fail
  // here.
  EXPECT_EQ(Messages(), "0x721 result 1\n0x721 end\n");

  const std::string record = ReadAll(Output() / "result_1.record");
  // Fatal, because the reads below go to fixed offsets and would leave the buffer if the record
  // were shorter.
  ASSERT_EQ(record.size(), 416u);
  EXPECT_EQ(At<int32_t>(record, 4), 14); // intraoral plate
  // The plug-in keeps the spacing in single precision.
  EXPECT_NEAR(At<double>(record, 8), 0.04, 1e-6);
  // 0.04 and 0.05 from the scenario, X before Y. Rounding to single precision moves 0.04 by
  // roughly 1e-9, well inside the tolerance.
  EXPECT_NEAR(At<double>(record, 16), 0.05, 1e-6);
  EXPECT_EQ(At<int16_t>(record, 88), 3);
  // The two texts start 64 bytes apart (282 + 64 = 346). A length under 64 shows that each is
  // terminated inside its own field, and the second one's field ends at 410, within the 416 bytes.
  EXPECT_GT(std::strlen(record.data() + 282), 0u);
  EXPECT_LT(std::strlen(record.data() + 282), 64u);
  EXPECT_GT(std::strlen(record.data() + 346), 0u);
  EXPECT_LT(std::strlen(record.data() + 346), 64u);

  EXPECT_EQ(ReadAll(Output() / "result_1.image"), "300 400 1 12\n");
  // The script's reshape fails unless the file holds exactly 300 x 400 two-byte samples, 240000
  // bytes, so a wrong size already ends in the assertion below.
  const auto numpy = velor::testing::RunProgram(
      {VELOR_PYTHON, "-c", kInspect, (Output() / "result_1.raw").string(), "300", "400"});
  ASSERT_TRUE(numpy.Succeeded()) << numpy.output;
  int maximum = 0;
  std::string corner;
  std::istringstream(numpy.output) >> maximum >> corner;
  // 4095 is the largest 12-bit value, 2^12 - 1. Inverting over the full 16 bits instead would turn
  // a dark sample into one far above it.
  EXPECT_LE(maximum, 4095);
  EXPECT_GT(maximum, 0);
  // The plug-in stores the plate inverted (MONOCHROME1); back in the host the marker is bright.
  EXPECT_EQ(corner, "top-left");

  // Nothing left behind: the DICOM file was deleted once handed over.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(root_.Path() / "ProgramData", ec))
    EXPECT_NE(entry.path().extension(), ".dcm") << entry.path();
}

TEST_F(BridgeRoadTest, AnEightBitPlateIsReportedAsNotConverted)
{
  LayOut(8);
  const auto run = RunHost();
  ASSERT_TRUE(run.Succeeded()) << run.output << run.errors;
  // No result is handed over, yet the end still follows the error, and the host process itself
  // succeeds.
  EXPECT_EQ(Messages(), "0x722 3\n0x721 end\n");
}

TEST_F(BridgeRoadTest, AMisconfiguredScannerEndsWithErrorOne)
{
  LayOut(12);
  // Set before the host starts, so that its process meets the changed value from the beginning.
  ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::LocalMachine,
                                    "SOFTWARE\\Ilmo\\Dental HS\\Image", "Header", 0),
            win32::RegistryStatus::Ok);
  const auto run = RunHost();
  ASSERT_TRUE(run.Succeeded()) << run.output << run.errors;
  EXPECT_NE(run.output.find("prepare -1\n"), std::string::npos) << run.output;
  EXPECT_EQ(Messages(), "0x722 1\n0x721 end\n");
}

// While this process holds the bridge open, a second host process cannot open it.
TEST_F(BridgeRoadTest, ASecondProcessCannotOpenTheBridge)
{
  LayOut(12);
  velor::host::HostBridge bridge;
  ASSERT_TRUE(bridge.Load(E2E_ZELM_BRIDGE)) << bridge.Error();
  velor::host::HostWindow window(root_.Path() / "first");
  ASSERT_EQ(bridge.Open(window.Handle()), 1);
  const auto run = RunHost();
  ASSERT_TRUE(run.Succeeded()) << run.output << run.errors;
  EXPECT_NE(run.output.find("open -1\n"), std::string::npos) << run.output;
  EXPECT_EQ(bridge.Close(), 1);
  // The first Close released the bridge; with nothing open any more, a repeated one answers 0.
  EXPECT_EQ(bridge.Close(), 0);

  // Released: the next host opens it.
  const auto again = RunHost({"--acquisitions", "0"});
  // With zero acquisitions, the run only has to show that the bridge can be opened again.
  EXPECT_NE(again.output.find("open 1\n"), std::string::npos) << again.output;
}

// A name in the host's code page arrives in the DICOM file as pydicom decodes it. The file is
// looked at from inside the hand-over, before the bridge deletes it.
TEST_F(BridgeRoadTest, ANonAsciiNameArrivesInTheFileAsPydicomDecodesIt)
{
  LayOut(12);
  velor::host::HostBridge bridge;
  ASSERT_TRUE(bridge.Load(E2E_ZELM_BRIDGE)) << bridge.Error();
  velor::host::HostWindow saver(Output());
  std::string decoded;
  // This window stands between the bridge and the saver: it reads the file first, then passes each
  // message on and returns the saver's answer as its own.
  win32::Window window([&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Result and end share the message number 0x721; a wParam other than zero marks the result,
    // the moment the file exists.
    if (message == 0x721 && wParam != 0) {
      std::error_code ec;
      for (const auto& entry : fs::recursive_directory_iterator(root_.Path() / "ProgramData", ec)) {
        if (entry.path().extension() != ".dcm")
          continue;
        // The script writes UTF-8 bytes straight to the output's buffer, so the locale of the
        // Python process cannot change them.
        const auto read = velor::testing::RunProgram(
            {VELOR_PYTHON, "-c",
             "import sys, pydicom; d = pydicom.dcmread(sys.argv[1]); "
             "sys.stdout.buffer.write(str(d.PatientName).encode('utf-8') + b'|' + "
             "str(d.PatientID).encode('utf-8'))",
             entry.path().string()});
        decoded = read.output;
      }
    }
    return win32::SendMessage(saver.Handle(), message, wParam, lParam);
  });
  ASSERT_EQ(bridge.Open(window.Handle()), 1);
  SHOST_PATIENT_PARAM patient{};
  std::strcpy(patient.givenName, "Zo\xEB");     // "Zoë" in code page 1252
  std::strcpy(patient.familyName, "M\xFCller"); // "Müller"
  std::strcpy(patient.patientId, "P-7");
  EXPECT_EQ(bridge.PrepareAcquisition(&patient), 0);
  EXPECT_EQ(bridge.Close(), 1);
  // Family name first, whatever order the fields were filled in. The single bytes FC and EB have
  // become the UTF-8 pairs C3 BC and C3 AB.
  EXPECT_EQ(decoded, "M\xC3\xBCller^Zo\xC3\xAB|P-7");
  EXPECT_EQ(saver.Messages(), (std::vector<std::string>{"0x721 result 1", "0x721 end"}));
}

} // namespace
