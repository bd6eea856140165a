// The adapter factory of the built modules: a copy of the data source and a plug-in, each loaded
// as its host loads it (RTLD_LOCAL, the access library beside it), make every code of the table
// as the adapter of its class with the code stored, nothing for the other codes, and fill each
// adapter from a small input that an outside tool wrote: pydicom and DCMTK's dcmmkdir, XML that
// xmllint accepts, a patient table that dbfread reads back, Pillow's JPEG and TIFF, python's
// zipfile and the sqlite3 command.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapter.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/RunProgram.h"
#include "testing/SQLiteStoreSchema.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using velor::testing::RunProgram;

// The deleter lets a unique_ptr own a dlopen handle. A unique_ptr does not call its deleter on
// null, so a failed dlopen never reaches dlclose.
struct ModuleCloser
{
  void operator()(void* module) const { dlclose(module); }
};
using Module = std::unique_ptr<void, ModuleCloser>;

using FillThroughFactory = int32_t (*)(int32_t code, const char* source, int32_t fill,
                                       int32_t* storedType, char* className, int32_t classNameSize,
                                       char* patients, int32_t patientsSize);

// What one call of the probe gave back. The tests read result as -1 when no adapter was made, 0
// when one was made without a fill, and the number of rows after a fill. Both numbers start at -1,
// so a storedType the probe leaves alone matches no code of the table.
struct Answer
{
  int32_t result = -1;
  int32_t storedType = -1;
  std::string className;
  std::string patients;
};

