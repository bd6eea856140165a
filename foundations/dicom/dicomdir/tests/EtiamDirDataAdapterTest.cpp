// The DICOMDIR adapter of type 3 through the factory: pydicom's DICOMDIR read into rows, the
// directory of a written folder, texts decoded with each record's own character set, and leaves
// whose file IDs point outside the DICOMDIR's folder refused.
#include "foundations/dicom/dicomdir/EtiamDirDataAdapter.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"

#include <gtest/gtest.h>

#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;
using namespace velor::core;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::EtiamDirDataAdapter;
namespace fs = std::filesystem;

const std::string kTestFiles = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
const std::string kDirectories = kTestFiles + "dicomdirtests/";
const std::string kCharsetFiles = "/usr/lib/python3/dist-packages/pydicom/data/charset_files/";

std::unique_ptr<EtiamDirDataAdapter> MakeAdapter(const std::string& path)
{
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(DataAdapterType::EtiamDir, path));
  if (adapter == nullptr || adapter->GetType() != DataAdapterType::EtiamDir)
    return nullptr;
  return std::unique_ptr<EtiamDirDataAdapter>(
      dynamic_cast<EtiamDirDataAdapter*>(adapter.release()));
}

struct Filled
{
  bool filled = false;
  std::unique_ptr<PatientDataSet> dataSet = std::make_unique<PatientDataSet>();
  DataCollection<InstanceDataRow*> instances;
};

void Fill(EtiamDirDataAdapter& adapter, Filled& result)
{
  DataFillOptions options = 0;
  int32_t unused = 0;
  result.filled = adapter.Fill(result.dataSet.get(), result.instances, &options, unused, unused,
                               unused, unused);
}

size_t PatientCount(PatientDataSet& dataSet)
{
  DataCollection<DataRow*> patients;
  dataSet.GetPatientRows(patients);
  return patients.Count();
}

// The series, study and patient rows above an instance; null where a link is missing.
struct Parents
{
  Parents(PatientDataSet& dataSet, InstanceDataRow* instance)
  {
    if (!dataSet.GetSeriesOfInstance(instance, series) ||
        !dataSet.GetStudyOfSeries(series, study) || !dataSet.GetPatientOfStudy(study, patient))
      patient = nullptr;
  }
  SeriesDataRow* series = nullptr;
  StudyDataRow* study = nullptr;
  PatientDataRow* patient = nullptr;
};

TEST(EtiamDirDataAdapterTest, ReadsPydicomsDirectory)
{
  auto adapter = MakeAdapter(kDirectories + "DICOMDIR");
  ASSERT_NE(adapter, nullptr);
  EXPECT_TRUE(adapter->IsDicomDir());
  Filled result;
  Fill(*adapter, result);
  ASSERT_TRUE(result.filled);
  EXPECT_EQ(result.instances.Count(), 31u);
  EXPECT_EQ(PatientCount(*result.dataSet), 2u);

  // The first leaf: 77654033\CR1\6154, with its parents.
  InstanceDataRow* first = result.instances.GetFirst();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->SourceFile.GetValue(), kDirectories + "77654033/CR1/6154");
  EXPECT_TRUE(fs::exists(first->SourceFile.GetValue()));
  EXPECT_EQ(first->AuxiliaryText.GetValue(), "77654033\\CR1\\6154");
  EXPECT_EQ(first->FileMetaInformation.TransferSyntaxUID.GetValue(),
            TransferSyntax::ExplicitVRLittleEndian);
  EXPECT_EQ(first->SOPClass.GetValue(), SOPClass::ComputedRadiographyImageStorage);
  EXPECT_EQ(first->FileMetaInformation.MediaStorageSOPClassUID.GetValue(),
            SOPClass::ComputedRadiographyImageStorage);
  EXPECT_EQ(first->SOPInstanceUID.GetValue(),
            first->FileMetaInformation.MediaStorageSOPInstanceUID.GetValue());
  EXPECT_EQ(first->InstanceNumber.GetValue(), 1);
  EXPECT_TRUE(first->InstanceNumber.IsPresent());
  const Parents parents(*result.dataSet, first);
  ASSERT_NE(parents.patient, nullptr);
  SeriesDataRow* series = parents.series;
  StudyDataRow* study = parents.study;
  PatientDataRow* patient = parents.patient;
  EXPECT_EQ(series->Modality.ToString(), "CR");
  EXPECT_EQ(series->SeriesNumber.GetValue(), 1);
  EXPECT_EQ(study->StudyDate.Format(DateTimeDataType::DateAndTime), "20010101000000");
  EXPECT_EQ(study->StudyDescription.GetText(Charset::Utf8), "XR C Spine Comp Min 4 Views");
  EXPECT_EQ(patient->PatientID.GetText(Charset::Utf8), "77654033");
  EXPECT_EQ(patient->PatientsName.ToText("^", "=", Charset::Utf8), "Doe^Archibald");
}

