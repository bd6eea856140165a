// The SQLite store against the sqlite3 tool: the schema is made by the tool, what the adapter
// writes is read back by the tool, and what the tool inserts is read by the adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/adapterbase/framework/MergeRowChainIntoDataSet.h"
#include "foundations/dataadapters/sqlite/SQLiteDataAdapter.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/RunProgram.h"
#include "testing/SQLiteStoreSchema.h"
#include "testing/TempSystemRoot.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule {
namespace {

// The tests expect rows of this class to be ImageDataRow objects and to be stored under the UID
// 1.2.840.10008.5.1.4.1.1.1.1.
constexpr SOPClass::Enum kDxImage = static_cast<SOPClass::Enum>(46);
constexpr SOPClass::Enum kPresentationState = static_cast<SOPClass::Enum>(78);
// Used for a chain the adapter is expected to refuse, without the test having to damage the
// schema.
constexpr SOPClass::Enum kNotAnImage = static_cast<SOPClass::Enum>(79);

const char* const kSchema = velor::testing::kSQLiteStoreSchema;

// GoogleTest builds a new fixture for each test, and SetUp then creates the tables. Tests
// therefore start with empty tables, and the first key in a table is 1.
class SQLiteStore : public ::testing::Test
{
protected:
  void SetUp() override { Sql(kSchema); }

  // Runs SQL through the sqlite3 tool; its output, one row a line, columns split by "|".
  std::string Sql(const std::string& sql)
  {
    // Passing the SQL in a file spares quotes and line breaks from command-line quoting; the tool
    // runs it through its .read command.
    const std::string script = root_.Write("script.sql", sql);
    const velor::testing::ProgramResult result =
        velor::testing::RunProgram({"sqlite3", database_, ".read " + script});
    // An ASSERT cannot be used in a function that returns a value, so a failing script is recorded
    // here with the tool's output and the test goes on.
    EXPECT_TRUE(result.Succeeded()) << result.output;
    return result.output;
  }

  // Declared before database_, whose initialiser calls root_.File; members are initialised in
  // declaration order.
  velor::testing::TempSystemRoot root_;
  const std::string database_ = root_.File("store.db");
};

// A patient chain in a data set, ready to be written.
struct Chain
{
  // The New calls make separate rows, and the merge at the end links them into one chain. The SOP
  // class chooses the kind of instance row, so the same constructor serves images and presentation
  // states.
  Chain(SOPClass::Enum sopClass, const std::string& lastName)
  {
    patient = set.NewPatientRow();
    study = set.NewStudyRow();
    series = set.NewSeriesRow(sopClass);
    equipment = set.NewEquipmentRow(sopClass);
    instance = set.NewInstanceRow(sopClass);
    patient->PatientID.SetText("ID-7");
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText(lastName);
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Zoë");
    patient->PatientsSex.FromString("F");
    patient->PatientsBirthDate.ParseDateTime("19800214000000");
    study->StudyInstanceUID.SetValue("1.2.3.1");
    study->StudyID.SetText("S1");
    study->StudyDescription.SetText("Check-up");
    // Set on purpose: the image test expects the stored column to be empty even though the row has
    // a value.
    study->AccessionNumber.SetText("never stored");
    series->SeriesInstanceUID.SetValue("1.2.3.2");
    series->SeriesNumber.SetValue(4);
    series->Modality.FromString("IO");
    equipment->Manufacturer.SetText("Maker");
    equipment->StationName.SetText("Room 1");
    instance->SOPInstanceUID.SetValue("1.2.3.3");
    instance->SOPClass.SetValue(sopClass);
    instance->InstanceNumber.SetValue(9);
    instance->SourceFile.SetValue("image.dcm");
    // The cast gives null for a row that is not an image, such as a presentation state, and the
    // pixel fields are then skipped.
    if (auto* image = dynamic_cast<ImageDataRow*>(instance)) {
      image->ImageComments.SetText("left molar");
      image->NumberOfFrames.SetValue(1);
      image->ImagePixel.Rows.SetValue(1200);
      image->ImagePixel.Columns.SetValue(1600);
      image->ImagePixel.BitsStored.SetValue(12);
    }
    // The merge needs a collection to fill, but the tests reach the instance through the pointer
    // below, so this one is dropped.
    DataCollection<InstanceDataRow*> out;
    EXPECT_TRUE(
        MergeRowChainIntoDataSet(&set, out, patient, study, series, equipment, instance, 0));
  }

