// Writing instances through the file adapter over the access library (type 0): what the files
// hold, reading them back, the private blocks, the log of repairs, and writes that must fail
// without leaving a file.
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/dicom/access/EtiamFileDataAdapter.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/dicom/writing/DicomDataControllerErrors.h"
#include "foundations/dicom/writing/DicomFileDataController.h"
#include "foundations/dicom/writing/tests/AcquisitionRows.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using namespace velor::core;
namespace fs = std::filesystem;
using velor::dicom::writing::testing::Acquisition;
using velor::dicom::writing::testing::ReadThrough;
using velor::dicom::writing::testing::WriteThroughType0;

// The root element of an attribute of a written file, read through the back end.
class WrittenFile
{
public:
  // A failed open does not throw here: the result is kept in open_, so a test can assert IsOpen
  // before it trusts what the readers below return.
  explicit WrittenFile(const std::string& path) : adapter_(path) { open_ = adapter_.Open(0, ""); }
  bool IsOpen() const { return open_; }
  bool Has(int32_t id) { return adapter_.HasElement(id, nullptr); }
  // The marker text sets a missing element apart from one that is present but empty, and shows up
  // as such in a failed comparison.
  std::string Text(int32_t id)
  {
    DicomDataElementPtr element = adapter_.GetRootElement(id);
    return element ? element->GetCodec()->GetText() : std::string("<absent>");
  }
  // A missing element gives an empty list, the same as an element without values. Where that
  // difference matters, Has must be asked instead.
  std::vector<double> Doubles(int32_t id)
  {
    std::vector<double> values;
    DicomDataElementPtr element = adapter_.GetRootElement(id);
    if (!element)
      return values;
    const auto list = element->GetCodec()->GetDoubleList();
    for (const auto& [index, value] : list.GetElements())
      values.push_back(value.GetValue());
    return values;
  }
  std::vector<int> Ints(int32_t id)
  {
    std::vector<int> values;
    DicomDataElementPtr element = adapter_.GetRootElement(id);
    if (!element)
      return values;
    const auto list = element->GetCodec()->GetIntList();
    for (const auto& [index, value] : list.GetElements())
      values.push_back(value.GetValue());
    return values;
  }
  int Int(int32_t id)
  {
    DicomDataElementPtr element = adapter_.GetRootElement(id);
    // The fallback differs from the numbers the tests expect (12 and 4), so a missing element
    // fails the comparison instead of passing as a real value.
    return element ? element->GetCodec()->GetInt().GetValue() : -12345;
  }

private:
  EtiamFileDataAdapter adapter_;
  bool open_ = false;
};

// The tests share no state through the fixture: googletest builds a new object for each one, so
// folder_ is made anew and names such as io.dcm can be used in more than one test.
class DicomWriting : public ::testing::Test
{
protected:
  // The variable belongs to the whole process, so it is cleared on both sides of a test. One
  // inherited from the shell cannot create log files here, and the one set by LogOnlyWhenAsked
  // does not leak even when an assertion ends that test early.
  void SetUp() override { unsetenv("DataModuleLogError"); }
  void TearDown() override { unsetenv("DataModuleLogError"); }
  // Reads the file written from `image` back through type 0 and type 2: rows equal field by
  // field, frames byte-identical with the source.
  static void RoundTrip(const Acquisition& acquisition, const ImageDataRow* image,
                        const std::string& path, TransferSyntax::Enum syntax);
  velor::testing::TempSystemRoot folder_;
};

// Written in either byte order, the 16-bit samples are swapped once, where the file is written,
// and come back as they were; frames whose rows lie packed are handed over as they are, the
// others go through the encoder.
TEST_F(DicomWriting, RoundTripThroughType0AndType2)
{
  struct Case
  {
    TransferSyntax::Enum syntax;
    uint32_t rowPadding;
  };
  // Two byte orders times two row layouts: padding 0 takes the path for packed rows and 6 the path
  // through the encoder, so each path is tried with and without swapping.
  for (const Case& c : {Case{TransferSyntax::ExplicitVRLittleEndian, 0},
                        Case{TransferSyntax::ExplicitVRLittleEndian, 6},
                        Case{TransferSyntax::ExplicitVRBigEndian, 0},
                        Case{TransferSyntax::ExplicitVRBigEndian, 6}}) {
    // An ASSERT inside RoundTrip only leaves RoundTrip and the loop goes on, so the trace is what
    // ties a failure to its case.
    SCOPED_TRACE(std::to_string(c.syntax) + " padding " + std::to_string(c.rowPadding));
    Acquisition acquisition;
    ImageDataRow* image = acquisition.AddImage(SOPClass::DigitalXRayImageStorage_ForPresentation,
                                               "DX", 3, c.rowPadding);
    // Syntax and padding are both part of the name, so no case can read back a file left by
    // another.
    const std::string path =
        folder_ / ("dx" + std::to_string(c.syntax) + "_" + std::to_string(c.rowPadding) + ".dcm");
    ASSERT_TRUE(WriteThroughType0(image, path, c.syntax));
    RoundTrip(acquisition, image, path, c.syntax);
  }
}

