// Files written through type 0 checked by tools we did not write: pydicom reads the meta group,
// the private creators and the pixels; dciodvfy checks each file against its IOD; dcentvfy checks
// that the files of one acquisition agree on patient, study and series.
#include "foundations/dicom/writing/tests/AcquisitionRows.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
using namespace velor::dicomwriting::testing;

const std::string kFacts = std::string(VELOR_TEST_DIR) + "/oracle/written_file_facts.py";

// dciodvfy's messages that are not faults of the files, each with its reason.
const char* const kAllowed[] = {
    // The intra-oral controller always writes Primary Anatomic Structure Sequence, as an empty
    // sequence when the image names no tooth; dciodvfy wants it only for the regions of single
    // teeth, and then with items. The other kinds never write it empty.
    "</PrimaryAnatomicStructureSequence(0008,2228)> -",
};

// The lines of dciodvfy's output that report an error and are not allowed.
std::vector<std::string> Errors(const std::string& output)
{
  std::vector<std::string> errors;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Error", 0) != 0)
      continue;
    bool allowed = false;
    for (const char* text : kAllowed)
      allowed = allowed || line.find(text) != std::string::npos;
    if (!allowed)
      errors.push_back(line);
  }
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
  };
  const Kind kinds[] = {
      {SOPClass::ComputedRadiographyImageStorage, "CR", "IlmoDentalPrivate"},
      {SOPClass::DigitalXRayImageStorage_ForPresentation, "DX", "SOLVEX"},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, "IO", "SOLVEX"},
      {SOPClass::CTImageStorage, "CT", "SOLVEX"},
  };
  std::vector<std::string> files;
  size_t pixelIndex = 0;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.modality);
    ImageDataRow* image = acquisition.AddImage(kind.sopClass, kind.modality);
    if (auto* dx = dynamic_cast<DxImageDataRow*>(image))
      dx->Solvex_ProgramNumber.SetValue(7);
    if (auto* ct = dynamic_cast<CtImageDataRow*>(image))
      ct->Solvex_ProgramNumber.SetValue(7);
    const std::string path = folder / (std::string(kind.modality) + ".dcm");
    ASSERT_TRUE(WriteThroughType0(image, path));
    files.push_back(path);
    const std::string raw = folder / (std::string(kind.modality) + ".raw");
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

// Explicit VR big endian: the samples are swapped once, on the way into the file, so pydicom
// reads the source values and dciodvfy finds the file sound.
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
  }
}
} // namespace