  // The row pointers below come from this set and are not freed here, so they must not be used
  // once the chain is gone.
  PatientDataSet set;
  PatientDataRow* patient;
  StudyDataRow* study;
  SeriesDataRow* series;
  EquipmentDataRow* equipment;
  InstanceDataRow* instance;
};

TEST_F(SQLiteStore, WritesAnImageChainTheToolReadsBack)
{
  Chain chain(kDxImage, "Müller");
  SQLiteDataAdapter adapter(database_);
  ASSERT_TRUE(adapter.WriteInstanceWithParents(chain.instance, database_, nullptr, nullptr));

  // The stored birth date also has a time part, so just its first eight characters are compared.
  // "SSN IS NULL" prints as 1 when true.
  EXPECT_EQ(Sql("SELECT PatientID, LastName, FirstName, Sex, substr(BirthDate, 1, 8), "
                "SSN IS NULL FROM Patient;"),
            "ID-7|Müller|Zoë|F|19800214|1\n");
  // The leading 1 is the key of the patient inserted first. The two bars in "S1||Check-up" enclose
  // the empty AccessionNumber.
  EXPECT_EQ(Sql("SELECT PatientFK, UID, StudyID, AccessionNumber, Description FROM Study;"),
            "1|1.2.3.1|S1||Check-up\n");
  EXPECT_EQ(Sql("SELECT StudyFK, UID, Number, Modality FROM Series;"), "1|1.2.3.2|4|IO\n");
  EXPECT_EQ(Sql("SELECT SeriesFK, ManufacturerName, StationName FROM Equipment;"),
            "1|Maker|Room 1\n");
  // The second 1 is the instance type, which is 2 for a presentation state and 1 otherwise.
  EXPECT_EQ(Sql("SELECT SeriesFK, Type, UID, SOPClassUID, Number, SourceFile FROM Instance;"),
            "1|1|1.2.3.3|1.2.840.10008.5.1.4.1.1.1.1|9|image.dcm\n");
  EXPECT_EQ(Sql("SELECT InstanceFK, Comments, Frames, Rows, Columns, BitsStored FROM Image;"),
            "1|left molar|1|1200|1600|12\n");
  // The timestamp changes from run to run, so its presence is checked and not its value.
  EXPECT_EQ(Sql("SELECT count(*) FROM Patient WHERE LastUpdate IS NOT NULL;"), "1\n");
}

TEST_F(SQLiteStore, APresentationStateStoresItsCustomData)
{
  Chain chain(kPresentationState, "Durand");
  auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(chain.instance);
  ASSERT_NE(state, nullptr);
  PointerDataType first;
  // The explicit length of 13 keeps the embedded zero byte: 6 for "window", 1 for the zero and 6
  // for "hidden". Both the printed line and the stored value are expected to stop at that zero,
  // leaving "window".
  first.AssignBytes(std::string("window\0hidden", 13));
  PointerDataType second;
  second.AssignBytes("zoom 2");
  state->Solvex_CustomDataSequence["a"] = first;
  state->Solvex_CustomDataSequence["b"] = second;

  SQLiteDataAdapter adapter(database_);
  ::testing::internal::CaptureStdout();
  const bool written =
      adapter.WriteInstanceWithParents(chain.instance, database_, nullptr, nullptr);
  // Capture ends before the assertion on the write, so a failure there does not leave standard
  // output redirected.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(written);
  // Each entry is also reported on standard output, whatever the trace level.
  EXPECT_EQ(printed, "[customdata] key: a, item: window\n[customdata] key: b, item: zoom 2\n");
  EXPECT_EQ(Sql("SELECT Type FROM Instance;"), "2\n");
  // SQL promises no row order without ORDER BY, and the expected text lists a before b.
  EXPECT_EQ(Sql("SELECT InstanceFK, DataKey, DataValue FROM PresentationState ORDER BY DataKey;"),
            "1|a|window\n1|b|zoom 2\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM Image;"), "0\n");
}

TEST_F(SQLiteStore, AFailedWriteLeavesNoRow)
{
  {
    // The inner block destroys this chain and its adapter before the tool changes the schema of
    // the same file.
    Chain plain(kNotAnImage, "Plain");
    SQLiteDataAdapter adapter(database_);
    EXPECT_FALSE(adapter.WriteInstanceWithParents(plain.instance, database_, nullptr, nullptr));
  }
  Sql("DROP TABLE Image;"); // the last insert of an image chain now fails
  Chain chain(kDxImage, "Dupont");
  SQLiteDataAdapter adapter(database_);
  EXPECT_FALSE(adapter.WriteInstanceWithParents(chain.instance, database_, nullptr, nullptr));
  // Counted after both failed writes, so a zero shows that neither left anything behind. Image is
  // not in the list because its table has just been dropped.
  for (const char* table : {"Patient", "Study", "Series", "Equipment", "Instance"})
    EXPECT_EQ(Sql(std::string("SELECT count(*) FROM ") + table + ";"), "0\n") << table;

  // This instance was never merged into its set, so it has no series, study or patient to store.
  // The call also reuses an adapter whose previous write failed.
  PatientDataSet detached;
  EXPECT_FALSE(adapter.WriteInstanceWithParents(detached.NewInstanceRow(kDxImage), database_,
                                                nullptr, nullptr));
}

