// Files written through type 0 checked by tools we did not write: pydicom reads the meta group,
// the private creators and the pixels; dciodvfy checks each file against its IOD; dcentvfy checks
// that the files of one acquisition agree on patient, study and series.
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"
#include "foundations/dicom/writing/DicomFileDataController.h"
#include "foundations/dicom/writing/DicomFileWriter.h"
#include "foundations/dicom/writing/tests/AcquisitionRows.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
using namespace velor::dicom::writing::testing;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFileDataAdapter;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFileDataController;

const std::string kFacts = std::string(VELOR_TEST_DIR) + "/oracle/written_file_facts.py";
const std::string kVolumeFacts = std::string(VELOR_TEST_DIR) + "/oracle/enhanced_3d_facts.py";
const std::string kJpegFacts = std::string(VELOR_TEST_DIR) + "/oracle/jpeg_file_facts.py";
const std::string kLossyFacts = std::string(VELOR_TEST_DIR) + "/oracle/lossy_compression_facts.py";

// The lines of dciodvfy's output that report an error: every one is a fault of the file.
std::vector<std::string> Errors(const std::string& output)
{
  std::vector<std::string> errors;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error", 0) == 0)
      errors.push_back(line);
  return errors;
}

TEST(DicomWritingOracle, EveryKindPassesTheTools)
{
  velor::testing::TempSystemRoot folder;
  Acquisition acquisition;
  struct Kind
  {
    SOPClass::Enum sopClass;
    const char* modality;
    const char* creator;
    const char* name;
    // An intra-oral image of the upper jaw that names no tooth: a region modifier instead.
    bool maxillaWithoutTeeth;
  };
  const Kind kinds[] = {
      {SOPClass::ComputedRadiographyImageStorage, "CR", "IlmoDentalPrivate", "CR", false},
      {SOPClass::DigitalXRayImageStorage_ForPresentation, "DX", "SOLVEX", "DX", false},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, "IO", "SOLVEX", "IO", false},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, "IO", "SOLVEX", "IO-maxilla",
       true},
      {SOPClass::CTImageStorage, "CT", "SOLVEX", "CT", false},
  };
  std::vector<std::string> files;
  size_t pixelIndex = 0;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    ImageDataRow* image = acquisition.AddImage(kind.sopClass, kind.modality);
    if (auto* dx = dynamic_cast<DxImageDataRow*>(image))
      dx->Solvex_ProgramNumber.SetValue(7);
    if (auto* ct = dynamic_cast<CtImageDataRow*>(image))
      ct->Solvex_ProgramNumber.SetValue(7);
    if (auto* io = dynamic_cast<IoImageDataRow*>(image); io && kind.maxillaWithoutTeeth) {
      io->PrimaryAnatomicStructureSequence.Clear();
      auto& modifier = io->AnatomicRegionSequence.Modifiers[0];
      modifier.CodeValue.SetText("T-11170");
      modifier.CodingSchemeDesignator.SetText("SRT");
      modifier.CodeMeaning.SetText("Maxilla");
    }
    const std::string path = folder / (std::string(kind.name) + ".dcm");
    ASSERT_TRUE(WriteThroughType0(image, path));
    files.push_back(path);
    const std::string raw = folder / (std::string(kind.name) + ".raw");
    velor::testing::WriteFileBytes(raw, acquisition.PixelBytes(pixelIndex++, 1));

    const auto facts = velor::testing::RunPython(kFacts, {path, raw, kind.creator});
    EXPECT_TRUE(facts.Succeeded()) << facts.output;
    const auto iod = velor::testing::RunProgram({"dciodvfy", "-new", path});
    ASSERT_TRUE(iod.started);
    const std::vector<std::string> errors = Errors(iod.output);
    EXPECT_TRUE(errors.empty()) << iod.output;
  }
  std::vector<std::string> entity = {"dcentvfy"};
  entity.insert(entity.end(), files.begin(), files.end());
  const auto agreement = velor::testing::RunProgram(entity);
  ASSERT_TRUE(agreement.started);
  EXPECT_EQ(agreement.output.find("Error"), std::string::npos) << agreement.output;
}

