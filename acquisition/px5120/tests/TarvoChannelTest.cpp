#include "acquisition/px5120/TarvoInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "acquisition/cr/tests/CrTestRig.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "platform/devices/DeviceLayout.h"
#include "platform/win32/FileOps.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::acquisition;
using VemraDental::DataModule::PersonNameComponent;

class TarvoChannelTest : public ::testing::Test
{
protected:
  void TearDown() override { velor::devices::StopProgramsUnder(root_.Path()); }

  int32_t Acquire(const std::string& scenario)
  {
    EXPECT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::Px5120, DEVICE_PROGRAMS,
                                             scenario, folders_));
    if (!module_.IsOpen()) {
      EXPECT_EQ(module_.Open(velor::testing::RecordEvent), 1);
    }
    return module_.Acquire(kPx5120Plugin.ChannelId());
  }
  fs::path Folder(const char* name) { return root_.Path() / "c/VemraQC/Images" / name; }
  std::vector<std::string> Left(const char* folder)
  {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(folder), ec))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  velor::testing::TempSystemRoot root_;
  TarvoInterface device_;
  velor::testing::RecordingStore store_{device_};
  PluginModule module_{device_};
  velor::devices::DeviceFolders folders_;
};

TEST_F(TarvoChannelTest, ReadsAsManyFilesAsAnnouncedAndMovesLeftoversAside)
{
  fs::create_directories(Folder("Ready"));
  fs::create_directories(Folder("ReadySav"));
  root_.Write("c/VemraQC/Images/Ready/IMAGE1.dcm", "left over");
  root_.Write("c/VemraQC/Images/ReadySav/IMAGE1.dcm", "older");
  const std::string scenario =
      "[Scenario]\nImages=3\nExitCode=2\n"
      "[Image1]\nKind=panoramic\nWidth=90\nHeight=40\nBits=12\nSpacingX=0.1\nSpacingY=0.2\n"
      "HolderPosition=5\n"
      "[Image2]\nKind=intraoral\nWidth=30\nHeight=40\nBits=8\n"
      "[Image3]\nKind=intraoral\nKindText=io\nWidth=30\nHeight=40\nBits=16\n";
  EXPECT_EQ(Acquire(scenario), 1);
  EXPECT_EQ(Left("ReadySav"), (std::vector<std::string>{"IMAGE1.dcm", "IMAGE1_.dcm"}));

  std::map<std::string, velor::testing::WrittenImage> images;
  for (const auto& image : store_.Images())
    images[image.plateType] = image;
  ASSERT_EQ(store_.Images().size(), 2u);
  const auto& pano = images["Vemra PANO"];
  EXPECT_EQ(pano.bodyPart, "JAW");
  EXPECT_EQ(pano.imagerPixelSpacing, (std::vector<double>{0.2, 0.1}));
  EXPECT_TRUE(pano.pixelSpacingNull);
  EXPECT_EQ(pano.holderPosition, 5);
  EXPECT_EQ(pano.manufacturer, "Vemra");
  EXPECT_EQ(pano.model, "PX5120-QC");
  EXPECT_EQ(images["Vemra IO"].anatomy, "T-54280/SRT/Maxillary right central incisor tooth");
  // The third file was not announced: it stays, and the next acquisition moves it aside.
  EXPECT_EQ(Left("Ready"), std::vector<std::string>{"IMAGE3.dcm"});
  EXPECT_EQ(Acquire("[Scenario]\nImages=1\n[Image1]\nKind=intraoral\nKindText=io\n"
                    "Width=30\nHeight=40\n"),
            1);
  EXPECT_EQ(Left("ReadySav"),
            (std::vector<std::string>{"IMAGE1.dcm", "IMAGE1_.dcm", "IMAGE3.dcm"}));
  EXPECT_EQ(store_.Images().back().bodyPart, ""); // "io" in lower case is no modality
  EXPECT_EQ(Left("Ready"), std::vector<std::string>{});
}

TEST_F(TarvoChannelTest, ProgramFaults)
{
  const struct
  {
    const char* name;
    const char* scenario;
    size_t delivered;
    std::vector<std::string> kept;
  } cases[] = {
      {"fewer files than announced",
       "[Scenario]\nImages=3\n[Image1]\nWidth=20\nHeight=20\n[Image2]\nWrite=0\n"
       "[Image3]\nWidth=20\nHeight=20\n",
       2,
       {}},
      {"truncated file",
       "[Scenario]\nImages=1\n[Image1]\nWidth=20\nHeight=20\nTruncate=700\n",
       0,
       {"IMAGE1.dcm"}},
      // Pixel data that holds one sample per pixel of a file that states three: the rows it
      // promises are not there.
      {"three samples stated, one held",
       "[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\nSamplesPerPixel=3\n"
       "[Image2]\nWidth=20\nHeight=20\n",
       1,
       {"IMAGE1.dcm"}},
      // A well-formed file whose pixel data is one row short of its Rows.
      {"pixel data one row short",
       "[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\nMissingRows=1\n"
       "[Image2]\nWidth=20\nHeight=20\n",
       1,
       {"IMAGE1.dcm"}},
      // One byte per sample (Bits Allocated 8) under a Bits Stored of 12: read as two-byte
      // samples, the rows would overlap and the last run past the pixel data.
      {"bits stored above bits allocated",
       "[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\nBits=8\nBitsStored=12\n"
       "[Image2]\nWidth=20\nHeight=20\n",
       1,
       {"IMAGE1.dcm"}},
      // Two-byte words (Bits Allocated 16) under a Bits Stored of 8: a buffer of 8-bit samples
      // would read each word as two pixels, a garbled image of half its width.
      {"bits stored of one byte in two-byte words",
       "[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\nBits=16\nBitsStored=8\n"
       "[Image2]\nWidth=20\nHeight=20\n",
       1,
       {"IMAGE1.dcm"}},
      {"high bit outside the allocated bits",
       "[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\nBits=12\nHighBit=16\n"
       "[Image2]\nWidth=20\nHeight=20\n",
       1,
       {"IMAGE1.dcm"}},
      {"crash after writing",
       "[Scenario]\nFault=crash\n[Image1]\nWidth=20\nHeight=20\n",
       0,
       {"IMAGE1.dcm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = store_.Images().size();
    EXPECT_EQ(Acquire(c.scenario), 0);
    EXPECT_EQ(store_.Images().size() - before, c.delivered);
    EXPECT_EQ(Left("Ready"), c.kept);
  }
}

// The patient's fields reach the program in their places (the comma in the name as a blank,
// which the argument cannot carry), and its file stays when the DICOM write fails.
TEST_F(TarvoChannelTest, PatientWithCommaAndFailedWriteKeepsTheFile)
{
  store_.failWrites = true;
  EXPECT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::Px5120, DEVICE_PROGRAMS,
                                           "[Image1]\nWidth=20\nHeight=20\n", folders_));
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  auto* patient = device_.GetPatient().GetPatientRow();
  ASSERT_NE(patient, nullptr);
  patient->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("Doe, Jr");
  patient->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Jane \"J\"");
  patient->PatientID.SetText("12 345");
  module_.Acquire(kPx5120Plugin.ChannelId());
  ASSERT_EQ(Left("Ready"), std::vector<std::string>{"IMAGE1.dcm"});
  const auto read =
      velor::testing::RunProgram({VELOR_PYTHON, "-c",
                                  "import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\n"
                                  "print(str(d.PatientName) + '|' + d.PatientID)\n",
                                  (Folder("Ready") / "IMAGE1.dcm").string()});
  ASSERT_TRUE(read.Succeeded()) << read.output;
  EXPECT_EQ(read.output, "Doe  Jr^Jane \"J\"|12 345\n");
}

} // namespace
