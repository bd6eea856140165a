// The PX5120 quality-control acquisition program, simulated: "VemraDent.exe 1,given,family,id".
// It writes one DICOM file (Computed Radiography Image Storage, explicit VR little endian) per
// image of its scenario into the "Ready" folder below the registry's "ImagesPath", holder type
// and position in the maker's private block, and ends with the number of images.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

#include "platform/devices/DeviceFiles.h"
#include "platform/devices/Scenario.h"
#include "testing/DicomByteBuilder.h"

namespace {

using namespace velor::devices;
using velor::testing::DicomByteBuilder;

constexpr const char* kSoftwareKey = "Software\\Vemra\\VemraQC";
// Goes into both the file meta group and the data set, which have to name the same class.
constexpr const char* kCrImageStorage = "1.2.840.10008.5.1.4.1.1.1";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

// The generator is static, so it is seeded from the clock once and later calls continue its
// sequence. The result has at most 5 + 19 + 6 = 30 characters, within DICOM's limit of 64.
std::string NewUid()
{
  static std::mt19937_64 generator(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return "2.25." + std::to_string(generator() >> 1) + std::to_string(generator() % 1000000);
}

// The scenario's own text is written as it stands; otherwise the kind gives a short code.
std::string HolderType(const ScenarioImage& image)
{
  if (!image.kindText.empty())
    return image.kindText;
  switch (image.kind) {
  case RadiographKind::Intraoral:
    return "IO";
  case RadiographKind::Panoramic:
    return "PAN";
  case RadiographKind::Cephalometric:
    return "CEPH";
  }
  return {};
}

// Six significant digits keep the text within the 16 characters a DS value may have; 0.04 is
// written as "0.04".
std::string Decimal(double value)
{
  std::ostringstream text;
  text.precision(6);
  text << value;
  return text.str();
}

struct Patient
{
  std::string given;
  std::string family;
  std::string id;
};

// Builds one complete file in memory. The data set is put together first, then the meta group,
// then the group length, which depends on the size of the finished meta group. The study and
// series UIDs come from the caller, while the instance UID is new for each file.
std::vector<uint8_t> DicomFile(const ScenarioImage& image, const Patient& patient,
                               const std::string& studyUid, const std::string& seriesUid,
                               int number)
{
  const std::string instanceUid = NewUid();
  // Also decides between OB and OW for the pixel data below, so it has to agree with the sample
  // width SampleBytes produces.
  const uint32_t allocated = image.bits <= 8 ? 8 : 16;
  const RadiographShape shape{image.kind, image.width, image.height, image.bits, image.seed};
  const std::string samples = SampleBytes(MakeRadiograph(shape), image.bits);
  const char* body = image.kind == RadiographKind::Cephalometric ? "SKULL" : "JAW";

  DicomByteBuilder set(true, false);
  // DICOM wants elements in ascending tag order, so a new one must go in at its place. The private
  // creator at (0009,0011) reserves block 11, which is why the holder elements are 117B and 117C.
  // Pixel Spacing lists the row spacing first, so SpacingY comes before SpacingX. The High Bit
  // follows the stated Bits Stored unless given itself: BitsStored=10 alone gives 9. Rows and
  // Columns are 16-bit fields, which limits the sizes a scenario can state to 65535.
  set.Text(0x0008, 0x0005, "CS", "ISO_IR 100")
      .Text(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY")
      .Text(0x0008, 0x0016, "UI", kCrImageStorage)
      .Text(0x0008, 0x0018, "UI", instanceUid)
      .Text(0x0008, 0x0020, "DA", "20090128")
      .Text(0x0008, 0x0030, "TM", "101500")
      .Text(0x0008, 0x0050, "SH", "")
      .Text(0x0008, 0x0060, "CS", "CR")
      .Text(0x0008, 0x0070, "LO", "Vemra")
      .Text(0x0008, 0x0090, "PN", "")
      .Text(0x0008, 0x1090, "LO", "PX5120-QC")
      .Text(0x0009, 0x0011, "LO", "IlmoDentalPrivate")
      .Text(0x0009, 0x117B, "LO", HolderType(image))
      .Short(0x0009, 0x117C, static_cast<uint16_t>(image.holderPosition))
      .Text(0x0010, 0x0010, "PN", patient.family + "^" + patient.given)
      .Text(0x0010, 0x0020, "LO", patient.id)
      .Text(0x0010, 0x0030, "DA", "")
      .Text(0x0010, 0x0040, "CS", "")
      .Text(0x0018, 0x0015, "CS", body)
      .Text(0x0018, 0x5101, "CS", "")
      .Text(0x0020, 0x000D, "UI", studyUid)
      .Text(0x0020, 0x000E, "UI", seriesUid)
      .Text(0x0020, 0x0010, "SH", "1")
      .Text(0x0020, 0x0011, "IS", "1")
      .Text(0x0020, 0x0013, "IS", std::to_string(number))
      .Text(0x0020, 0x0020, "CS", "")
      .Short(0x0028, 0x0002, static_cast<uint16_t>(image.samplesPerPixel))
      .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
      .Short(0x0028, 0x0010, static_cast<uint16_t>(image.height))
      .Short(0x0028, 0x0011, static_cast<uint16_t>(image.width))
      .Text(0x0028, 0x0030, "DS", Decimal(image.spacingY) + "\\" + Decimal(image.spacingX))
      .Short(0x0028, 0x0100, static_cast<uint16_t>(allocated))
      .Short(0x0028, 0x0101, static_cast<uint16_t>(image.statedBitsStored.value_or(image.bits)))
      .Short(0x0028, 0x0102,
             static_cast<uint16_t>(
                 image.statedHighBit.value_or(image.statedBitsStored.value_or(image.bits) - 1)))
      .Short(0x0028, 0x0103, 0);
  // Size divided by height is the bytes in one row: 150 rows of 600 bytes with MissingRows=10 go
  // from 90000 to 84000. The height check avoids dividing by zero, and MissingRows must not exceed
  // the height.
  std::vector<uint8_t> pixels(samples.begin(), samples.end());
  // The description stays, the pixel data loses its last rows.
  if (image.height > 0)
    pixels.resize(pixels.size() - pixels.size() / image.height * image.missingRows);
  // DICOM values have an even length: a 5 by 5 image of 8 bits has 25 bytes and gets one zero
  // added.
  if (pixels.size() % 2 != 0)
    pixels.push_back(0);
  set.Element(0x7FE0, 0x0010, allocated == 8 ? "OB" : "OW", pixels);

  DicomByteBuilder meta(true, false);
  meta.Element(0x0002, 0x0001, "OB", {0, 1})
      .Text(0x0002, 0x0002, "UI", kCrImageStorage)
      .Text(0x0002, 0x0003, "UI", instanceUid)
      .Text(0x0002, 0x0010, "UI", kExplicitLittle)
      .Text(0x0002, 0x0012, "UI", "2.25.1234567")
      .Text(0x0002, 0x0013, "SH", "PX5120SIM");
  // The group length counts the meta bytes after this element, so it can only be made once meta is
  // complete. The low byte goes first: 300 becomes 2C 01 00 00. Two bytes are filled, so the group
  // must stay below 65536 bytes.
  DicomByteBuilder length(true, false);
  length.Element(0x0002, 0x0000, "UL",
                 {static_cast<uint8_t>(meta.bytes.size()),
                  static_cast<uint8_t>(meta.bytes.size() >> 8), 0, 0});

  // A DICOM file starts with a 128-byte preamble and "DICM"; the group length must then come
  // before the rest of the meta group.
  std::vector<uint8_t> file(128, 0);
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  file.insert(file.end(), length.bytes.begin(), length.bytes.end());
  file.insert(file.end(), meta.bytes.begin(), meta.bytes.end());
  file.insert(file.end(), set.bytes.begin(), set.bytes.end());
  return file;
}

} // namespace

int main(int argc, char** argv)
{
  const Scenario scenario = LoadScenario(ProgramFolder() / "scenario.ini");
  // Field 0 is the leading "1" and is not used. Absent fields become empty text, so a short or
  // missing argument still gives a run.
  const std::vector<std::string> fields = SplitFields(argc > 1 ? argv[1] : "");
  Patient patient;
  patient.given = fields.size() > 1 ? fields[1] : "";
  patient.family = fields.size() > 2 ? fields[2] : "";
  patient.id = fields.size() > 3 ? fields[3] : "";
  std::cout << "VemraDent: patient [" << patient.family << "] [" << patient.given << "] ["
            << patient.id << "]\n";

  const std::string images = MachineText(kSoftwareKey, "ImagesPath", "C:\\VemraQC\\Images");
  const std::filesystem::path ready = LocalPath(images + "\\Ready");
  std::error_code ec;
  // With the error code overload a failure does not throw, and the run goes on to its scenario's
  // ending.
  std::filesystem::create_directories(ready, ec);

  // Made once per run, so the images of a run share one study and one series.
  const std::string studyUid = NewUid();
  const std::string seriesUid = NewUid();
  const size_t count = scenario.images.size();
  for (size_t i = 0; i < count; ++i) {
    const ScenarioImage& image = scenario.images[i];
    const std::filesystem::path file = ready / ("IMAGE" + std::to_string(i + 1) + ".dcm");
    // The number is used up all the same: with image 1 skipped, the next file is still IMAGE2.dcm,
    // and the exit code counts both.
    if (!image.write) {
      std::cout << "skipped " << file.string() << "\n";
      continue;
    }
    const auto bytes = DicomFile(image, patient, studyUid, seriesUid, static_cast<int>(i + 1));
    WriteImageFile(file, std::string(bytes.begin(), bytes.end()), image);
  }
  EndRun(scenario, scenario.exitCode.value_or(static_cast<int>(count)));
}