// The writer called with the rows themselves, as a caller that does not copy them does: a tooth
// list that is there but names no tooth (a host that sends an empty one leaves it so) writes no
// Primary Anatomic Structure Sequence, which is never valid without items; a list with a tooth
// writes one item per tooth.
TEST(DicomWritingOracle, ToothListWrittenByTheWriterItself)
{
  velor::testing::TempSystemRoot folder;
  struct Case
  {
    const char* name;
    std::vector<unsigned> teeth;
    const char* sequenceLine; // the sequence's line in dcmdump's output, or null when absent
  };
  const Case cases[] = {
      {"present-empty", {}, nullptr},
      {"one-tooth", {8u}, "(0008,2228) SQ (Sequence with explicit length #=1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Acquisition acquisition;
    auto* io = static_cast<IoImageDataRow*>(
        acquisition.AddImage(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, "IO"));
    io->PrimaryAnatomicStructureSequence.Clear();
    for (unsigned i = 0; i < c.teeth.size(); ++i)
      io->PrimaryAnatomicStructureSequence[i].SetFromValue(c.teeth[i]);
    io->PrimaryAnatomicStructureSequence.SetPresent(true);
    if (c.teeth.empty()) {
      auto& modifier = io->AnatomicRegionSequence.Modifiers[0];
      modifier.CodeValue.SetText("T-11170");
      modifier.CodingSchemeDesignator.SetText("SRT");
      modifier.CodeMeaning.SetText("Maxilla");
    }

    const std::string path = folder / (std::string(c.name) + ".dcm");
    std::unique_ptr<DataAdapter> base(CreateDataAdapter(DataAdapterType::EtiamFile, path));
    auto* adapter = dynamic_cast<DicomFileDataAdapter*>(base.get());
    ASSERT_NE(adapter, nullptr);
    TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian;
    ASSERT_TRUE(adapter->PrepareWrite(io, &syntax));
    DicomFileDataController* controller = adapter->GetDataController();
    SeriesDataRow* series = nullptr;
    EquipmentDataRow* equipment = nullptr;
    StudyDataRow* study = nullptr;
    PatientDataRow* patient = nullptr;
    ASSERT_TRUE(acquisition.set_.GetSeriesOfInstance(io, series));
    ASSERT_TRUE(acquisition.set_.GetEquipmentOfSeries(series, equipment));
    ASSERT_TRUE(acquisition.set_.GetStudyOfSeries(series, study));
    ASSERT_TRUE(acquisition.set_.GetPatientOfStudy(study, patient));
    ASSERT_TRUE(controller->CompleteInstance(io) && controller->CompleteSeries(series) &&
                controller->CompleteEquipment(equipment) && controller->CompleteStudy(study) &&
                controller->CompletePatient(patient));
    io->FileMetaInformation =
        DicomFileMetaInformationDataType(io->SOPClass, io->SOPInstanceUID, syntax);
    ASSERT_TRUE(io->PrimaryAnatomicStructureSequence.IsPresent());
    ASSERT_TRUE(adapter->Open(DicomFileDataAdapter::WriteMode, std::string()));
    adapter->GetCharacterSet() = MultiCharSetDataType(CharSet::Default);
    velor::dicom::writing::DicomFileWriter writer(*adapter);
    ASSERT_TRUE(writer.WriteModules(*patient, *study, *series, *equipment, *io));
    ASSERT_TRUE(adapter->Close());

    const auto dump = velor::testing::RunProgram({"dcmdump", path});
    ASSERT_TRUE(dump.started);
    std::string line;
    if (const size_t at = dump.output.find("(0008,2228)"); at != std::string::npos)
      line = dump.output.substr(at, dump.output.find_first_of("\r\n", at) - at);
    if (c.sequenceLine == nullptr)
      EXPECT_EQ(line, "") << dump.output;
    else
      EXPECT_EQ(line.rfind(c.sequenceLine, 0), 0u) << dump.output;
    const auto iod = velor::testing::RunProgram({"dciodvfy", "-new", path});
    ASSERT_TRUE(iod.started);
    EXPECT_TRUE(Errors(iod.output).empty()) << iod.output;
  }
}

// Explicit VR big endian: the samples are swapped once, on the way into the file, so pydicom and
// dcmdump read the source values and dciodvfy finds the file sound.
TEST(DicomWritingOracle, BigEndianSamplesAreSwappedOnce)
{
  velor::testing::TempSystemRoot folder;
  Acquisition acquisition;
  // Frames handed over as they lie, and frames with padded rows, which go through the encoder.
  for (uint32_t rowPadding : {0u, 6u}) {
    SCOPED_TRACE(rowPadding);
    ImageDataRow* image = acquisition.AddImage(SOPClass::DigitalXRayImageStorage_ForPresentation,
                                               "DX", 1, rowPadding);
    const std::string path = folder / ("big" + std::to_string(rowPadding) + ".dcm");
    ASSERT_TRUE(WriteThroughType0(image, path, TransferSyntax::ExplicitVRBigEndian));
    const std::string raw = folder / ("big" + std::to_string(rowPadding) + ".raw");
    velor::testing::WriteFileBytes(raw, acquisition.PixelBytes(rowPadding == 0 ? 0 : 1, 1));

    const auto facts = velor::testing::RunPython(kFacts, {path, raw, "-", "1.2.840.10008.1.2.2"});
    EXPECT_TRUE(facts.Succeeded()) << facts.output;
    const auto iod = velor::testing::RunProgram({"dciodvfy", "-new", path});
    ASSERT_TRUE(iod.started);
    EXPECT_TRUE(Errors(iod.output).empty()) << iod.output;
    // DCMTK reads the same words: "(7fe0,0010) OW 0123\4567\..." in hexadecimal.
    const auto dump = velor::testing::RunProgram({"dcmdump", "-q", "+L", "+P", "7fe0,0010", path});
    ASSERT_TRUE(dump.Succeeded()) << dump.output;
    const std::string words = acquisition.PixelBytes(rowPadding == 0 ? 0 : 1, 1);
    std::string expected = "(7fe0,0010) OW ";
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
      char word[8];
      std::snprintf(word, sizeof word, i == 0 ? "%04x" : "\\%04x",
                    static_cast<uint8_t>(words[i]) | static_cast<uint8_t>(words[i + 1]) << 8);
      expected += word;
    }
    EXPECT_EQ(dump.output.substr(0, expected.size()), expected);
  }
}
// The samples of frame 0 of a file read back through an adapter type, packed rows.
std::vector<uint32_t> ReadBackSamples(int32_t type, const std::string& path)
{
  PatientDataSet target;
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(type, path));
  if (!adapter)
    return {};
  DataCollection<InstanceDataRow*> instances;
  DataFillOptions flags = 0x200;
  int32_t firstFrame = 0, alignment = 1, interleave = 0, sopClass = 0;
  if (!adapter->Fill(&target, instances, &flags, firstFrame, alignment, interleave, sopClass))
    return {};
  auto* image = dynamic_cast<ImageDataRow*>(instances.GetFirst());
  if (image == nullptr)
    return {};
  const FrameContainerDataType& frames = image->ImagePixel.Frames;
  const FrameContainerDataType::Frame* frame = frames.GetFrame(0);
  if (frame == nullptr || frame->GetPlane(0) == nullptr)
    return {};
  const uint32_t bytes = frames.BitsAllocated.GetValue() / 8;
  const uint8_t* data = frame->GetPlane(0)->GetData();
  const uint32_t count = frame->GetPlane(0)->GetSize() / bytes;
  std::vector<uint32_t> samples;
  for (uint32_t i = 0; i < count; ++i)
    samples.push_back(bytes == 1 ? data[i] : data[2 * i] | uint32_t{data[2 * i + 1]} << 8);
  return samples;
}