// One module copied into a folder of its own beside the access library, as installed.
class LoadedModule
{
public:
  // Nothing is asserted here, because a constructor cannot hold a fatal gtest assertion. A failed
  // load leaves probe_ null, and the caller has to check Loaded() before Ask().
  LoadedModule(const fs::path& folder, const std::string& built)
  {
    fs::create_directories(folder);
    const fs::path copy = folder / fs::path(built).filename();
    fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
    // The access library gets this fixed name whatever the built file is called, and is in place
    // before dlopen, so it is there whether the module looks for it while loading or later.
    fs::copy_file(VELOR_FACTORY_DCMACC, folder / "dcmacc32.so",
                  fs::copy_options::overwrite_existing);
    // RTLD_NOW resolves the functions at once, so an unresolved one fails the load here and not in
    // the middle of a fill. RTLD_LOCAL keeps the module's symbols from serving libraries that are
    // loaded after it.
    module_.reset(dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (module_)
      probe_ = reinterpret_cast<FillThroughFactory>(dlsym(module_.get(), "TestFillThroughFactory"));
  }

  bool Loaded() const { return probe_ != nullptr; }

  // Calls through probe_ without a check, so Loaded() must be true. With fill false the source is
  // only handed over with the code, and the answer tells which adapter was made.
  Answer Ask(int32_t code, const std::string& source, bool fill) const
  {
    Answer answer;
    // Zeroed, so a text the probe does not write reads as an empty string. Each buffer's size goes
    // along with it; there is room for 255 characters and the terminator.
    char className[256] = {};
    char patients[256] = {};
    answer.result = probe_(code, source.c_str(), fill ? 1 : 0, &answer.storedType, className,
                           sizeof className, patients, sizeof patients);
    answer.className = className;
    answer.patients = patients;
    return answer;
  }

private:
  Module module_;
  FillThroughFactory probe_ = nullptr;
};

// The class each code makes, by its unqualified name.
struct TableEntry
{
  int32_t code;
  const char* adapterClass;
};

// The codes missing between 0 and 17 (1, 4 to 7 and 15) make no adapter, and CheckModule asks for
// them too. A new code therefore needs an entry here, an input in Inputs() and removal from that
// list.
const std::vector<TableEntry>& Table()
{
  static const std::vector<TableEntry> table = {
      {0, "EtiamFileDataAdapter"},
      {2, "SolvexFileDataAdapter"},
      {3, "EtiamDirDataAdapter"},
      {8, "ImplantXmlDataAdapter"},
      {9, "TransferSimpleXmlDataAdapter"},
      {10, "DicomServerXmlDataAdapter"},
      {11, "FileRepositoryXmlDataAdapter"},
      {12, "SolvexCodebaseDataAdapter"},
      {13, "JpegDataAdapter"},
      {14, "TiffDataAdapter"},
      {16, "ZipDataAdapter"},
      {17, "SQLiteDataAdapter"},
  };
  return table;
}

bool EndsWithClass(const std::string& qualified, const std::string& name)
{
  // The "::" is part of the match, so a longer class name with the same ending fails. For
  // "A::ZipDataAdapter" (17 characters) and a name of 14, the last 16 are compared from position 1
  // and match; "MyZipDataAdapter" has 16 but does not start with "::". The size test comes first
  // because the subtraction would wrap around on a shorter text.
  return qualified.size() >= name.size() + 2 &&
         qualified.compare(qualified.size() - name.size() - 2, name.size() + 2, "::" + name) == 0;
}

// Saves the same data set under every path it is given. The 256 pixel bytes are exactly 16 x 16
// samples of 8 bits, and write_like_original=False makes pydicom write the preamble and a complete
// file meta group.
const char* const kDicomScript = R"(
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.1'
meta.MediaStorageSOPInstanceUID = '1.2.826.0.1.3680043.2.49.3'
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.PatientID = 'P-49'
ds.PatientName = 'Probe^Ada'
ds.PatientBirthDate = '19800101'
ds.PatientSex = 'F'
ds.StudyID = '1'
ds.AccessionNumber = ''
ds.ReferringPhysicianName = ''
ds.StudyInstanceUID = '1.2.826.0.1.3680043.2.49.1'
ds.SeriesInstanceUID = '1.2.826.0.1.3680043.2.49.2'
ds.StudyDate = '20240102'
ds.StudyTime = '101010'
ds.Modality = 'CR'
ds.SeriesNumber = 1
ds.InstanceNumber = 1
ds.Rows = 16
ds.Columns = 16
ds.BitsAllocated = 8
ds.BitsStored = 8
ds.HighBit = 7
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME2'
ds.PixelRepresentation = 0
ds.PixelData = bytes(range(256))
ds.is_little_endian = True
ds.is_implicit_VR = False
for path in sys.argv[1:]:
    ds.save_as(path, write_like_original=False)
)";

// The first argument becomes the JPEG and the second the TIFF. Neither carries patient data, which
// is why Inputs() expects "Anonymous" for both the id and the family name.
const char* const kImageScript = R"(
import sys
from PIL import Image
im = Image.frombytes('L', (16, 16), bytes(range(256)))
im.save(sys.argv[1], 'JPEG', quality=90)
im.save(sys.argv[2], 'TIFF')
)";

// The raw string leaves \n for python to turn into line ends. Every entry is a whole XML document
// with its own solvex root. The patient has an id but no name, hence the expected "P-16^" with
// nothing after the caret.
const char* const kZipScript = R"(
import sys, zipfile
head = '<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>\n<solvex type="unknown" version="0.0">\n'
entries = {
    'patient.xml': '<patient><string key="id" value="P-16" /></patient>',
    'study.xml': '<study><string key="uid" value="1.2.16" /></study>',
    'series.xml': '<series><string key="uid" value="1.2.16.1" /></series>',
    'equipment.xml': '<equipment />',
    'instance.xml': '<instance><string key="class" value="1.2.840.10008.5.1.4.1.1.11.1" />'
                    '<string key="uid" value="1.2.16.1.1" /></instance>',
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for name in sorted(entries):
        z.writestr(name, head + entries[name] + '\n</solvex>\n')
)";