TEST_F(SQLiteStore, FillModes)
{
  // Patients as another program would have stored them.
  Sql(R"(
INSERT INTO Patient VALUES (NULL, '', 'P1', 'Dupont', 'Jean', 'M', '19700101', NULL);
INSERT INTO Patient VALUES (NULL, '', 'P2', 'Durand', 'Anne', 'F', '19851224', NULL);
INSERT INTO Patient VALUES (NULL, '', 'P3', 'O''Brien', 'Sean', 'M', '19700315', NULL);
INSERT INTO Patient VALUES (NULL, '', 'P4', '100% Pure', 'Ann', 'F', '20000101', NULL);
INSERT INTO Patient VALUES (NULL, '', 'P5', 'AXB', 'Rob', 'M', '19990101', NULL);
INSERT INTO Patient VALUES (NULL, '', 'P6', 'A_B', 'Bob', 'M', '19990101', NULL);
INSERT INTO Study VALUES (NULL, '', 2, '1.9.1', '20240102030405', 'ST-77', '', 'Pano');
INSERT INTO Series VALUES (NULL, '', 1, '1.9.2', 'x7', 'PX', '20240102030405', 'Series');
INSERT INTO Equipment VALUES (NULL, '', 1, 'Maker', 'Model', 'Clinic', 'Dept', 'Room');
INSERT INTO Instance VALUES (NULL, '', 1, 1, '1.9.3', '1.2.840.10008.5.1.4.1.1.1.1', '', '3',
  'image.dcm', '1.2.840.10008.1.2.1');
)");
  struct Case
  {
    int32_t mode;
    DataFilter filter;
    bool found;
    // The PatientIDs expected in the set, in the order they are read.
    std::vector<std::string> patientIds;
  };
  auto lastName = [](const char* text) {
    DataFilter filter;
    filter.LastName = text;
    return filter;
  };
  // "Du" alone fits both Dupont and Durand. Adding the first name "An" rules out Jean and leaves
  // Anne, P2.
  DataFilter firstAndLast = lastName("Du");
  firstAndLast.FirstName = "An";
  // "1970" begins the birth dates of P1 and P3, and P1 is expected because it is stored first.
  DataFilter birth;
  birth.BirthDate = "1970";
  // "ST-7" is a prefix of the stored "ST-77". That study's patient key is 2, so the search leads
  // to P2.
  DataFilter studyId;
  studyId.StudyID = "ST-7";
  // Filters match as prefixes and keep SQL wildcards: "_u" takes any first letter followed by u,
  // so it finds Dupont, and "%Pure" finds "100% Pure". "O'B" checks that a quote in the filter
  // does not break the query. Mode 1 returns every patient, modes 3 to 6 return the first match,
  // and 0, 2 and 7 are expected to fail.
  const std::vector<Case> cases = {
      {1, {}, true, {"P1", "P2", "P3", "P4", "P5", "P6"}},
      {3, lastName("Du"), true, {"P1"}}, // two match: only the first is read
      {3, lastName("O'B"), true, {"P3"}},
      {3, lastName("100%"), true, {"P4"}},
      {3, lastName("%"), true, {"P1"}},  // a wildcard: every patient matches, the first is read
      {3, lastName("A_"), true, {"P5"}}, // "_" matches any one letter: "AXB" is stored first
      {3, lastName("_u"), true, {"P1"}},
      {3, lastName("%Pure"), true, {"P4"}},
      {3, lastName("A_B"), true, {"P5"}},
      {3, lastName("AX"), true, {"P5"}},
      {3, lastName("Zz"), false, {}},
      {4, firstAndLast, true, {"P2"}},
      {5, birth, true, {"P1"}},
      {6, studyId, true, {"P2"}},
      {0, {}, false, {}},
      {2, {}, false, {}},
      {7, {}, false, {}},
  };
  for (const Case& c : cases) {
    // A new adapter, set and collection per case, so rows or filters from one case cannot affect
    // the next.
    SQLiteDataAdapter adapter(database_);
    adapter.SetFillMode(c.mode);
    adapter.GetFilter() = c.filter;
    PatientDataSet set;
    DataCollection<InstanceDataRow*> instances;
    // Fill takes these by reference, so they have to be variables and not literals.
    int32_t zero = 0, alignment = 1, interleave = 0, sopClass = 0;
    const bool filled =
        adapter.Fill(&set, instances, nullptr, zero, alignment, interleave, sopClass);
    EXPECT_EQ(filled, c.found) << c.mode << " " << c.filter.LastName;
    DataCollection<DataRow*> patients;
    set.GetPatientRows(patients);
    std::vector<std::string> ids;
    for (DataRow* row = patients.GetFirst(); row != nullptr; row = patients.GetNext())
      ids.push_back(static_cast<PatientDataRow*>(row)->PatientID.GetText(Charset::Utf8));
    // After a failed fill just the return value is checked; the contents of the set are left open.
    if (c.found) {
      EXPECT_EQ(ids, c.patientIds) << c.mode << " " << c.filter.LastName;
    }
  }
}

