// The DICOMDIR adapter against outside readers and writers: pydicom's DICOMDIR variants read into
// the rows pydicom's FileSet finds, and the DICOMDIRs WriteDirectory makes for each profile code
// pass dciodvfy and hold the records dcmgpdir (dcmmkdir for the dental profile) makes of the same
// files.
#include "foundations/dicom/dicomdir/EtiamDirDataAdapter.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"

#include <gtest/gtest.h>

#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;
using namespace velor::core;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::EtiamDirDataAdapter;
namespace fs = std::filesystem;

// The closing slash matters, because the case names are appended directly.
const std::string kDirectories =
    "/usr/lib/python3/dist-packages/pydicom/data/test_files/dicomdirtests/";

// Runs one command of the Python oracle script. A failed run marks the test as failed but still
// returns, because ASSERT cannot be used in a function that returns a value.
velor::testing::ProgramResult Oracle(const std::vector<std::string>& arguments)
{
  // Standard error is kept apart, so that a Python warning cannot end up in the text the tests
  // compare.
  auto run = velor::testing::RunPython(DICOMDIR_ORACLE_SCRIPT, arguments,
                                       velor::testing::ProgramOptions().SeparateErrors());
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  return run;
}

// Goes through the factory, then narrows to the concrete class the tests work with. A null from
// the factory passes through the cast as null, so callers check the result before using it.
std::unique_ptr<EtiamDirDataAdapter> MakeAdapter(const std::string& path)
{
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(DataAdapterType::EtiamDir, path));
  return std::unique_ptr<EtiamDirDataAdapter>(
      dynamic_cast<EtiamDirDataAdapter*>(adapter.release()));
}

// A null value becomes empty text, so a missing attribute still fills its place in the line.
template <typename V>
std::string Plain(const V& value)
{
  return value.IsNull() ? std::string() : value.ToString();
}

// The text is taken as UTF-8, so that names outside ASCII can be compared byte for byte with the
// oracle's output.
std::string Wide(const WStringDataType& value)
{
  return value.IsNull() ? std::string() : value.GetText(Charset::Utf8);
}

// One instance with its parents, as the oracle's rows command prints it.
std::string Line(PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                 InstanceDataRow* instance, const fs::path& folder)
{
  const DicomFileMetaInformationDataType& meta = instance->FileMetaInformation;
  // The order and number of these values are a contract with the oracle script: adding or moving
  // one here needs the same change there. StudyDate supplies two neighbouring fields, its date and
  // its time. The source file is made relative to the DICOMDIR's folder, so "<folder>/A/B" is
  // printed as "A/B".
  const std::vector<std::string> values{
      Wide(patient->PatientID),
      patient->PatientsName.IsNull() ? "" : patient->PatientsName.ToText("^", "=", Charset::Utf8),
      patient->PatientsBirthDate.IsNull()
          ? ""
          : patient->PatientsBirthDate.Format(DateTimeDataType::Date),
      Plain(patient->PatientsSex),
      study->StudyInstanceUID.IsNull() ? "" : study->StudyInstanceUID.GetValue(),
      study->StudyDate.IsNull() ? "" : study->StudyDate.Format(DateTimeDataType::Date),
      study->StudyDate.IsNull() ? "" : study->StudyDate.Format(DateTimeDataType::Time),
      Wide(study->StudyID),
      Wide(study->AccessionNumber),
      Wide(study->StudyDescription),
      Plain(series->Modality),
      series->SeriesInstanceUID.IsNull() ? "" : series->SeriesInstanceUID.GetValue(),
      series->SeriesNumber.IsNull() ? "" : std::to_string(series->SeriesNumber.GetValue()),
      Wide(series->SeriesDescription),
      Plain(meta.MediaStorageSOPClassUID),
      meta.MediaStorageSOPInstanceUID.IsNull() ? "" : meta.MediaStorageSOPInstanceUID.GetValue(),
      Plain(meta.TransferSyntaxUID),
      std::to_string(instance->InstanceNumber.GetValue()),
      instance->SourceFile.IsNull()
          ? ""
          : fs::path(instance->SourceFile.GetValue()).lexically_relative(folder).string(),
  };
  std::string line;
  // The bar goes before every value but the first, and empty values keep theirs: "1", "" and "3"
  // give "1||3".
  for (size_t i = 0; i < values.size(); ++i)
    line += (i == 0 ? "" : "|") + values[i];
  return line;
}