// The store's tables, then one patient with a study, a series, equipment and an instance.
const char* const kSqlRows = R"(
INSERT INTO Patient VALUES (NULL, '', 'P-17', 'Durand', 'Anne', 'F', '19851224', NULL);
INSERT INTO Study VALUES (NULL, '', 1, '1.9.1', '20240102030405', 'ST-1', '', 'Pano');
INSERT INTO Series VALUES (NULL, '', 1, '1.9.2', '1', 'PX', '20240102030405', 'Series');
INSERT INTO Equipment VALUES (NULL, '', 1, 'Maker', 'Model', 'Clinic', 'Dept', 'Room');
INSERT INTO Instance VALUES (NULL, '', 1, 1, '1.9.3', '1.2.840.10008.5.1.4.1.1.1.1', '', '3',
  'image.dcm', '1.2.840.10008.1.2.1');
)";

// One manufacturer, one brand and one implant, nested: the three rows that Inputs() expects for
// code 8.
const char* const kImplantLibrary = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<solvex type="implantlibrary" version="1.0">
  <manufacturer id="2.25.1000.1" name="Maker">
    <brand id="2.25.1001.1" name="Tissue" r="200" g="100" b="0" model="Tissue.stl">
      <implant id="2.25.1002.1" name="RN 4.1x10" upperdiameter="4.8" lowerdiameter="4.1" lenght="10" r="255" g="0" b="12" model="rn.stl" sx="1" sy="1" sz="1.25" version="2" />
    </brand>
  </manufacturer>
</solvex>
)";

// Seven records give the seven expected rows: transfer, patient, study, series, equipment,
// instance and DICOM server. A record added here changes the count in Inputs().
const char* const kTransferRequest = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<solvex type="dicomstore" version="1.0">
  <transfer><string key="guid" value="2.25.99" /><string key="status" value="New" /></transfer>
  <patient><string key="id" value="P-9" /></patient>
  <study><string key="uid" value="1.2.3" /></study>
  <series><string key="modality" value="IO" /><string key="uid" value="1.2.3.4" /></series>
  <equipment><string key="manufacturer" value="Maker" /></equipment>
  <instances>
    <instance status="New">
      <string key="uid" value="1.2.3.4.5" />
      <string key="class" value="1.2.840.10008.5.1.4.1.1.1.3" />
      <string key="file" value="image0.dcm" />
    </instance>
  </instances>
  <dicomserver version="1.0"><string key="guid" value="2.25.7" /></dicomserver>
</solvex>
)";

const char* const kServers = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<solvex type="dicomservers" version="1.0">
  <dicomservers>
    <dicomserver version="1.0"><string key="guid" value="2.25.10.1" /></dicomserver>
    <dicomserver version="1.0"><string key="guid" value="2.25.10.2" /></dicomserver>
  </dicomservers>
</solvex>
)";

const char* const kRepositories = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<solvex type="filerepositories" version="1.0">
  <filerepositories>
    <filerepository version="1.0"><string key="guid" value="2.25.11.1" /></filerepository>
  </filerepositories>
</solvex>
)";

class AdapterFactoryModules : public ::testing::Test
{
protected:
  // The inputs are made once for both modules.
  static void SetUpTestSuite()
  {
    // The root comes first, since every maker below writes under it. A fatal assertion in a maker
    // leaves that maker only, so the following ones still run.
    root_ = std::make_unique<velor::testing::TempSystemRoot>();
    MakeDicomInputs();
    MakeXmlInputs();
    MakePatientTable();
    MakeImageAndStoreInputs();
  }

  // The modules are local to the tests, so they are already unloaded when the root goes.
  static void TearDownTestSuite() { root_.reset(); }

  static void Run(const std::vector<std::string>& arguments)
  {
    const velor::testing::ProgramResult result = RunProgram(arguments);
    ASSERT_TRUE(result.Succeeded()) << arguments[0] << ": " << result.output;
  }