// Must stay void, as ASSERT returns without a value. Those assertions guard the pointers used
// after them.
void DicomWriting::RoundTrip(const Acquisition& acquisition, const ImageDataRow* image,
                             const std::string& path, TransferSyntax::Enum syntax)
{
  for (int32_t type : {DataAdapterType::EtiamFile, DataAdapterType::SolvexFile}) {
    SCOPED_TRACE(type);
    // Declared inside the loop so that the second reader starts from an empty data set and cannot
    // find rows the first one loaded.
    PatientDataSet target;
    InstanceDataRow* read = ReadThrough(type, path, target);
    ASSERT_NE(read, nullptr);
    // The cast gives null if the reader built a row of another class for this SOP class, which the
    // next check catches before the fields are used.
    auto* back = dynamic_cast<DxImageDataRow*>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FileMetaInformation.TransferSyntaxUID.GetValue(), syntax);
    EXPECT_EQ(back->SOPInstanceUID.GetValue(), image->SOPInstanceUID.GetValue());
    EXPECT_EQ(back->SOPClass.GetValue(), SOPClass::DigitalXRayImageStorage_ForPresentation);
    EXPECT_EQ(back->NumberOfFrames.GetValue(), 3);
    EXPECT_EQ(back->ImageLaterality.ToString(), "R");
    // This value does not come from the caller's row: ImageType is still null there, as the check
    // after the loop shows.
    EXPECT_EQ(back->ImageType.ToString(DicomValueSeparator), "ORIGINAL\\PRIMARY");
    EXPECT_EQ(back->ContentDateTime.Format(2), image->ContentDateTime.Format(2));
    const ImagePixelDataType& pixel = back->ImagePixel;
    EXPECT_EQ(pixel.Rows.GetValue(), 48);
    EXPECT_EQ(pixel.Columns.GetValue(), 64);
    EXPECT_EQ(pixel.BitsStored.GetValue(), 12);
    // High bit is bits stored minus one, 12 - 1 = 11, so the samples sit at the low end of their
    // 16-bit words.
    EXPECT_EQ(pixel.HighBit.GetValue(), 11);
    ASSERT_EQ(pixel.Frames.GetFrameCount(), 3u);
    for (uint32_t frame = 0; frame < 3; ++frame) {
      const FrameContainerDataType::Frame* f = pixel.Frames.GetFrame(frame);
      ASSERT_NE(f, nullptr);
      // The string is built with an explicit length because pixel data may contain zero bytes.
      // Comparing strings also compares the lengths, so a frame that comes back too long or too
      // short fails as well.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->GetPlaneData(0u)),
                            static_cast<size_t>(f->GetTotalSize())),
                acquisition.PixelBytes(frame, 1))
          << frame;
    }

    // From here the check climbs from the instance to its series, study and patient. Each parent
    // is asserted before use, so a broken link is reported instead of dereferenced.
    SeriesDataRow* series = SeriesOfInstance(read);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Modality.ToString(), "DX");
    EXPECT_EQ(series->SeriesNumber.GetValue(), 1);
    StudyDataRow* study = StudyOfSeries(series);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->StudyInstanceUID.GetValue(), "2.25.4719306.4.1.2.3");
    EXPECT_EQ(study->StudyDate.Format(2), acquisition.study_->StudyDate.Format(2));
    PatientDataRow* patient = PatientOfStudy(study);
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->PatientsName.GetEncodedValue(MultiCharSetDataType(CharSet::Default)),
              "Doe^Jane");
    EXPECT_EQ(patient->PatientID.GetText(Charset::Utf8), "P-0042");
    EXPECT_EQ(patient->PatientsSex.ToString(), "F");
    EXPECT_EQ(patient->PatientsBirthDate.Format(0), "19800101");
  }
  // The caller's rows are not changed by the controller.
  EXPECT_TRUE(image->ImageType.IsNull());
}