TEST_F(SQLiteStore, APatientWithItsStudyReadsEveryLevel)
{
  Sql(R"(
INSERT INTO Patient VALUES (NULL, '', 'P2', 'Durand', 'Anne', 'F', '19851224', NULL);
INSERT INTO Study VALUES (NULL, '', 1, '1.9.1', '20240102030405', 'ST-77', 'ACC', 'Pano');
INSERT INTO Series VALUES (NULL, '', 1, '1.9.2', 'x7', 'PX', '20240102030405', 'Series');
INSERT INTO Equipment VALUES (NULL, '', 1, 'Maker', 'Model', 'Clinic', 'Dept', 'Room');
INSERT INTO Instance VALUES (NULL, '', 1, 1, '1.9.3', '1.2.840.10008.5.1.4.1.1.1.1', '', '3',
  'image.dcm', '1.2.840.10008.1.2.1');
)");
  SQLiteDataAdapter adapter(database_);
  PatientDataSet set;
  DataCollection<InstanceDataRow*> instances;
  int32_t zero = 0, alignment = 1, interleave = 0, sopClass = 0;
  // No fill mode is set, so this also covers the adapter's default mode with an empty filter.
  ASSERT_TRUE(adapter.Fill(&set, instances, nullptr, zero, alignment, interleave, sopClass));
  ASSERT_EQ(instances.Count(), 1u);
  InstanceDataRow* instance = instances.GetFirst();
  EXPECT_EQ(instance->SOPInstanceUID.ToString(), "1.9.3");
  // The table holds the class as UID text, so this checks the conversion back to the enum value.
  EXPECT_EQ(instance->SOPClass.GetValue(), kDxImage);
  EXPECT_EQ(instance->InstanceNumber.GetValue(), 3);
  EXPECT_EQ(instance->SourceFile.ToString(), "image.dcm");
  EXPECT_EQ(instance->FileMetaInformation.TransferSyntaxUID.ToString(), "1.2.840.10008.1.2.1");
  SeriesDataRow* series = nullptr;
  // The walk goes up from instance to series, study and patient. Each lookup is asserted because
  // the pointer it gives is dereferenced on the lines that follow.
  ASSERT_TRUE(set.GetSeriesOfInstance(instance, series));
  // The stored number is 'x7'. It is expected to read as a real 0, not as a null value.
  EXPECT_EQ(series->SeriesNumber.GetValue(), 0) << "unparsable text reads as 0";
  EXPECT_FALSE(series->SeriesNumber.IsNull());
  EXPECT_EQ(series->Modality.ToString(), "PX");
  StudyDataRow* study = nullptr;
  ASSERT_TRUE(set.GetStudyOfSeries(series, study));
  EXPECT_EQ(study->StudyID.GetText(Charset::Utf8), "ST-77");
  // The table holds 'ACC' for this study, yet the row is expected to come back without it.
  EXPECT_TRUE(study->AccessionNumber.GetText(Charset::Utf8).empty());
  PatientDataRow* patient = nullptr;
  ASSERT_TRUE(set.GetPatientOfStudy(study, patient));
  EXPECT_EQ(patient->PatientsName.GetAlphabeticComponent(PersonNameComponent::GivenName)
                .GetText(Charset::Utf8),
            "Anne");
  EXPECT_EQ(patient->PatientsBirthDate.Format(2).substr(0, 8), "19851224");
}

TEST_F(SQLiteStore, EmptyTableAndMissingFile)
{
  SQLiteDataAdapter adapter(database_);
  PatientDataSet set;
  DataCollection<InstanceDataRow*> instances;
  int32_t zero = 0, alignment = 1, interleave = 0, sopClass = 0;
  // The tables exist but hold no patient, and finding none counts as a failed fill.
  EXPECT_FALSE(adapter.Fill(&set, instances, nullptr, zero, alignment, interleave, sopClass));
  // SQLite can create a missing file but not missing folders, so this path cannot be opened.
  SQLiteDataAdapter missing(root_.File("no/such/folder/store.db"));
  EXPECT_FALSE(missing.Fill(&set, instances, nullptr, zero, alignment, interleave, sopClass));
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule
