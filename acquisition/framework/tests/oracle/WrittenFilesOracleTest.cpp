// The DICOM files of an acquisition as outside tools read them: dciodvfy checks the CR image IOD,
// pydicom the values the writer fills.
#include <filesystem>
#include <map>

#include "acquisition/framework/DicomFileStore.h"
#include "acquisition/framework/tests/FrameworkFixture.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "testing/DicomOracles.h"
#include "testing/RunProgram.h"

namespace velor::acquisition::testing {
namespace {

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
      EXPECT_EQ(velor::testing::IodErrors(file), "") << file;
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

// Whatever texts the rows hold, the file is valid: a delimiter inside one value or component is
// a blank, a value too long for its VR is cut, an impossible date is empty, and names in lists
// are written in a character set that holds them (the declared one when it can, else Unicode).
TEST_F(WrittenFilesOracleTest, HostileTextsMakeValidFilesThatKeepWhatTheyCan)
{
  using namespace VemraDental::DataModule;
  const std::string cyrillic = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2"; // Иванов
  const std::string kanji = "\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E";   // 山田^太郎
  const std::string suzuki = "\xE9\x88\xB4\xE6\x9C\xA8^\xE4\xB8\x80\xE9\x83\x8E";  // 鈴木^一郎
  const struct
  {
    const char* hostCharSet;
    const char* declared; // as pydicom gives it
  } charSets[] = {
      // Latin-1 holds neither Cyrillic nor kanji: the file becomes Unicode.
      {"western", "ISO_IR 192"},
      // JIS X 0208 holds both.
      {"japanese", "ISO 2022 IR 13\\ISO 2022 IR 87"},
      {"unicode", "ISO_IR 192"},
  };
  ASSERT_TRUE(device_.SetTraceLevel(3)); // debug
  for (const auto& charSet : charSets) {
    SCOPED_TRACE(charSet.hostCharSet);
    traces_.Clear();
    std::string name = charSet.hostCharSet;
    ASSERT_EQ(device_.SetCapability(device_.GetDeviceId(), Capability::CharacterSetName,
                                    ValueType::String, name.data(), 1, 1),
              1);
    ASSERT_TRUE(device_.ResetCapabilities(kSyntheticModule.PatientId()));
    std::string institution(80, 'i');
    ASSERT_EQ(device_.SetCapability(device_.GetDeviceId(), Capability::InstitutionName,
                                    ValueType::String, institution.data(), 1, 1),
              1);
    PatientDataRow* patient = device_.GetPatient().GetPatientRow();
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("Dupont^Jr");
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Zoe=Ann");
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::MiddleName).SetText("A\\B");
    patient->PatientID.SetText("ID\\7" + std::string(96, '7'));
    patient->PatientsBirthDate.SetValue(date_time(2024, 2, 30, 0, 0, 0));
    patient->OtherPatientNames[0]
        .AlphabeticComponent(PersonNameComponent::FamilyName)
        .SetText(cyrillic);
    patient->OtherPatientNames[1].Alphabetic().FromString(kanji, "^");
    StudyDataRow* study = device_.GetPatient().GetStudy().GetStudyRow();
    study->StudyDescription.SetText(std::string(100, 'd'));
    study->StudyID.SetText(std::string(30, 's'));
    study->AccessionNumber.SetText("AC\\1");
    study->ReferringPhysiciansName.AlphabeticComponent(PersonNameComponent::FamilyName)
        .SetText(std::string(100, 'r'));
    SeriesDataRow* series = channel_.GetSeriesRow();
    series->OperatorsName[0].AlphabeticComponent(PersonNameComponent::FamilyName).SetText(cyrillic);
    series->OperatorsName[1].Alphabetic().FromString(suzuki, "^");

    const std::string uid = StudyUid();
    channel_.settings = {1, 64, 48, 12, 0, true, Modality::CR};
    ASSERT_EQ(device_.Acquire(ChannelId()), 1);
    const std::string file = FileName(uid, 1);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(velor::testing::IodErrors(file), "") << file;

    const std::map<std::string, std::string> expected = {
        {"SpecificCharacterSet", charSet.declared},
        {"PatientName", "Dupont Jr^Zoe Ann^A B"},
        {"PatientID", "ID 7" + std::string(60, '7')},
        {"PatientBirthDate", ""},
        {"OtherPatientNames", cyrillic + "\\" + kanji},
        {"StudyDescription", std::string(64, 'd')},
        {"StudyID", std::string(16, 's')},
        {"AccessionNumber", "AC 1"},
        {"ReferringPhysicianName", std::string(64, 'r')},
        {"OperatorsName", cyrillic + "\\" + suzuki},
        {"InstitutionName", std::string(64, 'i')},
    };
    EXPECT_EQ(velor::testing::PydicomTexts(file, expected), expected);
    // What was given, whole, for whoever reads the trace at the debug level.
    EXPECT_TRUE(HasTrace("'ID\\7" + std::string(96, '7') + "'"));
    EXPECT_TRUE(HasTrace("'" + std::string(100, 'd') + "'"));
    EXPECT_TRUE(HasTrace("Patient's Birth Date (0010,0030) as given: 2024-02-30"));
  }
}

// A list of texts (Patient's Telephone Numbers, SH, several values) is fitted value by value as a
// single text is, and a value the declared set cannot hold makes the file Unicode.
TEST_F(WrittenFilesOracleTest, TextListsAreFittedAndDeclaredAsSingleTextsAre)
{
  std::string name = "western";
  ASSERT_EQ(device_.SetCapability(device_.GetDeviceId(), Capability::CharacterSetName,
                                  ValueType::String, name.data(), 1, 1),
            1);
  ASSERT_TRUE(device_.ResetCapabilities(kSyntheticModule.PatientId()));
  const std::string home = "\xD0\x94\xD0\xBE\xD0\xBC 1"; // Дом 1: no Latin-1 letters
  auto& numbers = device_.GetPatient().GetPatientRow()->PatientsTelephoneNumbers;
  numbers[0].SetText("+33\\" + std::string(20, '5'));
  numbers[1].SetText(home);

  const std::string uid = StudyUid();
  channel_.settings = {1, 64, 48, 12, 0, true, VemraDental::DataModule::Modality::CR};
  ASSERT_EQ(device_.Acquire(ChannelId()), 1);
  const std::string file = FileName(uid, 1);
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(velor::testing::IodErrors(file), "") << file;
  const std::map<std::string, std::string> expected = {
      {"SpecificCharacterSet", "ISO_IR 192"},
      {"PatientTelephoneNumbers", "+33 " + std::string(12, '5') + "\\" + home},
  };
  EXPECT_EQ(velor::testing::PydicomTexts(file, expected), expected);
}

} // namespace
} // namespace velor::acquisition::testing