TEST_F(DicomWriting, PrivateBlocks)
{
  Acquisition acquisition;
  auto* io = dynamic_cast<IoImageDataRow*>(
      acquisition.AddImage(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, "IO"));
  io->Solvex_ProgramNumber.SetValue(12);
  // Both values have a fraction on purpose, so that the private element and the standard one can
  // be told apart when the file is read.
  io->Solvex_PositionOfIsocenterProjection.FromString("100.5\\200.5");
  // Setting these five entries does not make the element appear: the check on the written file
  // expects it to be absent.
  for (unsigned i = 0; i < 5; ++i)
    io->Solvex_ZepEasyPosInformation[static_cast<ZepEasyPosInformation::Enum>(i)].SetValue(1.0);
  auto* cr = dynamic_cast<CrImageDataRow*>(
      acquisition.AddImage(SOPClass::ComputedRadiographyImageStorage, "CR"));
  // The row holds microamperes, while the standard XRayTubeCurrent is a whole number of
  // milliamperes: 2500.7 / 1000 = 2.5007, written as 2.
  cr->XRayTubeCurrentInuA.SetValue(2500.7);
  auto* zoned = dynamic_cast<DxImageDataRow*>(
      acquisition.AddImage(SOPClass::DigitalXRayImageStorage_ForProcessing, "DX"));
  zoned->Solvex_ProgramNumber.SetValue(3);
  for (unsigned i = 0; i < 4; ++i) {
    // Position runs from 0 to 3. The test sets no count itself, so the 4 expected in the file has
    // to come from these entries.
    zoned->Solvex_ImageZones[i].Position.SetValue(static_cast<int>(i));
    zoned->Solvex_ImageZones[i].Width.SetValue(10);
  }
  ASSERT_TRUE(WriteThroughType0(io, folder_ / "io.dcm"));
  ASSERT_TRUE(WriteThroughType0(cr, folder_ / "cr.dcm"));
  ASSERT_TRUE(WriteThroughType0(zoned, folder_ / "zones.dcm"));

  WrittenFile ioFile(folder_ / "io.dcm");
  ASSERT_TRUE(ioFile.IsOpen());
  EXPECT_EQ(ioFile.Text(AttributeId::Solvex_PrivateCreatorID), "SOLVEX");
  EXPECT_EQ(ioFile.Int(AttributeId::Solvex_ProgramNumber), 12);
  // No zone was set on this image, so neither the zones nor a count of 0 may be written.
  EXPECT_FALSE(ioFile.Has(AttributeId::Solvex_NumberOfImageZones));
  EXPECT_FALSE(ioFile.Has(AttributeId::Solvex_ImageZones));
  EXPECT_EQ(ioFile.Doubles(AttributeId::Solvex_PositionOfIsocenterProjection),
            (std::vector<double>{100.5, 200.5}));
  // The standard element carries whole numbers, so 100.5 and 200.5 read as 100 and 200; the
  // fractions survive only in the private element checked above.
  EXPECT_EQ(ioFile.Ints(AttributeId::PositionOfIsocenterProjection), (std::vector<int>{100, 200}));
  EXPECT_FALSE(ioFile.Has(AttributeId::Solvex_ZepEasyPosInformation));
  EXPECT_TRUE(ioFile.Has(AttributeId::AcquisitionContextSequence));

  WrittenFile crFile(folder_ / "cr.dcm");
  // The same attribute is read as in the intraoral file, but the creator differs: which one is
  // written depends on the image.
  EXPECT_EQ(crFile.Text(AttributeId::Solvex_PrivateCreatorID), "IlmoDentalPrivate");
  EXPECT_EQ(crFile.Text(AttributeId::XRayTubeCurrent), "2");
  EXPECT_FALSE(crFile.Has(AttributeId::XRayTubeCurrentInuA));
  EXPECT_FALSE(crFile.Has(AttributeId::NumberOfFrames));

  WrittenFile zonesFile(folder_ / "zones.dcm");
  EXPECT_EQ(zonesFile.Int(AttributeId::Solvex_NumberOfImageZones), 4);
  EXPECT_TRUE(zonesFile.Has(AttributeId::Solvex_ImageZones));
}

// Anatomic codes go out under SNOMED CT where the table holds the concept of their SNOMED-RT code,
// and as they stand otherwise: an SRT code without a row keeps its code and scheme rather than
// taking the concept of the row after it, and a code of another scheme is not looked up. pydicom
// reads the region item and its modifier.
TEST_F(DicomWriting, AnatomicCodesUnderSnomedCtOnlyWhereTheTableHasThem)
{
  struct Case
  {
    const char* value;
    const char* scheme;
    const char* meaning;
    // The full line the script prints for one item: code value, scheme and meaning, separated by
    // spaces.
    const char* written;
  } cases[] = {
      {"T-D1213", "SRT", "Jaw region", "661005 SCT Jaw region"},
      // No row; the next one is T-11170 (Maxilla, 70925003).
      {"T-11167", "SRT", "Zygomatic arch", "T-11167 SRT Zygomatic arch"},
      // No row; the next one is T-D1460 (42575006).
      {"T-D1217", "SRT", "Maxilla and mandible", "T-D1217 SRT Maxilla and mandible"},
      // Past the last row.
      {"T-F0000", "SRT", "Beyond", "T-F0000 SRT Beyond"},
      {"T-D1213", "99LOCAL", "Jaw", "T-D1213 99LOCAL Jaw"},
  };
  // A missing sequence or attribute raises an exception in Python, which ends the script with an
  // error status, so it shows up as a failed run and not as an empty line.
  constexpr const char* kRead = R"(
import sys, pydicom
region = pydicom.dcmread(sys.argv[1]).AnatomicRegionSequence[0]
modifier = region.AnatomicRegionModifierSequence[0]
for item in (region, modifier):
    print(item.CodeValue, item.CodingSchemeDesignator, item.CodeMeaning)
)";
  Acquisition acquisition;
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.scheme);
    auto* dx = dynamic_cast<DxImageDataRow*>(
        acquisition.AddImage(SOPClass::DigitalXRayImageStorage_ForPresentation, "DX"));
    ASSERT_NE(dx, nullptr);
    auto& region = dx->AnatomicRegionSequence;
    region.CodeValue.SetText(c.value);
    region.CodingSchemeDesignator.SetText(c.scheme);
    region.CodeMeaning.SetText(c.meaning);
    // The modifier gets the same code as the region, so one expected line serves both and a
    // conversion applied to only one of them would be noticed.
    auto& modifier = region.Modifiers[0];
    modifier.CodeValue.SetText(c.value);
    modifier.CodingSchemeDesignator.SetText(c.scheme);
    modifier.CodeMeaning.SetText(c.meaning);
    const std::string path = folder_ / ("codes" + std::to_string(++number) + ".dcm");
    ASSERT_TRUE(WriteThroughType0(dx, path));
    // With -c, Python puts "-c" itself in sys.argv[0], so the path arrives as sys.argv[1], where
    // the script looks for it.
    const auto read = velor::testing::RunProgram({VELOR_PYTHON, "-c", kRead, path});
    ASSERT_TRUE(read.Succeeded()) << read.output;
    // Region and modifier print one line each, so for T-D1213 under SRT the output is "661005 SCT
    // Jaw region" twice, each ending in a newline.
    EXPECT_EQ(read.output, std::string(c.written) + "\n" + c.written + "\n");
  }
}

TEST_F(DicomWriting, CharacterSetOfTheInstance)
{
  Acquisition acquisition;
  ImageDataRow* image = acquisition.AddImage(SOPClass::ComputedRadiographyImageStorage, "CR");
  image->SpecificCharacterSet = MultiCharSetDataType(CharSet::Enum(3));
  // SetText takes UTF-8: C3 BC is u with diaeresis. In Latin-1 that letter is the single byte FC,
  // which is what the file must hold.
  acquisition.patient_->PatientID.SetText("M\xC3\xBCller");
  ASSERT_TRUE(WriteThroughType0(image, folder_ / "latin.dcm"));
  // The raw bytes are searched instead of a decoded text, since a reader would convert the value
  // and hide which encoding is really in the file.
  const std::string bytes = velor::testing::ReadFileBytes(folder_ / "latin.dcm");
  EXPECT_NE(bytes.find("ISO_IR 100"), std::string::npos);
  EXPECT_NE(bytes.find("M\xFCller"), std::string::npos);

  // Texts the default repertoire holds: no (0008,0005).
  acquisition.patient_->PatientID.SetText("Muller");
  ImageDataRow* plain = acquisition.AddImage(SOPClass::ComputedRadiographyImageStorage, "CR");
  ASSERT_TRUE(WriteThroughType0(plain, folder_ / "plain.dcm"));
  WrittenFile file(folder_ / "plain.dcm");
  EXPECT_FALSE(file.Has(AttributeId::SpecificCharacterSet));

  // A text the declared set cannot hold is not lost: the file is declared Unicode instead, both
  // without a set and under Latin-1.
  acquisition.patient_->PatientID.SetText("\xE2\x82\xAC M\xC3\xBCller");
  // The euro sign, E2 82 AC in UTF-8, has no place in Latin-1. ISO_IR 192 declares UTF-8, so the
  // text must appear in the file byte for byte as it was set.
  for (bool latin : {false, true}) {
    ImageDataRow* euro = acquisition.AddImage(SOPClass::ComputedRadiographyImageStorage, "CR");
    if (latin)
      euro->SpecificCharacterSet = MultiCharSetDataType(CharSet::Enum(3));
    const std::string path = folder_ / (latin ? "euro-latin.dcm" : "euro.dcm");
    ASSERT_TRUE(WriteThroughType0(euro, path));
    const std::string written = velor::testing::ReadFileBytes(path);
    EXPECT_NE(written.find("ISO_IR 192"), std::string::npos) << latin;
    EXPECT_NE(written.find("\xE2\x82\xAC M\xC3\xBCller"), std::string::npos) << latin;
  }
}

