// The DICOM files of an acquisition as outside tools read them: dciodvfy checks the CR image IOD,
// pydicom the values the writer fills.
#include <filesystem>

#include "acquisition/framework/DicomFileStore.h"
#include "acquisition/framework/tests/FrameworkFixture.h"
#include "acquisition/interface/CapabilityIds.h"
#include "testing/RunProgram.h"

namespace velor::acquisition::testing {
namespace {

// The error lines of dciodvfy: every one is a fault of the file.
std::string IodErrors(const std::string& output)
{
  std::string errors;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end;
    const std::string line = output.substr(start, end - start);
    if (line.rfind("Error", 0) == 0)
      errors += line + "\n";
    start = end + 1;
  }
  return errors;
}

class WrittenFilesOracleTest : public FrameworkTest
{
protected:
  void SetUp() override
  {
    // The real DICOM file adapter, not the fake one.
    SetDicomFileStoreForTesting(nullptr);
    if (!CanCreateDicomFileAdapter()) {
      GTEST_SKIP() << "no DICOM file adapter over the access library in this build";
    }
    OpenDevice();
  }
  int32_t ChannelId() const { return MakeChannelId(kSyntheticModule.DeviceId(), 4); }
  std::string FileName(const std::string& uid, int counter)
  {
    return device_.GetImageFolder() + "/" + uid + "_" + std::to_string(counter) + ".dcm";
  }
};

TEST_F(WrittenFilesOracleTest, CrFilesPassTheIodCheckAndCarryTheirValues)
{
  const struct
  {
    const char* hostCharSet;
    const char* dicomCharSet;
  } charSets[] = {{"western", "ISO_IR 100"}, {"chinese", "GB18030"}};
  std::vector<std::string> files;
  for (const auto& charSet : charSets) {
    SCOPED_TRACE(charSet.hostCharSet);
    std::string name = charSet.hostCharSet;
    ASSERT_EQ(device_.SetCapability(device_.GetDeviceId(), Capability::CharacterSetName,
                                    ValueType::String, name.data(), 1, 1),
              1);
    ASSERT_TRUE(device_.ResetCapabilities(kSyntheticModule.StudyId()));
    const std::string uid = StudyUid();
    channel_.settings = {2, 640, 480, 12, 0, true, VemraDental::DataModule::Modality::CR};
    ASSERT_EQ(device_.Acquire(ChannelId()), 1);
    channel_.settings.images = 1;
    channel_.settings.width = 2200;
    channel_.settings.height = 1800;
    ASSERT_EQ(device_.Acquire(ChannelId()), 1);
    // The counter of the study numbers the files; a new study starts it again.
    std::vector<std::string> study = {FileName(uid, 1), FileName(uid, 2), FileName(uid, 3)};
    for (const std::string& file : study) {
      ASSERT_TRUE(std::filesystem::exists(file)) << file;
      const velor::testing::ProgramResult iod =
          velor::testing::RunProgram({"dciodvfy", "-new", file});
      EXPECT_TRUE(iod.started);
      EXPECT_EQ(IodErrors(iod.output), "") << file;
    }
    std::vector<std::string> arguments = {charSet.dicomCharSet};
    arguments.insert(arguments.end(), study.begin(), study.end());
    const velor::testing::ProgramResult values = velor::testing::RunPython(
        std::string(VELOR_TEST_DIR) + "/oracle/check_cr_files.py", arguments);
    EXPECT_TRUE(values.Succeeded()) << values.output;
    files.insert(files.end(), study.begin(), study.end());
  }
  EXPECT_EQ(files.size(), 6u);
}

} // namespace
} // namespace velor::acquisition::testing
