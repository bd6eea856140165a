/*
 * Sets and reads the patient and study capabilities of an opened synthetic device and checks the
 * effect in three places: the call's result, the data rows behind the device and the captured
 * traces. A result of 0 means refused; a string array yields the number of its elements that were
 * not null, and the other values yield 1. SetUp opens the device before each test, so a test that
 * needs a closed one has to call Uninit itself.
 */
#include <cstring>

#include "acquisition/framework/tests/FrameworkFixture.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

namespace velor::acquisition::testing {
namespace {

using namespace VemraDental::DataModule;
using namespace velor::core;

class PatientStudyTest : public FrameworkTest
{
protected:
  void SetUp() override { OpenDevice(); }
  int32_t SetPatient(int32_t capability, int32_t type, void* value, int32_t size, int32_t count)
  {
    return device_.SetCapability(kSyntheticModule.PatientId(), capability, type, value, size,
                                 count);
  }
  int32_t SetStudy(int32_t capability, int32_t type, void* value, int32_t size, int32_t count)
  {
    return device_.SetCapability(kSyntheticModule.StudyId(), capability, type, value, size, count);
  }
  // Fetches the row on every call: a patient reset makes a new row, so a pointer kept across it
  // would no longer be the current one.
  PatientDataRow* Patient() { return device_.GetPatient().GetPatientRow(); }
};

TEST_F(PatientStudyTest, NameComponentsAtMostFiveNullsSkipped)
{
  char family[] = "Dupont";
  char given[] = "Jean";
  char prefix[] = "Dr";
  // The prefix sits at index 5, past the five components of a DICOM person name. The whole call is
  // refused, so not even the family name is stored.
  char* six[6] = {family, given, nullptr, nullptr, nullptr, prefix};
  EXPECT_EQ(SetPatient(Capability::PatientName, ValueType::StringArray, six, 4, 6), 0);
  EXPECT_TRUE(Patient()->PatientsName.IsNull());

  // Family, given name and prefix are set and two pointers are null, hence 3. A null still holds
  // its place, which keeps the prefix at index 3.
  char* five[5] = {family, given, nullptr, prefix, nullptr};
  EXPECT_EQ(SetPatient(Capability::PatientName, ValueType::StringArray, five, 4, 5), 3);

  // Read with four bytes per element: three letters and the zero.
  char a[4];
  char b[4];
  char d[4];
  // The nulls skip components on reading too: d at index 3 receives the prefix set at index 3
  // above, and the result again counts the three buffers.
  char* out[5] = {a, b, nullptr, d, nullptr};
  EXPECT_EQ(device_.GetCapability(kSyntheticModule.PatientId(), Capability::PatientName,
                                  ValueType::StringArray, out, 4, 5),
            3);
  EXPECT_STREQ(a, "Dup");
  EXPECT_STREQ(b, "Jea");
  EXPECT_STREQ(d, "Dr");
}

// The plug-ins' default trace level records INFORMATION: patient names and ids stay below it.
TEST_F(PatientStudyTest, PatientNamesAndIdsAreTracedOnlyAtDebugLevel)
{
  char family[] = "Dupont";
  char id[] = "P-0042";
  char* name[1] = {family};
  for (uint32_t level : {2u, 3u}) {
    // Cleared in each round, so a line that is found was written at this level.
    traces_.Clear();
    ASSERT_TRUE(device_.SetTraceLevel(level));
    ASSERT_EQ(SetPatient(Capability::PatientName, ValueType::StringArray, name, 8, 1), 1);
    ASSERT_EQ(SetPatient(Capability::PatientId, ValueType::String, id, 6, 1), 1);
    EXPECT_EQ(HasTrace("Dupont"), level == 3);
    EXPECT_EQ(HasTrace("P-0042"), level == 3);
  }
}

TEST_F(PatientStudyTest, IdBirthDateAndSex)
{
  char id[] = "P-0042";
  EXPECT_EQ(SetPatient(Capability::PatientId, ValueType::String, id, 6, 1), 1);
  char back[16] = {};
  EXPECT_EQ(device_.GetCapability(kSyntheticModule.PatientId(), Capability::PatientId,
                                  ValueType::String, back, 16, 1),
            1);
  EXPECT_STREQ(back, "P-0042");

  // Year and month without a day are refused; a date needs all three numbers.
  uint32_t two[2] = {1970, 5};
  EXPECT_EQ(SetPatient(Capability::PatientBirthDate, ValueType::UI4Array, two, 4, 2), 0);
  // The three numbers form one value, so the result is 1, not 3. Format(0) pads the month: 5
  // becomes 05.
  uint32_t date[3] = {1970, 5, 17};
  EXPECT_EQ(SetPatient(Capability::PatientBirthDate, ValueType::UI4Array, date, 4, 3), 1);
  EXPECT_EQ(Patient()->PatientsBirthDate.Format(0), "19700517");
  uint32_t sex = 2;
  EXPECT_EQ(SetPatient(Capability::PatientSex, ValueType::UI4, &sex, 4, 1), 1);
  EXPECT_EQ(Patient()->PatientsSex.GetValue(), Sex::Enum(2));
  EXPECT_FALSE(Patient()->PatientsSex.IsNull());
}

TEST_F(PatientStudyTest, HostTextsConvertFromTheirCharacterSet)
{
  // No character set is chosen first, so the one the device starts with has to read the byte E9 as
  // é, which is C3 A9 in UTF-8.
  char latin[] = "Jos\xe9";
  char* name[1] = {latin};
  EXPECT_EQ(SetPatient(Capability::PatientName, ValueType::StringArray, name, 8, 1), 1);
  EXPECT_EQ(Patient()
                ->PatientsName.GetAlphabeticComponent(PersonNameComponent::FamilyName)
                .GetText(Charset::Utf8),
            "Jos\xc3\xa9");
}

// A byte that does not decode in the host's set is left out on its own, the attribute named at
// WARNING (the value itself only at the debug level); the characters around it stay.
TEST_F(PatientStudyTest, OnlyTheBytesThatDoNotDecodeAreLeftOut)
{
  // The bytes in sent are in the set named by charSet, those in expected are UTF-8, and leftOut
  // says whether a trace must name the attribute. In the korean row B1 E8 makes one letter and the
  // last B1 has no second byte, so only that one goes. In the second japanese row decoding must
  // resume right after 80, or the pair 93 63 would be lost. The western row decodes fully and must
  // leave no trace.
  const struct
  {
    const char* charSet;
    std::string sent;
    std::string expected;
    bool leftOut;
  } cases[] = {
      // 山田太郎, then the lead byte of a letter the host's field cut off.
      {"japanese", "\x8E\x52\x93\x63\x91\xBE\x98\x59\x8E",
       "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E", true},
      // 0x80 is no character of code page 932.
      {"japanese", "\x8E\x52\x80\x93\x63", "\xE5\xB1\xB1\xE7\x94\xB0", true},
      {"korean", "\xB1\xE8\xB1", "\xEA\xB9\x80", true},
      {"chinese", "\xCD\xF5\xCD", "\xE7\x8E\x8B", true},
      {"unicode", "\xD0\x98\xD0\xB2\xD0", "\xD0\x98\xD0\xB2", true},
      {"western", "Jos\xE9", "Jos\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charSet);
    traces_.Clear();
    std::string charSet = c.charSet;
    // The size given is 1, yet the texts expected below depend on the full name of the set getting
    // through.
    ASSERT_EQ(device_.SetCapability(device_.GetDeviceId(), Capability::CharacterSetName,
                                    ValueType::String, charSet.data(), 1, 1),
              1);
    std::string text = c.sent;
    char* name[1] = {text.data()};
    EXPECT_EQ(SetPatient(Capability::PatientName, ValueType::StringArray, name, 64, 1), 1);
    EXPECT_EQ(Patient()
                  ->PatientsName.GetAlphabeticComponent(PersonNameComponent::FamilyName)
                  .GetText(Charset::Utf8),
              c.expected);
    // The same bytes as an id: a plain text must follow the same rule as a name component. The
    // size of 64 exceeds the text, which ends at its zero.
    EXPECT_EQ(SetPatient(Capability::PatientId, ValueType::String, text.data(), 64, 1), 1);
    EXPECT_EQ(Patient()->PatientID.GetText(Charset::Utf8), c.expected);
    EXPECT_EQ(HasTrace("Patient's Name: bytes that do not decode"), c.leftOut);
    EXPECT_EQ(HasTrace("Patient ID: bytes that do not decode"), c.leftOut);
  }
}

TEST_F(PatientStudyTest, StudyValuesAreWriteOnlyAndTheUidCanBeReplaced)
{
  char description[] = "Bitewings";
  EXPECT_EQ(SetStudy(Capability::StudyDescription, ValueType::String, description, 9, 1), 1);
  char buffer[32] = {};
  // A study value just set cannot be read back by the host, which is why the UID is checked in the
  // row itself.
  EXPECT_EQ(device_.GetCapability(kSyntheticModule.StudyId(), Capability::StudyDescription,
                                  ValueType::String, buffer, 32, 1),
            0);
  EXPECT_EQ(device_.GetCapability(kSyntheticModule.StudyId(), Capability::StudyInstanceUid,
                                  ValueType::String, buffer, 32, 1),
            0);
  // rfind from position 0 finds the text only at the very start, so this tests the prefix of the
  // UID the device made.
  EXPECT_EQ(StudyUid().rfind("2.25.4719306.4.", 0), 0u) << StudyUid();
  char uid[] = "1.2.3.4.5";
  EXPECT_EQ(SetStudy(Capability::StudyInstanceUid, ValueType::String, uid, 9, 1), 1);
  EXPECT_EQ(StudyUid(), "1.2.3.4.5");
  // The second element is null and not counted, hence 1.
  char* physician[2] = {uid, nullptr};
  EXPECT_EQ(SetStudy(Capability::ReferringPhysicianName, ValueType::StringArray, physician, 4, 2),
            1);
}

// A Study Instance UID names the study's files: one that is not a UID is refused at the call and
// the study keeps the UID it had.
TEST_F(PatientStudyTest, AStudyInstanceUidThatIsNotAUidIsRefused)
{
  const std::string kept = StudyUid();
  // 2 + 63 = 65 characters, one over the limit of 64.
  const std::string tooLong = "1." + std::string(63, '2');
  // Covers path characters, letters, excess length, an empty text, and components that are empty
  // or start with a zero. 1.02 is refused for its leading zero, while 1.0.3 below passes because
  // the zero stands alone.
  for (const std::string& refused :
       {std::string("../../../escaped"), std::string("1.2/3.4"), std::string("1.2.3.abc"), tooLong,
        std::string(""), std::string("1..2"), std::string("1.02"), std::string(".1.2"),
        std::string("1.2.")}) {
    std::string text = refused;
    EXPECT_EQ(SetStudy(Capability::StudyInstanceUid, ValueType::String, text.data(),
                       static_cast<int32_t>(text.size()), 1),
              0)
        << refused;
    // Checked after each refusal, so a value that slipped through is reported with the text that
    // caused it.
    EXPECT_EQ(StudyUid(), kept) << refused;
  }
  // At the limits: 64 characters, a single zero component.
  for (const std::string& taken : {"1." + std::string(62, '2'), std::string("1.0.3")}) {
    std::string text = taken;
    EXPECT_EQ(SetStudy(Capability::StudyInstanceUid, ValueType::String, text.data(),
                       static_cast<int32_t>(text.size()), 1),
              1)
        << taken;
    EXPECT_EQ(StudyUid(), taken);
  }
}

// A day that does not exist is refused and the birth date left empty, not written as given.
TEST_F(PatientStudyTest, AnImpossibleBirthDateIsRefusedAndLeftEmpty)
{
  // An empty written means that the field must be null.
  struct Case
  {
    uint32_t date[3];
    int32_t result;
    const char* written;
  };
  // The order matters: 1900-02-29 follows the accepted 2024-02-29, so the empty result shows that
  // a refusal also clears the date already there, unlike a refused study UID, which leaves the old
  // one. 1900 is no leap year, being divisible by 100 but not by 400; 2000 is one.
  const Case cases[] = {
      {{2024, 2, 30}, 0, ""}, {{2023, 2, 29}, 0, ""},         {{2024, 2, 29}, 1, "20240229"},
      {{1900, 2, 29}, 0, ""}, {{2000, 2, 29}, 1, "20000229"}, {{2024, 4, 31}, 0, ""},
      {{2024, 13, 1}, 0, ""}, {{2024, 0, 1}, 0, ""},          {{2024, 12, 31}, 1, "20241231"}};
  for (const Case& c : cases) {
    uint32_t date[3] = {c.date[0], c.date[1], c.date[2]};
    EXPECT_EQ(SetPatient(Capability::PatientBirthDate, ValueType::UI4Array, date, 4, 3), c.result)
        << c.date[0] << "-" << c.date[1] << "-" << c.date[2];
    const DateTimeDataType& birthDate = Patient()->PatientsBirthDate;
    // A null date is compared as an empty text, without calling Format on it.
    EXPECT_EQ(birthDate.IsNull() ? std::string() : birthDate.Format(0), c.written)
        << c.date[0] << "-" << c.date[1];
  }
}

TEST_F(PatientStudyTest, ResetsMakeNewRowsAndOnlyForPatientOrStudy)
{
  const std::string firstUid = StudyUid();
  EXPECT_TRUE(device_.ResetCapabilities(kSyntheticModule.StudyId()));
  EXPECT_NE(StudyUid(), firstUid);
  // The channel hangs below the new study again.
  EXPECT_NE(channel_.GetSeriesRow(), nullptr);

  // Gives the old row an id, so that finding it null after the reset proves the value was not
  // carried over.
  char id[] = "X";
  ASSERT_EQ(SetPatient(Capability::PatientId, ValueType::String, id, 1, 1), 1);
  EXPECT_TRUE(device_.ResetCapabilities(kSyntheticModule.PatientId()));
  EXPECT_TRUE(Patient()->PatientID.IsNull());
  EXPECT_FALSE(device_.ResetCapabilities(device_.GetDeviceId()));
  EXPECT_FALSE(device_.ResetCapabilities(channel_.GetChannelId()));
}

TEST_F(PatientStudyTest, ValuesSetBeforeOpenAreRefused)
{
  // Undoes the opening done by SetUp. The fixture's destructor calls Uninit once more, so a second
  // call has to be harmless.
  device_.Uninit();
  char id[] = "X";
  EXPECT_EQ(SetPatient(Capability::PatientId, ValueType::String, id, 1, 1), 0);
  EXPECT_EQ(SetStudy(Capability::StudyId, ValueType::String, id, 1, 1), 0);
}

} // namespace
} // namespace velor::acquisition::testing