TEST(EtiamDirDataAdapterTest, DirectoriesWithoutRecordsAndOtherFiles)
{
  // A DICOMDIR without patient records reads and adds nothing.
  auto empty = MakeAdapter(kDirectories + "DICOMDIR-empty.dcm");
  ASSERT_NE(empty, nullptr);
  Filled none;
  Fill(*empty, none);
  EXPECT_TRUE(none.filled);
  EXPECT_EQ(none.instances.Count(), 0u);
  EXPECT_EQ(PatientCount(*none.dataSet), 0u);

  // A file that is not a DICOMDIR, or no file: false, and nothing in the collection.
  for (const std::string& path :
       {kTestFiles + "CT_small.dcm", std::string("/nonexistent/DICOMDIR")}) {
    SCOPED_TRACE(path);
    auto adapter = MakeAdapter(path);
    ASSERT_NE(adapter, nullptr); // made for any path; reading fails
    EXPECT_FALSE(adapter->IsDicomDir());
    Filled result;
    Fill(*adapter, result);
    EXPECT_FALSE(result.filled);
    EXPECT_EQ(result.instances.Count(), 0u);
    EXPECT_FALSE(adapter->ReadDirectory(result.dataSet.get())); // nothing open
  }
}

// A DICOMDIR written over two files of two patients, each file in its own character set: the
// patient records carry their set, and each name is decoded with its own.
TEST(EtiamDirDataAdapterTest, WrittenDirectoryReadsBackWithEachRecordsCharacterSet)
{
  velor::testing::TempSystemRoot root;
  fs::create_directories(root.Path() / "IMAGES");
  fs::copy_file(kCharsetFiles + "chrFren.dcm", root.Path() / "IMAGES" / "FREN");
  fs::copy_file(kCharsetFiles + "chrRuss.dcm", root.Path() / "IMAGES" / "RUSS");
  auto adapter = MakeAdapter(root.File("DICOMDIR"));
  ASSERT_NE(adapter, nullptr);
  ASSERT_TRUE(adapter->WriteDirectory(4));
  EXPECT_EQ(adapter->GetOpenMode(), 1);
  EXPECT_TRUE(adapter->IsDicomDir());

  Filled result;
  Fill(*adapter, result);
  ASSERT_TRUE(result.filled);
  EXPECT_EQ(result.instances.Count(), 2u);
  EXPECT_EQ(PatientCount(*result.dataSet), 2u);
  std::set<std::string> names;
  std::set<std::string> files;
  for (InstanceDataRow* instance = result.instances.GetFirst(); instance != nullptr;
       instance = result.instances.GetNext()) {
    const Parents parents(*result.dataSet, instance);
    ASSERT_NE(parents.patient, nullptr);
    names.insert(parents.patient->PatientsName.ToText("^", "=", Charset::Utf8));
    files.insert(
        fs::path(instance->SourceFile.GetValue()).lexically_relative(root.Path()).string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"Buc^J\u00e9r\u00f4me",
                                          "\u041b\u044e\u043ace\u043c\u0431yp\u0433"}));
  EXPECT_EQ(files, (std::set<std::string>{"IMAGES/FREN", "IMAGES/RUSS"}));
}

// Copies of pydicom's DICOMDIR whose first leaf names another file ID of the same length, so
// that the record offsets still hold.
TEST(EtiamDirDataAdapterTest, FileIdsLeadingOutOfTheFolderAreRefused)
{
  const std::string original = velor::testing::ReadFileBytes(kDirectories + "DICOMDIR");
  const std::string firstId = "77654033\\CR1\\6154 ";
  const size_t at = original.find(firstId);
  ASSERT_NE(at, std::string::npos);

  const struct
  {
    const char* id;
    bool accepted;
  } cases[] = {
      {"77654033\\CR2\\6247", true},    {"..\\..\\etc\\passwd", false},
      {"\\etc\\passwd", false},         {"/etc/passwd", false},
      {"C:\\etc\\passwd", false},       {"77654033\\\\CR1\\615", false},
      {"77654033\\CR1\\6154\\", false}, {"77654033\\.\\CR1\\61", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string id = c.id;
    ASSERT_LE(id.size(), firstId.size());
    id.append(firstId.size() - id.size(), ' ');
    std::string crafted = original;
    crafted.replace(at, id.size(), id);
    velor::testing::TempSystemRoot root;
    const std::string path = root.Write("DICOMDIR", crafted);
    auto adapter = MakeAdapter(path);
    ASSERT_NE(adapter, nullptr);
    Filled result;
    Fill(*adapter, result);
    EXPECT_EQ(result.filled, c.accepted);
    EXPECT_EQ(result.instances.Count(), c.accepted ? 31u : 0u);
    // The rows read before the refused leaf stay in the data set; no row names a path outside.
    DataCollection<DataRow*> rows;
    result.dataSet->GetInstanceRows(rows);
    for (DataRow* row : rows.Items()) {
      const std::string source = static_cast<InstanceDataRow*>(row)->SourceFile.GetValue();
      EXPECT_EQ(source.rfind(root.Path().string() + "/", 0), 0u) << source;
    }
  }
}

} // namespace