// Every instance the adapter reads, one sorted line each; nothing when the read fails.
std::string AdapterRows(const std::string& path, bool& filled)
{
  auto adapter = MakeAdapter(path);
  // Cleared before the early return below, so a missing adapter is also reported as a failed read.
  filled = false;
  if (adapter == nullptr)
    return "no adapter";
  PatientDataSet dataSet;
  DataCollection<InstanceDataRow*> instances;
  DataFillOptions options = 0;
  int32_t unused = 0;
  filled = adapter->Fill(&dataSet, instances, &options, unused, unused, unused, unused);
  std::vector<std::string> lines;
  for (InstanceDataRow* instance = instances.GetFirst(); instance != nullptr;
       instance = instances.GetNext()) {
    SeriesDataRow* series = nullptr;
    StudyDataRow* study = nullptr;
    PatientDataRow* patient = nullptr;
    // Each lookup needs the row found by the one before, and the chain stops at the first failure.
    // The placeholder line then makes the comparison fail, where skipping the instance would only
    // shorten the list.
    if (!dataSet.GetSeriesOfInstance(instance, series) ||
        !dataSet.GetStudyOfSeries(series, study) || !dataSet.GetPatientOfStudy(study, patient)) {
      lines.push_back("unrelated instance");
      continue;
    }
    lines.push_back(Line(patient, study, series, instance, fs::path(path).parent_path()));
  }
  // Sorting takes the order of the records out of the comparison, which the reordered variant
  // needs. The oracle has to print its lines in the same order.
  std::sort(lines.begin(), lines.end());
  std::string text;
  // The last line gets its newline too, so the number of newlines equals the number of instances.
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

TEST(DirectoryOracleTest, PydicomVariantsReadIntoFileSetRows)
{
  // A directory without patients and an empty one are valid input: Fill must succeed and give no
  // instances.
  const struct
  {
    const char* name;
    size_t instances;
  } cases[] = {
      {"DICOMDIR", 31},           {"DICOMDIR-implicit", 31}, {"DICOMDIR-bigEnd", 31},
      {"DICOMDIR-reordered", 31}, {"DICOMDIR-nooffset", 31}, {"DICOMDIR-nopatient", 0},
      {"DICOMDIR-empty.dcm", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = kDirectories + c.name;
    bool filled = false;
    const std::string ours = AdapterRows(path, filled);
    EXPECT_TRUE(filled);
    const std::string theirs = Oracle({"rows", path}).output;
    EXPECT_EQ(ours, theirs);
    // Equal texts alone would also pass if both sides found nothing, so the expected count is
    // checked as well.
    EXPECT_EQ(static_cast<size_t>(std::count(ours.begin(), ours.end(), '\n')), c.instances);
  }
}

// The reference DICOMDIR over the same files, written into its own folder.
void ReferenceDirectory(int32_t profile, const fs::path& media, const fs::path& output)
{
  std::vector<std::string> command;
  std::vector<std::string> files;
  // Profile 3 needs a different tool and a shorter file list; the other profiles share one
  // command.
  if (profile == 3) {
    // The dental profile takes the intra-oral images only; WriteDirectory leaves the others out.
    command = {"dcmmkdir", "-Pde"};
    files = {"IMAGES/IO000001", "IMAGES/IO000002"};
  } else {
    command = {"dcmgpdir"};
    files = {"IMAGES/CT000001", "IMAGES/IO000001", "IMAGES/IO000002", "IMAGES/MR000001"};
  }
  // The output folder must exist before the tool writes into it.
  fs::create_directories(output.parent_path());
  // The file names are looked up under the +id folder, so the reference records carry File IDs
  // relative to the media folder, as ours do. They come last, as plain arguments after the
  // options.
  command.insert(command.end(),
                 {"+I", "+id", media.string(), "+D", output.string(), "--no-backup"});
  command.insert(command.end(), files.begin(), files.end());
  const auto run = velor::testing::RunProgram(command);
  // A failure here leaves only this helper; the calling test carries on to its comparisons.
  ASSERT_TRUE(run.Succeeded()) << run.output;
}

TEST(DirectoryOracleTest, WrittenDirectoriesPassDciodvfyAndMatchTheToolkit)
{
  for (int32_t profile : {1, 2, 3, 4}) {
    SCOPED_TRACE(profile);
    // A fresh root for each profile keeps one round's DICOMDIR out of the next.
    velor::testing::TempSystemRoot root;
    const fs::path media = root.Path() / "media";
    fs::create_directories(media);
    // The fixture images must be in place before WriteDirectory runs, as it builds its records
    // from them.
    Oracle({"fixtures", media.string()});
    auto adapter = MakeAdapter((media / "DICOMDIR").string());
    ASSERT_NE(adapter, nullptr);
    ASSERT_TRUE(adapter->WriteDirectory(profile));

    const auto verified = velor::testing::RunProgram({"dciodvfy", "-new", (media / "DICOMDIR").string()});
    // The verdict is read from the text, not from the exit code. Finding "BasicDirectory" shows
    // that the validator ran and recognized the object; without it, empty output would pass the
    // search for "Error" below.
    EXPECT_NE(verified.output.find("BasicDirectory"), std::string::npos) << verified.output;
    EXPECT_EQ(verified.output.find("Error"), std::string::npos) << verified.output;

    const fs::path reference = root.Path() / "reference" / "DICOMDIR";
    ReferenceDirectory(profile, media, reference);
    // Both directories go through the same records command, so the comparison is between printed
    // records and not between the bytes of the two files.
    const std::string ours = Oracle({"records", (media / "DICOMDIR").string()}).output;
    EXPECT_EQ(ours, Oracle({"records", reference.string()}).output);
    // Guards against two equally empty listings. The CT image must then appear for profiles 1, 2
    // and 4 and be absent for 3.
    EXPECT_NE(ours.find("IO000002"), std::string::npos);
    EXPECT_EQ(ours.find("CT000001") != std::string::npos, profile != 3);
  }
}

} // namespace