  static void MakeDicomInputs()
  {
    fs::create_directories(root_->Path() / "dir");
    // The copy for the directory is called IMAGE because a DICOM file ID allows just upper-case
    // letters, digits and underscores, at most eight to a component.
    Run({VELOR_PYTHON, "-c", kDicomScript, *root_ / "image.dcm", *root_ / "dir/IMAGE"});
    // The general purpose profile (-Pgp) is applied, +D names the directory file to write, and
    // IMAGE is looked up relative to the +id folder.
    const velor::testing::ProgramResult made = RunProgram(
        {"dcmmkdir", "+r", "-Pgp", "+D", *root_ / "dir/DICOMDIR", "+id", *root_ / "dir", "IMAGE"});
    ASSERT_TRUE(made.Succeeded()) << made.output;
  }

  static void MakeXmlInputs()
  {
    // One xmllint run checks all four files; --noout keeps it from printing them, so the output
    // holds just its complaints.
    std::vector<std::string> files = {"xmllint", "--noout"};
    for (const auto& [name, text] :
         {std::pair<const char*, const char*>{"implants.xml", kImplantLibrary},
          {"request.xml", kTransferRequest},
          {"servers.xml", kServers},
          {"repositories.xml", kRepositories}}) {
      files.push_back(root_->Write(name, text));
    }
    Run(files);
  }

  // Two patients written through the adapter in this process, read back by dbfread.
  static void MakePatientTable()
  {
    using namespace VemraDental::DataModule;
    const std::string folder = *root_ / "cabinet";
    fs::create_directories(folder);
    DataAdapterModule::CodebaseCodecModule::SolvexCodebaseDataAdapter writer(folder);
    // The folder is new and holds no table yet, so this has to be set before Update.
    writer.Connection().SetCreateIfMissing(true);
    PatientDataSet set;
    // No id is set on the rows, yet Inputs() expects D0000001 and M0000001, which begin with the
    // first letter of each family name. Other names here change those ids.
    for (const char* family : {"Dupont", "Martin"}) {
      PatientDataRow* row = set.NewPatientRow();
      row->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText(family);
      row->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Anne");
      row->PatientsBirthDate.Parse("19700215", DateTimeDataType::Date);
      ASSERT_TRUE(set.AddPatientRow(row, false));
    }
    ASSERT_TRUE(writer.Update(&set)) << writer.GetError().GetText();
    // The writer still exists while dbfread opens the table, so the file must be complete on disk
    // once Update has returned.
    const velor::testing::ProgramResult read = RunProgram(
        {VELOR_PYTHON, "-c",
         "import sys, dbfread\n"
         "print(','.join(r['NOM'] for r in dbfread.DBF(sys.argv[1], encoding='cp1252')))",
         folder + "/PATIENTS.dbf"});
    ASSERT_TRUE(read.Succeeded()) << read.output;
    ASSERT_EQ(read.output, "Dupont,Martin\n");
  }

  static void MakeImageAndStoreInputs()
  {
    Run({VELOR_PYTHON, "-c", kImageScript, *root_ / "image.jpg", *root_ / "image.tif"});
    Run({VELOR_PYTHON, "-c", kZipScript, *root_ / "package.zip"});
    // The schema goes before the rows, which need its tables. The rows leave their own keys NULL
    // and name their parents as 1, so they count on a fresh database.
    const std::string script =
        root_->Write("store.sql", std::string(velor::testing::kSQLiteStoreSchema) + kSqlRows);
    Run({"sqlite3", *root_ / "store.db", ".read " + script});
  }

  // The input of each code and what a fill of it reads: the rows of the data set, and the
  // patients ("id^family") of a patient data set.
  struct Input
  {
    int32_t code;
    std::string source;
    int32_t rows;
    std::string patients;
  };