// A JPEG file names the process of its stream, whatever the code asked for: asked for as
// baseline, 8 bits stay baseline, 12 bits are written with the extended process and 16 bits
// losslessly with first-order prediction. DCMTK's dcmdjpeg and GDCM (through pydicom) trust the
// UID and decode the file to the source within the process's loss, dciodvfy finds nothing wrong,
// and both our readers give DCMTK's samples. The same holds when a baseline file is updated with
// deeper frames: the file then names the new stream's process.
TEST(DicomWritingOracle, JpegFilesNameTheProcessOfTheirStreams)
{
  velor::testing::TempSystemRoot folder;
  Acquisition acquisition;
  struct Case
  {
    uint32_t bits;
    TransferSyntax::Enum asked;
    const char* uid;
    uint32_t tolerance; // the largest sample error, at the ramp's sharp edges (33 and 28 seen)
    bool update;        // written over an 8-bit baseline file, keeping its syntax code
  } cases[] = {
      {8, TransferSyntax::JPEGBaseline_Process1, "1.2.840.10008.1.2.4.50", 40, false},
      {12, TransferSyntax::JPEGBaseline_Process1, "1.2.840.10008.1.2.4.51", 64, false},
      {16, TransferSyntax::JPEGBaseline_Process1, "1.2.840.10008.1.2.4.70", 0, false},
      {12, TransferSyntax::JPEGBaseline_Process1, "1.2.840.10008.1.2.4.51", 64, true},
  };
  size_t pixelIndex = 0;
  for (const Case& c : cases) {
    const std::string name =
        std::to_string(c.bits) + "-" + std::to_string(c.asked) + (c.update ? "-update" : "");
    SCOPED_TRACE(name);
    const std::string path = folder / (name + ".dcm");
    if (c.update) {
      ImageDataRow* source =
          acquisition.AddImage(SOPClass::DigitalXRayImageStorage_ForPresentation, "DX", 1, 0, 8);
      ++pixelIndex;
      ASSERT_TRUE(WriteThroughType0(source, path + ".source", c.asked));
    }
    ImageDataRow* image =
        acquisition.AddImage(SOPClass::DigitalXRayImageStorage_ForPresentation, "DX", 1, 0, c.bits);
    if (c.update) {
      std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(DataAdapterType::EtiamFile, path));
      ASSERT_NE(adapter, nullptr);
      const TransferSyntax::Enum fileSyntax = TransferSyntax::Unknown;
      ASSERT_TRUE(adapter->WriteInstanceWithParents(image, path + ".source", &fileSyntax, nullptr));
    } else {
      ASSERT_TRUE(WriteThroughType0(image, path, c.asked));
    }
    const std::string raw = folder / (name + ".raw");
    velor::testing::WriteFileBytes(raw, acquisition.PixelBytes(pixelIndex++, 1));

    const auto dump = velor::testing::RunProgram({"dcmdump", "-q", "-Un", "+P", "0002,0010", path});
    ASSERT_TRUE(dump.Succeeded()) << dump.output;
    EXPECT_NE(dump.output.find(std::string("[") + c.uid + "]"), std::string::npos) << dump.output;
    const std::string native = folder / (name + "-native.dcm");
    const auto decompressed = velor::testing::RunProgram({"dcmdjpeg", path, native});
    ASSERT_TRUE(decompressed.Succeeded()) << decompressed.output;
    const std::string tool = folder / (name + "-dcmtk.raw");
    const auto facts = velor::testing::RunPython(
        kJpegFacts, {path, native, raw, c.uid, std::to_string(c.tolerance), tool});
    EXPECT_TRUE(facts.Succeeded()) << facts.output;
    const auto iod = velor::testing::RunProgram({"dciodvfy", "-new", path});
    ASSERT_TRUE(iod.started);
    EXPECT_TRUE(Errors(iod.output).empty()) << iod.output;

    const std::string toolBytes = velor::testing::ReadFileBytes(tool);
    std::vector<uint32_t> dcmtk;
    for (size_t i = 0; i + 1 < toolBytes.size(); i += 2)
      dcmtk.push_back(static_cast<uint8_t>(toolBytes[i]) |
                      uint32_t{static_cast<uint8_t>(toolBytes[i + 1])} << 8);
    ASSERT_EQ(dcmtk.size(), 48u * 64u);
    for (int32_t type : {DataAdapterType::EtiamFile, DataAdapterType::SolvexFile}) {
      SCOPED_TRACE(type);
      EXPECT_EQ(ReadBackSamples(type, path), dcmtk);
    }
  }
}

