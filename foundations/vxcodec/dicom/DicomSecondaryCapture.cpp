/*
 * Encodes a pixel buffer as a DICOM file: a preamble, then elements in explicit VR little endian
 * driven by one ordered table. Each table row names a tag, a VR and a value source; the source
 * selects what is taken from the per-file values, and the encoded elements collect in a group
 * buffer that is flushed behind its length element. The table is walked twice, first for every
 * group except the pixel group and then for the pixel group alone, so the interleaved pixel block
 * is built only after the descriptive elements are on disk. Date, time and UIDs are fixed before
 * the first walk, so rows that repeat them agree.
 */
#include "foundations/vxcodec/dicom/DicomSecondaryCapture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "foundations/core/ByteOrder.h"
#include "foundations/dicomwire/wire/DicomTag.h"
#include "foundations/dicomwire/wire/SopClass.h"
#include "foundations/dicomwire/wire/TransferSyntax.h"
#include "foundations/vxcodec/dicom/VXImageInterlacerDICOM.h"

using namespace velor::vxcodec;

namespace {

namespace wire = velor::dicom;
namespace tags = velor::dicom::tags;
using wire::Vr;

// Serves both as the implementation class UID and as the prefix of the generated UIDs, so its
// length counts toward the 64-character UID limit.
const char kRoot[] = "2.25.71395028461730592846";

// A number unique to this file: the clock, the process's random source and a counter mixed
// together, kept below 10^18 and without a leading zero so the UID component is valid.
std::string UniqueComponent()
{
  // Shared by all threads of the process; the atomic increment gives each call its own count even
  // when two calls read the same clock value.
  static std::atomic<uint64_t> counter{0};
  // Drawn from the random device once, on the first call; initialisation of a local static is
  // thread-safe.
  static const uint64_t seed = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  // Multiplying by an odd constant modulo 2^64 maps different counts to different values while
  // spreading small counts over the high bits.
  uint64_t x = seed ^
               static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
               (++counter * 0x9E3779B97F4A7C15ull);
  // splitmix64 finaliser
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // The remainder lies in 0 to 9 * 10^17 - 1, so the sum runs from 10^17 to 10^18 - 1: always 18
  // digits, with a nonzero first digit.
  const uint64_t low = 100000000000000000ull; // 10^17
  return std::to_string(low + x % (9 * low));
}

} // namespace

namespace velor::vxcodec {

// Encodes tag, VR letters, length and value in that order. The fit check comes before the first
// append, so a refused element leaves the group buffer usable as it was.
bool DicomAppendElement(std::string& group, uint16_t groupNumber, uint16_t element, Vr vr,
                        const void* value, uint32_t length)
{
  if (!wire::LengthFits(vr, length))
    return false;
  // The length field must count the pad byte too: a 5-byte value is announced as 6, and one
  // padding byte follows it below.
  const uint32_t padded = length + (length & 1u);
  velor::core::AppendLittle<uint16_t>(group, groupNumber);
  velor::core::AppendLittle<uint16_t>(group, element);
  group.append(wire::VrLetters(vr), 2);
  // The long form puts two reserved zero bytes before a 32-bit length, for a 12-byte element
  // header; the short form has a 16-bit length and an 8-byte header.
  if (wire::HasLongLength(vr)) {
    velor::core::AppendLittle<uint16_t>(group, 0);
    velor::core::AppendLittle<uint32_t>(group, padded);
  } else {
    velor::core::AppendLittle<uint16_t>(group, static_cast<uint16_t>(padded));
  }
  // An empty element is just its header, and the value pointer is not read then.
  if (length != 0)
    group.append(static_cast<const char*>(value), length);
  // Odd values are padded to even length: text with a space, UIDs and binary values with a
  // zero byte.
  if ((length & 1u) != 0)
    group.push_back(wire::Traits(vr).padding);
  return true;
}

bool DicomAppendText(std::string& group, uint16_t groupNumber, uint16_t element, Vr vr,
                     const std::string& text)
{
  return DicomAppendElement(group, groupNumber, element, vr, text.data(),
                            static_cast<uint32_t>(text.size()));
}

// Converts the number to little-endian bytes first, so the result does not depend on the host's
// byte order. For US only the low 16 bits are kept, so callers must pass values up to 65535.
bool DicomAppendBinary(std::string& group, uint16_t groupNumber, uint16_t element, Vr vr,
                       uint32_t value)
{
  std::string bytes;
  if (vr == Vr::US)
    velor::core::AppendLittle<uint16_t>(bytes, static_cast<uint16_t>(value));
  else
    velor::core::AppendLittle<uint32_t>(bytes, value);
  return DicomAppendElement(group, groupNumber, element, vr, bytes.data(),
                            static_cast<uint32_t>(bytes.size()));
}

// The length element holds the number of bytes that follow it and does not count itself, which is
// why the group has to be complete in memory before anything of it is written.
bool DicomWriteGroup(FILE* file, uint16_t groupNumber, const std::string& group)
{
  std::string header;
  DicomAppendBinary(header, groupNumber, tags::GroupLength_0000.element, Vr::UL,
                    static_cast<uint32_t>(group.size()));
  return std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
         std::fwrite(group.data(), 1, group.size(), file) == group.size();
}

} // namespace velor::vxcodec

// Each call yields a new study, so call it once per file and reuse the result: the instance UID
// appears in both the meta information and the data set and must match. The longest of the three,
// the instance UID, has 25 + 1 + 18 + 2 + 8 = 54 characters.
velor::vxcodec::DicomSecondaryCaptureUids velor::vxcodec::DicomMakeSecondaryCaptureUids()
{
  // Same shape under the root as before, with a component of its own for every file.
  const std::string base = std::string(kRoot) + "." + UniqueComponent() + ".1";
  velor::vxcodec::DicomSecondaryCaptureUids uids;
  uids.study = base;
  uids.series = base + ".17";
  uids.instance = base + ".17.1.17";
  return uids;
}

namespace {

// Where the value of a written element comes from.
enum class ValueFrom
{
  Text,     // the row's fixed text
  Version,  // the file meta information version, bytes 00 01
  Date,     // today
  Time,     // now
  StudyUid, // the file's study, series and instance UIDs
  SeriesUid,
  InstanceUid,
  Samples, // the buffer's geometry
  Photometric,
  PlanarConfiguration, // written for colour buffers only
  Rows,
  Columns,
  ContainerBits,
  Bits,
  HighBit,
  Zero,
  Pixels, // the interleaved pixel block
};

// Describes one table entry. The text is read only for rows whose source is Text, and must then be
// a null-terminated string, empty rather than null for an element without a value.
struct ElementRow
{
  wire::Tag tag;
  Vr vr;
  ValueFrom from;
  const char* text = nullptr;
};

// Every element of the file in order; a group's length element is written before its first
// element. Besides the fixed values, the attributes a Secondary Capture image must carry even
// when unknown (accession number, manufacturer, study id, patient orientation, laterality) are
// written empty, so that DICOM validators accept the file.
const ElementRow kElements[] = {
    {tags::FileMetaInformationVersion, Vr::OB, ValueFrom::Version},
    {tags::MediaStorageSOPClassUID, Vr::UI, ValueFrom::Text,
     wire::kSecondaryCaptureImageStorage.data()},
    {tags::MediaStorageSOPInstanceUID, Vr::UI, ValueFrom::InstanceUid},
    {tags::TransferSyntaxUID, Vr::UI, ValueFrom::Text,
     wire::Syntax(wire::TransferSyntaxId::ExplicitVRLittleEndian).uid.data()},
    {tags::ImplementationClassUID, Vr::UI, ValueFrom::Text, kRoot},
    {tags::ImplementationVersionName, Vr::SH, ValueFrom::Text, "VXImage DICOM"},
    {tags::ImageType, Vr::CS, ValueFrom::Text, "DERIVED\\PRIMARY"},
    {tags::InstanceCreationDate, Vr::DA, ValueFrom::Date},
    {tags::InstanceCreationTime, Vr::TM, ValueFrom::Time},
    {tags::SOPClassUID, Vr::UI, ValueFrom::Text, wire::kSecondaryCaptureImageStorage.data()},
    {tags::SOPInstanceUID, Vr::UI, ValueFrom::InstanceUid},
    {tags::StudyDate, Vr::DA, ValueFrom::Date},
    {tags::ContentDate, Vr::DA, ValueFrom::Date},
    {tags::StudyTime, Vr::TM, ValueFrom::Time},
    {tags::ContentTime, Vr::TM, ValueFrom::Time},
    {tags::AccessionNumber, Vr::SH, ValueFrom::Text, ""},
    {tags::Modality, Vr::CS, ValueFrom::Text, "OT"},
    {tags::ConversionType, Vr::CS, ValueFrom::Text, "SI"},
    {tags::Manufacturer, Vr::LO, ValueFrom::Text, ""},
    {tags::ReferringPhysiciansName, Vr::PN, ValueFrom::Text, "Anonymized"},
    {tags::PatientsName, Vr::PN, ValueFrom::Text, "Anonymized"},
    {tags::PatientID, Vr::LO, ValueFrom::Text, "314159265"},
    {tags::PatientsBirthDate, Vr::DA, ValueFrom::Date},
    {tags::PatientsSex, Vr::CS, ValueFrom::Text, "M"},
    {tags::StudyInstanceUID, Vr::UI, ValueFrom::StudyUid},
    {tags::SeriesInstanceUID, Vr::UI, ValueFrom::SeriesUid},
    {tags::StudyID, Vr::SH, ValueFrom::Text, ""},
    {tags::SeriesNumber, Vr::IS, ValueFrom::Text, "1"},
    {tags::InstanceNumber, Vr::IS, ValueFrom::Text, "1"},
    {tags::PatientOrientation, Vr::CS, ValueFrom::Text, ""},
    {tags::Laterality, Vr::CS, ValueFrom::Text, ""},
    {tags::SamplesPerPixel, Vr::US, ValueFrom::Samples},
    {tags::PhotometricInterpretation, Vr::CS, ValueFrom::Photometric},
    {tags::PlanarConfiguration, Vr::US, ValueFrom::PlanarConfiguration},
    {tags::Rows, Vr::US, ValueFrom::Rows},
    {tags::Columns, Vr::US, ValueFrom::Columns},
    {tags::BitsAllocated, Vr::US, ValueFrom::ContainerBits},
    {tags::BitsStored, Vr::US, ValueFrom::Bits},
    {tags::HighBit, Vr::US, ValueFrom::HighBit},
    {tags::PixelRepresentation, Vr::US, ValueFrom::Zero},
    {tags::PixelData, Vr::OW, ValueFrom::Pixels},
};

// What the rows' values are made of for one file.
struct FileValues
{
  std::string date;
  std::string time;
  velor::vxcodec::DicomSecondaryCaptureUids uids;
  uint32_t channels = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t container = 0;
  uint32_t bits = 0;
  // Not owned, and null during the first walk; only the pixel row dereferences it, so it must be
  // set before the pixel group is written.
  const std::vector<uint8_t>* pixels = nullptr;
};

// Appends the row's element; false when it cannot be encoded.
bool AppendRow(std::string& group, const ElementRow& row, const FileValues& values)
{
  const uint16_t g = row.tag.group;
  const uint16_t e = row.tag.element;
  switch (row.from) {
  case ValueFrom::Text:
    return DicomAppendText(group, g, e, row.vr, row.text);
  case ValueFrom::Version: {
    const uint8_t version[2] = {0x00, 0x01};
    return DicomAppendElement(group, g, e, row.vr, version, sizeof version);
  }
  case ValueFrom::Date:
    return DicomAppendText(group, g, e, row.vr, values.date);
  case ValueFrom::Time:
    return DicomAppendText(group, g, e, row.vr, values.time);
  case ValueFrom::StudyUid:
    return DicomAppendText(group, g, e, row.vr, values.uids.study);
  case ValueFrom::SeriesUid:
    return DicomAppendText(group, g, e, row.vr, values.uids.series);
  case ValueFrom::InstanceUid:
    return DicomAppendText(group, g, e, row.vr, values.uids.instance);
  case ValueFrom::Samples:
    return DicomAppendBinary(group, g, e, row.vr, values.channels);
  case ValueFrom::Photometric:
    return DicomAppendText(group, g, e, row.vr, values.channels == 1 ? "MONOCHROME2" : "RGB");
  // A single-channel buffer appends nothing yet reports success, so the walk goes on; for three
  // channels the value 0 states that samples are interleaved pixel by pixel.
  case ValueFrom::PlanarConfiguration:
    return values.channels == 1 || DicomAppendBinary(group, g, e, row.vr, 0);
  case ValueFrom::Rows:
    return DicomAppendBinary(group, g, e, row.vr, values.height);
  case ValueFrom::Columns:
    return DicomAppendBinary(group, g, e, row.vr, values.width);
  case ValueFrom::ContainerBits:
    return DicomAppendBinary(group, g, e, row.vr, values.container);
  case ValueFrom::Bits:
    return DicomAppendBinary(group, g, e, row.vr, values.bits);
  // The high bit is counted from zero: 12 stored bits give 11.
  case ValueFrom::HighBit:
    return DicomAppendBinary(group, g, e, row.vr, values.bits - 1);
  case ValueFrom::Zero:
    return DicomAppendBinary(group, g, e, row.vr, 0);
  case ValueFrom::Pixels:
    return DicomAppendElement(group, g, e, row.vr, values.pixels->data(),
                              static_cast<uint32_t>(values.pixels->size()));
  }
  return false;
}

// The rows of one group at a time, each group after its length element: the pixel group or
// every other group.
bool WriteElements(FILE* file, const FileValues& values, bool pixelGroup)
{
  std::string group;
  const size_t count = std::size(kElements);
  for (size_t i = 0; i < count; ++i) {
    // Keeps a row when its membership of the pixel group matches the requested pass, so the two
    // passes together cover each row exactly once.
    if ((kElements[i].tag.group == tags::PixelData.group) != pixelGroup)
      continue;
    if (!AppendRow(group, kElements[i], values))
      return false;
    const uint16_t number = kElements[i].tag.group;
    // The group is flushed at its last row, recognised by the end of the table or a different
    // group number in the next row. Rows of one group must therefore stay adjacent in the table; a
    // split group would be written twice, each part with its own length element. The end test
    // comes first so that the next row is not read past the table.
    if (i + 1 == count || kElements[i + 1].tag.group != number) {
      if (!DicomWriteGroup(file, number, group))
        return false;
      group.clear();
    }
  }
  return true;
}

} // namespace