TEST_F(DicomWriting, LogOnlyWhenAsked)
{
  Acquisition acquisition;
  auto* io = acquisition.AddImage(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, "IO");
  // An empty laterality is what forces a repair: the writer falls back to "B", and that is the
  // entry looked for in the log.
  dynamic_cast<IoImageDataRow*>(io)->ImageLaterality.Clear();
  const std::string path = folder_ / "io.dcm";
  ASSERT_TRUE(WriteThroughType0(io, path));
  EXPECT_FALSE(fs::exists(path + ".log"));

  // The first write has already run without the variable, so this also shows that the setting is
  // not fixed by the first write of the process.
  setenv("DataModuleLogError", "1", 1);
  ASSERT_TRUE(WriteThroughType0(io, path));
  const std::string log = velor::testing::ReadFileBytes(path + ".log");
  // One log line holds tab-separated fields: severity, tag, attribute name, kind of repair and the
  // value used in quotes.
  EXPECT_NE(log.find("Error\t(0020,0062)\tImageLaterality\tAttributeMissingDefaultUsed\t\"B\"\n"),
            std::string::npos)
      << log;

  // A write without repairs removes the old log.
  dynamic_cast<IoImageDataRow*>(io)->ImageLaterality.FromString("L");
  Acquisition complete;
  auto* clean = complete.AddImage(SOPClass::ComputedRadiographyImageStorage, "CR");
  // The adapter is created here instead of through the helper because its controller must still be
  // reachable after the write, to count the errors. The path is the same as before, so the old log
  // is in place when the write starts.
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(DataAdapterType::EtiamFile, path));
  const TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian;
  ASSERT_TRUE(adapter->WriteInstance(clean, path, &syntax));
  // The factory returns the general adapter type, and the controller is reached through the file
  // adapter, hence the checked cast.
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->GetDataController(), nullptr);
  // The log stays exactly when that write raised errors too.
  EXPECT_EQ(fs::exists(path + ".log"), file->GetDataController()->GetErrors()->GetCount() != 0);
}

TEST_F(DicomWriting, FailedSavesLeaveNoFile)
{
  Acquisition acquisition;
  ImageDataRow* image = acquisition.AddImage(SOPClass::ComputedRadiographyImageStorage, "CR");

  // A folder nobody can create files in (root included).
  EXPECT_FALSE(WriteThroughType0(image, "/proc/velor-no-such-folder/cr.dcm"));

  // A disk that fills up during the save.
  const std::string path = folder_ / "full.dcm";
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
  // write fail with EFBIG, an ordinary error the save has to handle.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Only the soft limit is lowered. With the hard limit unchanged, the process may raise it again
  // without privileges. The limit must stay below the size of the file, or the save would succeed.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after limit and handler are restored: both apply to the
  // whole process, and an assertion leaving early would make later file writes fail too.
  const bool written = WriteThroughType0(image, path);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  // Checking the whole folder, not just the path, also catches a temporary file left under another
  // name. It relies on nothing else having been written to the folder in this test.
  EXPECT_TRUE(fs::is_empty(folder_.Path())) << "a partial file was left";

  // A value the library refuses: the data set is not saved and Close says so.
  EtiamFileDataAdapter adapter(path);
  ASSERT_TRUE(adapter.Open(1, ""));
  DicomDataElementPtr sequence =
      adapter.GetOrCreateElement(AttributeId::ReferencedImageSequence, nullptr, true);
  ASSERT_TRUE(sequence);
  // The element was created for a sequence attribute; marking it as CS and giving it text produces
  // a value that contradicts the attribute.
  sequence->vr = ValueRepresentation::CS;
  sequence->GetCodec()->Set(StringDataType(std::string("lost")));
  // Close is where the save happens, so its return value is how the caller learns that the data
  // set was refused.
  EXPECT_FALSE(adapter.Close());
  EXPECT_FALSE(fs::exists(path));
}
} // namespace