  // Five rows stand for patient, study, series, equipment and instance. The DICOMDIR gives four,
  // as its directory has one record each for patient, study, series and image. The paths need
  // root_, so this works only after the suite's set-up.
  static std::vector<Input> Inputs()
  {
    return {
        {0, *root_ / "image.dcm", 5, "P-49^Probe"},
        {2, *root_ / "image.dcm", 5, "P-49^Probe"},
        {3, *root_ / "dir/DICOMDIR", 4, "P-49^Probe"},
        {8, *root_ / "implants.xml", 3, ""},
        {9, *root_ / "request.xml", 7, ""},
        {10, *root_ / "servers.xml", 2, ""},
        {11, *root_ / "repositories.xml", 1, ""},
        {12, *root_ / "cabinet", 2, "D0000001^Dupont;M0000001^Martin"},
        {13, *root_ / "image.jpg", 5, "Anonymous^Anonymous"},
        {14, *root_ / "image.tif", 5, "Anonymous^Anonymous"},
        {16, *root_ / "package.zip", 5, "P-16^"},
        {17, *root_ / "store.db", 5, "P-17^Durand"},
    };
  }

  // Every code of the table that the module links is made and filled; the others make nothing.
  void CheckModule(const LoadedModule& module, const std::vector<int32_t>& missing)
  {
    for (const TableEntry& entry : Table()) {
      // The first pass makes adapters without filling them, so the path need not exist; it checks
      // the class and the stored code alone.
      const Answer made = module.Ask(entry.code, *root_ / "unused", false);
      const bool linked = std::find(missing.begin(), missing.end(), entry.code) == missing.end();
      if (!linked) {
        EXPECT_EQ(made.result, -1) << entry.code;
        continue;
      }
      // Fatal, unlike the checks around it: without an adapter the class name and stored type mean
      // nothing.
      ASSERT_EQ(made.result, 0) << entry.code;
      EXPECT_TRUE(EndsWithClass(made.className, entry.adapterClass))
          << entry.code << " " << made.className;
      EXPECT_EQ(made.storedType, entry.code);
    }
    // These are the gaps of the table, the values just outside it (-1 and 18) and one far off. The
    // file is the one code 0 fills from, so a -1 comes from the code and not from an unreadable
    // source.
    for (int32_t code : {-1, 1, 4, 5, 6, 7, 15, 18, 1000})
      EXPECT_EQ(module.Ask(code, *root_ / "image.dcm", true).result, -1) << code;
    for (const Input& input : Inputs()) {
      // The first pass has already shown that a missing code makes nothing.
      if (std::find(missing.begin(), missing.end(), input.code) != missing.end())
        continue;
      const Answer filled = module.Ask(input.code, input.source, true);
      // Both modules read the same files and must give the same counts, so a fill may not change
      // its input.
      EXPECT_EQ(filled.result, input.rows) << input.code << " " << input.source;
      EXPECT_EQ(filled.patients, input.patients) << input.code;
    }
  }

  static std::unique_ptr<velor::testing::TempSystemRoot> root_;
};

std::unique_ptr<velor::testing::TempSystemRoot> AdapterFactoryModules::root_;

TEST_F(AdapterFactoryModules, TheDataSourceMakesAndFillsEveryCode)
{
  LoadedModule source(root_->Path() / "twain", VELOR_FACTORY_SOURCE);
  // dlerror is asked only when the assertion fails, and then tells why dlopen or dlsym did.
  ASSERT_TRUE(source.Loaded()) << dlerror();
  CheckModule(source, {});
}

TEST_F(AdapterFactoryModules, APluginMakesAndFillsEveryCodeButTheSQLiteStore)
{
  LoadedModule plugin(root_->Path() / "plugin", VELOR_FACTORY_PLUGIN);
  ASSERT_TRUE(plugin.Loaded()) << dlerror();
  // Code 17 has to answer -1 in the first pass and is left out of the fills; every other code is
  // held to the same results as in the data source.
  CheckModule(plugin, {17});
}

} // namespace
