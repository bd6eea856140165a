// DICOMDIRs: reading pydicom's, and creating one over a folder.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <sstream>
#include <vector>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"

namespace velor::dcmacc::test {
namespace {

// Opens a DICOMDIR through the library's dcAcc calls, browses it, and descends from patients
// through studies and series to leaves, comparing the counts with those pydicom reports through
// Oracle. The creating tests fill a TempFolder, run dcCreateDicomdir over it and inspect the
// result with dcmdump. Browsing has to come between opening and listing, because the patient list
// is null until then. Dir owns the opened directory; the lists and nodes reached from it are plain
// pointers that the tests never release.
struct DirCloser
{
  void operator()(velor::dcmacc::DicomDirectory* directory) const { dcAccCloseDicomDir(directory); }
};
using Dir = std::unique_ptr<velor::dcmacc::DicomDirectory, DirCloser>;

// DICOM pads text to an even length with a space, so values are compared without it: "ABC "
// becomes "ABC", while leading and inner spaces stay. A null text becomes an empty string, so a
// missing value fails a comparison instead of crashing the test.
std::string Trim(const char* text)
{
  std::string out = text != nullptr ? text : "";
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

// Each patient's ID and how many studies, series and leaves lie below it, as pydicom prints it.
std::string Hierarchy(velor::dcmacc::DicomDirectory* directory)
{
  std::ostringstream out;
  // Before browsing this is null, which dcAccListGetCount counts as 0, so the result would be an
  // empty string rather than an error.
  auto* patients = dcAccDirGetPatientList(directory);
  for (int32_t p = 0; p < dcAccListGetCount(patients); ++p) {
    auto* patient = dcAccListGetElementAt(patients, p);
    auto* studies = dcAccDirGetStudyList(patient);
    // Series and leaves are totals over all the patient's studies: two studies with 3 and 1 series
    // print as "ID 2 4" followed by the leaf total. The callers compare the whole string, so
    // spacing and line ends have to match the oracle's output exactly.
    int series = 0;
    int leaves = 0;
    for (int32_t s = 0; s < dcAccListGetCount(studies); ++s) {
      auto* seriesList = dcAccDirGetSeriesList(dcAccListGetElementAt(studies, s));
      series += dcAccListGetCount(seriesList);
      for (int32_t i = 0; i < dcAccListGetCount(seriesList); ++i)
        leaves += dcAccListGetCount(dcAccDirGetLeafList(dcAccListGetElementAt(seriesList, i)));
    }
    out << Trim(dcAccDirGetPatientID(patient)) << ' ' << dcAccListGetCount(studies) << ' ' << series
        << ' ' << leaves << '\n';
  }
  return out.str();
}

TEST(DirectoryTest, RecordsMatchPydicom)
{
  for (const char* name : {"DICOMDIR", "DICOMDIR-bigEnd", "DICOMDIR-implicit", "DICOMDIR-reordered",
                           "DICOMDIR-nooffset"}) {
    SCOPED_TRACE(name);
    const std::string path = TestFile(std::string("dicomdirtests/") + name);
    // A failed ASSERT leaves the whole test, so the names after the failing one are not tried; the
    // trace tells which one it was.
    Dir directory(dcAccOpenDicomDir(path.c_str(), 1024));
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(dcAccIsDicomDir(directory.get()), 1);
    EXPECT_EQ(dcAccDirGetPatientList(directory.get()), nullptr); // not browsed yet
    ASSERT_NE(dcAccDirBrowse(directory.get(), 0, nullptr), 0);
    EXPECT_EQ(Hierarchy(directory.get()), Oracle({"dicomdir", path}));
  }
}

TEST(DirectoryTest, LeafRecords)
{
  const std::string path = TestFile("dicomdirtests/DICOMDIR");
  Dir directory(dcAccOpenDicomDir(path.c_str(), 1024));
  ASSERT_NE(directory, nullptr);
  ASSERT_NE(dcAccDirBrowse(directory.get(), 0, nullptr), 0);
  auto* patient = dcAccListGetElementAt(dcAccDirGetPatientList(directory.get()), 0);
  EXPECT_EQ(Trim(dcAccDirGetPatientID(patient)), "77654033");
  EXPECT_EQ(Trim(dcAccDirGetPatientsName(patient)), "Doe^Archibald");
  auto* study = dcAccListGetElementAt(dcAccDirGetStudyList(patient), 0);
  EXPECT_FALSE(Trim(dcAccDirGetStudyUID(study)).empty());
  auto* series = dcAccListGetElementAt(dcAccDirGetSeriesList(study), 0);
  EXPECT_EQ(Trim(dcAccDirGetSeriesModality(series)), "CR");
  auto* leaf = dcAccListGetElementAt(dcAccDirGetLeafList(series), 0);
  ASSERT_NE(leaf, nullptr);
  const std::string fullPath = dcAccDirGetLeafFullPath(leaf);
  EXPECT_TRUE(std::filesystem::exists(fullPath)) << fullPath;
  EXPECT_EQ(dcIsDicomFile(fullPath.c_str()), 1);
  Root file = Open(fullPath);
  ASSERT_NE(file, nullptr);
  // The UID held by the directory has to equal the SOP Instance UID (0008,0018) inside the file
  // the path leads to, which proves that record and file belong together.
  EXPECT_EQ(Trim(dcAccDirGetLeafInstanceUID(leaf)),
            Trim(Text(dcAccFindNodeWithGroupElement(file.get(), 0x0008, 0x0018)).c_str()));
  DCT_Node* node = dcAccDirGetLeafNode(leaf);
  ASSERT_NE(node, nullptr);
  // Referenced File ID (0004,1500) belongs to a directory record, so finding it shows that the
  // node is the record itself and not the data set of the image.
  EXPECT_NE(dcAccFindNodeWithGroupElement(node, 0x0004, 0x1500), nullptr);
  EXPECT_GT(dcAccDirGetLeafInstanceNumber(leaf), 0);
  // An index outside the list gives null on either side, and a null list counts as empty.
  EXPECT_EQ(dcAccListGetElementAt(dcAccDirGetLeafList(series), 99), nullptr);
  EXPECT_EQ(dcAccListGetElementAt(dcAccDirGetLeafList(series), -1), nullptr);
  EXPECT_EQ(dcAccListGetCount(nullptr), 0);
}

TEST(DirectoryTest, NotADirectory)
{
  // An ordinary image still opens and gives a handle, so a non-null result does not mean a
  // directory: dcAccIsDicomDir tells the two apart, and browsing the image returns 0.
  Dir file(dcAccOpenDicomDir(TestFile("CT_small.dcm").c_str(), 1024));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(dcAccIsDicomDir(file.get()), 0);
  EXPECT_EQ(dcAccDirBrowse(file.get(), 0, nullptr), 0);
  EXPECT_EQ(dcAccOpenDicomDir("/nonexistent/DICOMDIR", 1024), nullptr);
  const std::string empty = TestFile("dicomdirtests/DICOMDIR-empty.dcm");
  Dir emptyDirectory(dcAccOpenDicomDir(empty.c_str(), 1024));
  ASSERT_NE(emptyDirectory, nullptr);
  EXPECT_EQ(dcAccIsDicomDir(emptyDirectory.get()), 1);
  // Only the empty patient list is checked afterwards; what browsing returns for this file is not
  // pinned down here.
  dcAccDirBrowse(emptyDirectory.get(), 0, nullptr);
  EXPECT_EQ(dcAccListGetCount(dcAccDirGetPatientList(emptyDirectory.get())), 0);
}

// A DICOMDIR over a folder, read back by the library and by dcmdump.
TEST(DirectoryTest, CreateOverAFolder)
{
  TempFolder folder;
  std::filesystem::create_directory(folder.File("IMAGES"));
  WriteBytes(folder.File("IMAGES/IM000001"), ReadBytes(TestFile("CT_small.dcm")));
  WriteBytes(folder.File("IMAGES/IM000002"), ReadBytes(TestFile("MR_small.dcm")));
  // At 64 bytes this is shorter than the 128-byte preamble of a DICOM file, and creating the
  // directory has to succeed with it in the folder.
  WriteBytes(folder.File("NOTES"), std::vector<uint8_t>(64, 'x'));
  const std::string path = folder.File("DICOMDIR");
  ASSERT_GT(dcCreateDicomdir(path.c_str(), nullptr, 0), 0);
  const std::string dump = RunCommand({"dcmdump", "-q", path});
  // A backslash separates the components of a file ID, so IMAGES/IM000001 on disk is listed as
  // IMAGES\IM000001.
  EXPECT_NE(dump.find("[IMAGES\\IM000001]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("[IMAGES\\IM000002]"), std::string::npos) << dump;

  Dir directory(dcAccOpenDicomDir(path.c_str(), 1024));
  ASSERT_NE(directory, nullptr);
  ASSERT_NE(dcAccDirBrowse(directory.get(), 0, nullptr), 0);
  EXPECT_EQ(Hierarchy(directory.get()), Oracle({"dicomdir", path}));
  EXPECT_EQ(dcAccListGetCount(dcAccDirGetPatientList(directory.get())), 2);

  // The DICOMDIR from the first call is still at this path, so this also covers creating one where
  // one exists.
  EXPECT_GT(dcCreateDicomdir(path.c_str(), "STD-GEN-CD", 0), 0);
  EXPECT_EQ(dcCreateDicomdir(path.c_str(), "NO-SUCH-PROFILE", 0), 0);
  EXPECT_EQ(dcCreateDicomdir(nullptr, nullptr, 0), 0);
}

// The host's log as the toolkit hands it messages: the warnings of the library's own loggers.
class WarningRecorder : public dcmtk::log4cplus::Appender
{
public:
  // log4cplus needs this call in the concrete appender's destructor: it invokes the virtual
  // close(), which could no longer reach this class from the base destructor.
  ~WarningRecorder() override { destructorImpl(); }
  void close() override {}
  std::vector<std::string> warnings;

protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override
  {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test on
    // the logger's name. Errors, and warnings from loggers with other names, are not recorded.
    if (event.getLogLevel() == dcmtk::log4cplus::WARN_LOG_LEVEL &&
        std::string(event.getLoggerName().c_str()).rfind("dcmacc32", 0) == 0)
      warnings.emplace_back(event.getMessage().c_str());
  }
};

// Files in the folder that the toolkit cannot read without harm (a directory record type it
// cannot shorten, sequences nested past what it can recurse) are left out, nothing the toolkit
// read of them is left behind, and the host's log holds one warning for each, with its reason.
TEST(DirectoryTest, CreateLeavesOutAndTracesFilesTheToolkitCannotRead)
{
  TempFolder folder;
  std::filesystem::create_directory(folder.File("IMAGES"));
  WriteBytes(folder.File("IMAGES/IM000001"), ReadBytes(TestFile("CT_small.dcm")));
  WriteBytes(folder.File("IMAGES/IM000002"),
             ReadBytes(std::string(VELOR_TEST_DIR) + "/corpus/open/no-meta-read-other-endian.bin"));
  std::vector<uint8_t> nested = ReadBytes(TestFile("CT_small.dcm"));
  // Each level adds 20 bytes, a 12-byte sequence header and an 8-byte item header, so 129 levels
  // add 2580. No delimiters follow, which leaves each level open up to the end of the file.
  for (int level = 0; level < 129; ++level) // (0008,1115) SQ of undefined length, one item each
    nested.insert(nested.end(), {0x08, 0x00, 0x15, 0x11, 'S',  'Q',  0,    0,    0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF});
  WriteBytes(folder.File("IMAGES/IM000003"), nested);
  const std::string path = folder.File("DICOMDIR");

  auto* recorder = new WarningRecorder;
  // The shared pointer owns the recorder and outlives its registration with the root logger, so
  // the raw pointer can still be read after removeAppender.
  const dcmtk::log4cplus::SharedAppenderPtr appender(recorder);
  dcmtk::log4cplus::Logger::getRoot().addAppender(appender);
  const int32_t written = dcCreateDicomdir(path.c_str(), nullptr, 0);
  // Removed before the first ASSERT, since an early return would leave the recorder attached to
  // the root logger for later tests.
  dcmtk::log4cplus::Logger::getRoot().removeAppender(appender);
  ASSERT_GT(written, 0);

  const std::string dump = RunCommand({"dcmdump", "-q", path});
  EXPECT_NE(dump.find("[IMAGES\\IM000001]"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("IM000002"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("IM000003"), std::string::npos) << dump;
  // The indexing below relies on this count, and on the warnings arriving in the order of the file
  // names.
  ASSERT_EQ(recorder->warnings.size(), 2u);
  EXPECT_NE(recorder->warnings[0].find("IMAGES/IM000002: a directory record code string"),
            std::string::npos)
      << recorder->warnings[0];
  EXPECT_NE(recorder->warnings[1].find("IMAGES/IM000003: sequences nested deeper"),
            std::string::npos)
      << recorder->warnings[1];
}

} // namespace
} // namespace velor::dcmacc::test