// A file says whether its samples went through a lossy compression: "01" with the ratio of the
// native bytes to the stored ones and the method for JPEG baseline and extended, "00" without a
// ratio for the lossless syntaxes (JPEG 2000 included: our code streams are reversible). A file
// read back and written again keeps what it said: written natively it stays "01" with its ratio
// and method, compressed again with loss it gets a second ratio and method after them. pydicom
// reads the values and works out the ratio from the stored streams, dcmdump reads the flag, and
// dciodvfy finds no error.
TEST(DicomWritingOracle, LossyFilesSayLossyWithRatioAndMethod)
{
  velor::testing::TempSystemRoot folder;
  Acquisition acquisition;
  struct Case
  {
    const char* name;
    const char* source; // a file of an earlier case, read back and written again; or null
    uint32_t bits;
    TransferSyntax::Enum syntax;
    const char* uid;
    const char* flag;
    const char* methods;
  } cases[] = {
      {"baseline", nullptr, 8, TransferSyntax::JPEGBaseline_Process1, "1.2.840.10008.1.2.4.50",
       "01", "ISO_10918_1"},
      {"extended", nullptr, 12, TransferSyntax::JPEGExtended_Process2_4, "1.2.840.10008.1.2.4.51",
       "01", "ISO_10918_1"},
      {"lossless-jpeg", nullptr, 16, TransferSyntax::JPEGBaseline_Process1,
       "1.2.840.10008.1.2.4.70", "00", "-"},
      {"j2k", nullptr, 12, TransferSyntax::JPEG2000ImageCompression, "1.2.840.10008.1.2.4.91", "00",
       "-"},
      {"j2k-lossless", nullptr, 12, TransferSyntax::JPEG2000ImageCompressionLosslessOnly,
       "1.2.840.10008.1.2.4.90", "00", "-"},
      {"native", nullptr, 12, TransferSyntax::ExplicitVRLittleEndian, "1.2.840.10008.1.2.1", "00",
       "-"},
      {"baseline-native", "baseline", 8, TransferSyntax::ExplicitVRLittleEndian,
       "1.2.840.10008.1.2.1", "01", "ISO_10918_1"},
      {"baseline-again", "baseline", 8, TransferSyntax::JPEGBaseline_Process1,
       "1.2.840.10008.1.2.4.50", "01", "ISO_10918_1\\ISO_10918_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / (std::string(c.name) + ".dcm");
    PatientDataSet read;
    ImageDataRow* image = nullptr;
    if (c.source != nullptr) {
      image = dynamic_cast<ImageDataRow*>(
          ReadThrough(DataAdapterType::EtiamFile, folder / (std::string(c.source) + ".dcm"), read));
    } else {
      image = acquisition.AddImage(SOPClass::DigitalXRayImageStorage_ForPresentation, "DX", 1, 0,
                                   c.bits);
    }
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(WriteThroughType0(image, path, c.syntax));

    const auto syntax =
        velor::testing::RunProgram({"dcmdump", "-q", "-Un", "+P", "0002,0010", path});
    EXPECT_NE(syntax.output.find(std::string("[") + c.uid + "]"), std::string::npos)
        << syntax.output;
    const auto flag = velor::testing::RunProgram({"dcmdump", "-q", "+P", "0028,2110", path});
    EXPECT_EQ(flag.output.rfind(std::string("(0028,2110) CS [") + c.flag + "]", 0), 0u)
        << flag.output;
    const std::string earlier =
        c.source != nullptr ? std::string(folder / (std::string(c.source) + ".dcm")) : "-";
    const auto facts = velor::testing::RunPython(kLossyFacts, {path, c.flag, c.methods, earlier});
    EXPECT_TRUE(facts.Succeeded()) << facts.output;
    const auto iod = velor::testing::RunProgram({"dciodvfy", "-new", path});
    ASSERT_TRUE(iod.started);
    EXPECT_TRUE(Errors(iod.output).empty()) << iod.output;
  }
}

// An enhanced X-ray 3-D image of three slices with every group the writer knows set: the
// volume attributes, one reconstruction and one acquisition, the shared functional groups and
// each slice's content and position.
XRay3DCraniofacialImageDataRow* AddVolume(Acquisition& acquisition, uint32_t slices)
{
  auto* volume = dynamic_cast<XRay3DCraniofacialImageDataRow*>(
      acquisition.AddImage(SOPClass::XRay3DCraniofacialImageStorage, "CT", slices));
  if (volume == nullptr)
    return nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  acquisition.set_.GetSeriesOfInstance(volume, series);
  acquisition.set_.GetEquipmentOfSeries(series, equipment);
  if (auto* volumeSeries = dynamic_cast<XRay3DCraniofacialSeriesDataRow*>(series))
    volumeSeries->FrameOfReferenceUID.SetValue("2.25.4719306.9.2");
  equipment->DeviceSerialNumber.SetText("SN-1");
  equipment->SoftwareVersions[0].SetText("1.0");
  // An enhanced image has no patient orientation of its own: the planes give it.
  volume->PatientOrientation.Clear();
  volume->ImageType.FromString("DERIVED\\PRIMARY\\VOLUME\\NONE");
  volume->PixelPresentation.FromString("MONOCHROME");
  volume->VolumetricProperties.FromString("VOLUME");
  volume->VolumeBasedCalculationTechnique.FromString("NONE");
  volume->ContentQualification.FromString("PRODUCT");
  volume->PresentationLUTShape.FromString("IDENTITY");
  volume->LossyImageCompression.FromString("00");
  volume->BurnedInAnnotation.FromString("NO");
  volume->RepresentativeFrameNumber.SetValue(static_cast<int>(slices + 1) / 2);

  XRay3DReconstructionDataType& reconstruction = volume->XRay3DReconstructionSequence[0];
  reconstruction.ApplicationName.SetText("Recon");
  reconstruction.ApplicationVersion.SetText("1.0");
  reconstruction.ApplicationManufacturer.SetText("Solvex");
  reconstruction.AlgorithmType.FromString("FILTER_BACK_PROJ");
  reconstruction.AcquisitionIndex.FromString("1");

  XRay3DCraniofacialAcquisitionDataType& exposure = volume->XRay3DAcquisitionSequence[0];
  exposure.KVP.SetValue(90.0);
  exposure.XRayTubeCurrentInMA.SetValue(8.0);
  exposure.ExposureTimeInMs.SetValue(12000.0);
  exposure.StartAcquisitionDateTime.ParseDateTime("20261216101500");
  exposure.AcquisitionNumber.SetValue(1);
  exposure.Solvex_ProgramNumber.SetValue(12);
  exposure.DetectorType.FromString("SCINTILLATOR");

  XRay3DCraniofacialFunctionalGroupsDataType& shared =
      volume->SharedFunctionalGroupsSequence.GetItem();
  shared.PixelMeasures.GetItem().PixelSpacing.FromString("0.2\\0.25");
  shared.PixelMeasures.GetItem().SliceThickness.SetValue(0.3);
  shared.PlaneOrientation.GetItem().ImageOrientationPatient.FromString("1\\0\\0\\0\\1\\0");
  shared.FrameAnatomy.GetItem().FrameLaterality.FromString("U");
  shared.FrameAnatomy.GetItem().AnatomicRegionSequence.SetFromValue(AnatomicRegion::JawRegion);
  shared.FrameVOILUT.GetItem().Windows[0].Center.SetValue(2048.0);
  shared.FrameVOILUT.GetItem().Windows[0].Width.SetValue(4096.0);
  RescaleDataType& rescale = shared.PixelValueTransformation.GetItem();
  rescale.Intercept.SetValue(0.0);
  rescale.Slope.SetValue(1.0);
  rescale.RescaleType.FromString("US");
  XRay3DFrameTypeDataType& frameType = shared.XRay3DFrameType.GetItem();
  frameType.FrameType.FromString("DERIVED\\PRIMARY\\VOLUME\\NONE");
  frameType.ReconstructionIndex.SetValue(1);
  frameType.PixelPresentation.FromString("MONOCHROME");
  frameType.VolumetricProperties.FromString("VOLUME");
  frameType.VolumeBasedCalculationTechnique.FromString("NONE");
  for (unsigned number = 0; number < slices; ++number) {
    XRay3DCraniofacialFunctionalGroupsDataType& slice =
        volume->PerFrameFunctionalGroupsSequence[number];
    slice.FrameContent.GetItem().FrameComments.SetText("Slice " + std::to_string(number + 1));
    auto& position = slice.PlanePosition.GetItem().ImagePositionPatient;
    position[PositionCoordinates::X].SetValue(0.0);
    position[PositionCoordinates::Y].SetValue(0.0);
    position[PositionCoordinates::Z].SetValue(0.3 * number);
  }
  return volume;
}

// A number as a stream prints it; "-" when null.
template <typename T>
std::string Number(const NumberDataType<T>& value)
{
  if (value.IsNull())
    return "-";
  std::ostringstream text;
  text << value.GetValue();
  return text.str();
}

// What a reading of the volume gives, as one text per row part: two readings with equal texts
// have equal rows.
std::vector<std::string> VolumeFacts(const XRay3DCraniofacialImageDataRow& volume,
                                     const Acquisition& acquisition)
{
  std::vector<std::string> facts;
  const auto& shared = volume.SharedFunctionalGroupsSequence.GetItem();
  facts.push_back("type " + volume.ImageType.ToString(DicomValueSeparator) + " " +
                  volume.PixelPresentation.ToString() + " " +
                  volume.VolumetricProperties.ToString() + " " +
                  volume.ContentQualification.ToString() + " representative " +
                  Number(volume.RepresentativeFrameNumber));
  facts.push_back(
      "shared " + shared.PixelMeasures.GetItem().PixelSpacing.ToString(DicomValueSeparator) + " " +
      Number(shared.PixelMeasures.GetItem().SliceThickness) + " " +
      shared.PlaneOrientation.GetItem().ImageOrientationPatient.ToString(DicomValueSeparator) +
      " " + shared.FrameAnatomy.GetItem().FrameLaterality.ToString() + " " +
      shared.FrameAnatomy.GetItem().AnatomicRegionSequence.ToString() + " " +
      Number(shared.FrameVOILUT.GetItem().Windows.GetValueAt(0).Center) + " " +
      shared.XRay3DFrameType.GetItem().FrameType.ToString(DicomValueSeparator));
  facts.push_back("rescale " + Number(volume.ImagePixel.ModalityLUT.Rescale.Slope) + " " +
                  Number(volume.ImagePixel.ModalityLUT.Rescale.Intercept) + " " +
                  volume.ImagePixel.ModalityLUT.Rescale.RescaleType.ToString());
  for (const auto& [number, slice] : volume.PerFrameFunctionalGroupsSequence.GetElements())
    facts.push_back(
        "slice " + std::to_string(number) + " " +
        slice.FrameContent.GetItem().FrameComments.GetText(velor::core::Charset::Utf8) + " " +
        slice.PlanePosition.GetItem().ImagePositionPatient.ToString(DicomValueSeparator));
  for (const auto& [number, exposure] : volume.XRay3DAcquisitionSequence.GetElements())
    facts.push_back("acquisition " + Number(exposure.KVP) + " " +
                    Number(exposure.XRayTubeCurrentInMA) + " " + Number(exposure.ExposureTimeInMs) +
                    " " + Number(exposure.Solvex_ProgramNumber));
  for (const auto& [number, reconstruction] : volume.XRay3DReconstructionSequence.GetElements())
    facts.push_back("reconstruction " +
                    reconstruction.ApplicationName.GetText(velor::core::Charset::Utf8) + " " +
                    reconstruction.AlgorithmType.ToString());
  const FrameContainerDataType& frames = volume.ImagePixel.Frames;
  for (uint32_t number = 0; number < frames.GetFrameCount(); ++number) {
    const FrameContainerDataType::Frame* frame = frames.GetFrame(number);
    const bool same =
        frame != nullptr && std::string(reinterpret_cast<const char*>(frame->GetPlaneData(0u)),
                                        static_cast<size_t>(frame->GetTotalSize())) ==
                                acquisition.PixelBytes(number, 1);
    facts.push_back("frame " + std::to_string(number) + (same ? " as written" : " differs"));
  }
  return facts;
}

// A volume of three slices, and one of a single slice, which counts its frame all the same.
TEST(DicomWritingOracle, EnhancedVolumeIsWrittenAndReadBack)
{
  for (uint32_t slices : {3u, 1u}) {
    SCOPED_TRACE(slices);
    velor::testing::TempSystemRoot folder;
    Acquisition acquisition;
    XRay3DCraniofacialImageDataRow* volume = AddVolume(acquisition, slices);
    ASSERT_NE(volume, nullptr);
    const std::string path = folder / "volume.dcm";
    ASSERT_TRUE(WriteThroughType0(volume, path));
    const std::string raw = folder / "volume.raw";
    velor::testing::WriteFileBytes(raw, acquisition.PixelBytes(0, slices));

    const auto facts = velor::testing::RunPython(kVolumeFacts, {path, raw, std::to_string(slices)});
    EXPECT_TRUE(facts.Succeeded()) << facts.output;
    const auto iod = velor::testing::RunProgram({"dciodvfy", "-new", path});
    ASSERT_TRUE(iod.started);
    EXPECT_TRUE(Errors(iod.output).empty()) << iod.output;
    const auto dump = velor::testing::RunProgram({"dcmdump", "-q", "+P", "0028,0008", path});
    EXPECT_EQ(dump.output.rfind("(0028,0008) IS [" + std::to_string(slices) + "]", 0), 0u)
        << dump.output;

    // Both readers give the rows back alike, and as written.
    std::vector<std::vector<std::string>> readings;
    for (int32_t type : {DataAdapterType::EtiamFile, DataAdapterType::SolvexFile}) {
      SCOPED_TRACE(type);
      PatientDataSet target;
      std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(type, path));
      ASSERT_NE(adapter, nullptr);
      DataCollection<InstanceDataRow*> instances;
      DataFillOptions flags = 0x200;
      int32_t firstFrame = 0, alignment = 1, interleave = 0, sopClass = 0;
      ASSERT_TRUE(
          adapter->Fill(&target, instances, &flags, firstFrame, alignment, interleave, sopClass));
      auto* back = dynamic_cast<XRay3DCraniofacialImageDataRow*>(instances.GetFirst());
      ASSERT_NE(back, nullptr);
      readings.push_back(VolumeFacts(*back, acquisition));
    }
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0], readings[1]);
    const std::string slicesText[] = {
        "slice 0 Slice 1 0.00000000E+00\\0.00000000E+00\\0.00000000E+00",
        "slice 1 Slice 2 0.00000000E+00\\0.00000000E+00\\3.00000000E-01",
        "slice 2 Slice 3 0.00000000E+00\\0.00000000E+00\\6.00000000E-01"};
    std::vector<std::string> expected = {
        "type DERIVED\\PRIMARY\\VOLUME\\NONE MONOCHROME VOLUME PRODUCT representative " +
            std::to_string((slices + 1) / 2),
        // Lists as the data model prints them.
        "shared 2.00000000E-01\\2.50000000E-01 0.3 1.00000000E+00\\0.00000000E+00\\0.00000000E+00"
        "\\0.00000000E+00\\1.00000000E+00\\0.00000000E+00 U 661005 2048 "
        "DERIVED\\PRIMARY\\VOLUME\\NONE",
        "rescale 1 0 US"};
    expected.insert(expected.end(), slicesText, slicesText + slices);
    expected.push_back("acquisition 90 8 12000 12");
    expected.push_back("reconstruction Recon FILTER_BACK_PROJ");
    for (uint32_t number = 0; number < slices; ++number)
      expected.push_back("frame " + std::to_string(number) + " as written");
    EXPECT_EQ(readings[0], expected);
  }
}
} // namespace