namespace velor::vxcodec {

// Checks the buffer before writing a byte. A failure after that returns false with the bytes
// already written left in the file, and the file stays open for the caller.
bool DicomWriteSecondaryCapture(void* user, FILE* file, VXBuffer2D* buffer,
                                VXImageProgressCallback callback)
{
  if (file == nullptr || buffer == nullptr)
    return false;
  const uint32_t channels = buffer->GetChannels();
  if (channels != 1 && channels != 3)
    return false;
  const uint32_t container = buffer->GetContainerBits();
  if (container != 8 && container != 16)
    return false;
  const int width = buffer->GetWidth();
  const int height = buffer->GetHeight();
  // Rows and Columns are 16-bit elements, hence the limit of 65535 on each side.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || !buffer->IsValid())
    return false;

  char date[40];
  char time[40];
  // The clock is read once so that date and time describe the same moment, even around midnight.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C calendar counts years from 1900 and months from 0, so both are shifted; the result has
  // eight digits without separators.
  std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  std::snprintf(time, sizeof time, "%02d%02d%02d.000", local.tm_hour, local.tm_min, local.tm_sec);

  char preamble[128] = {};
  if (std::fwrite(preamble, 1, sizeof preamble, file) != sizeof preamble ||
      std::fwrite("DICM", 1, 4, file) != 4)
    return false;

  FileValues values;
  values.date = date;
  values.time = time;
  values.uids = velor::vxcodec::DicomMakeSecondaryCaptureUids();
  values.channels = channels;
  values.width = static_cast<uint32_t>(width);
  values.height = static_cast<uint32_t>(height);
  values.container = container;
  values.bits = buffer->GetBits();
  if (!WriteElements(file, values, false))
    return false;

  // Pixel block: rows of interleaved samples, 16-bit samples as little-endian words.
  const size_t rowBytes = static_cast<size_t>(width) * (container / 8) * channels;
  // Rows follow each other without padding: 512 RGB pixels in 16-bit containers take 512 * 2 * 3 =
  // 3072 bytes. Only the block as a whole is padded to even length, when it is encoded.
  const size_t blockBytes = rowBytes * static_cast<size_t>(height);
  // The bound keeps the pixel group's length within 32 bits: the largest block plus its 12-byte
  // element header gives 0xFFFFFFFC.
  if (blockBytes > 0xFFFFFFF0u)
    return false;
  std::vector<uint8_t> block(blockBytes);
  // The sample type follows the container width, not the stored bits, so 12-bit samples in 16-bit
  // containers take the second branch. A false result ends the export before the pixel group is
  // started.
  const bool filled =
      container == 8
          ? VXImageInterlacerDICOM<uint8_t>(buffer, block.data(), rowBytes).Run(callback, user)
          : VXImageInterlacerDICOM<uint16_t>(buffer, block.data(), rowBytes).Run(callback, user);
  if (!filled)
    return false;

  // The block is a local that outlives the call below, so handing over its address is enough.
  values.pixels = &block;
  return WriteElements(file, values, true);
}

} // namespace velor::vxcodec
