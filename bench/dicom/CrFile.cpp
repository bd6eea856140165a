// The benchmark's CR image: the header of an acquired plate-scanner image (meta group, patient,
// study, series, equipment, CR image and private elements, a code sequence) and 16-bit pixels.
#include "bench/dicom/DicomBenchRows.h"
#include "foundations/dicomwire/wire/DicomTag.h"
#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velor::bench::dicom {

namespace {

namespace tags = velor::dicom::tags;

// With kColumns this gives 2370 * 1920 * 2 = 9,100,800 bytes of pixels, the "about 9 MB" of the
// inputs. AddWritingRows repeats both numbers as literals, so change them together to keep the
// reading and writing rows comparable.
constexpr uint16_t kRows = 2370;
constexpr uint16_t kColumns = 1920;

void Text(testing::DicomByteBuilder& b, velor::dicom::Tag tag, const char* vr, std::string text)
{
  b.Text(tag.group, tag.element, vr, std::move(text));
}

} // namespace

// Appends the elements in ascending tag order, as DICOM requires of a data set, so a new element
// has to go in at its sorted place. Main calls this before it measures the file's size and
// registers the rows.
void MakeCrFile(const std::string& path)
{
  testing::DicomByteBuilder ds(true, false);
  Text(ds, tags::SpecificCharacterSet, "CS", "ISO_IR 100");
  // The escaped pair is a single backslash in the file, the separator between the values of one
  // element.
  Text(ds, tags::ImageType, "CS", "ORIGINAL\\PRIMARY");
  Text(ds, tags::SOPClassUID, "UI", "1.2.840.10008.5.1.4.1.1.1");
  Text(ds, tags::SOPInstanceUID, "UI", "2.25.4719306.2.1234567890.1");
  Text(ds, tags::StudyDate, "DA", "20261216");
  Text(ds, tags::ContentDate, "DA", "20261216");
  Text(ds, tags::StudyTime, "TM", "120000");
  Text(ds, tags::ContentTime, "TM", "120001");
  Text(ds, tags::AccessionNumber, "SH", "");
  Text(ds, tags::Modality, "CS", "CR");
  Text(ds, tags::Manufacturer, "LO", "Maker");
  Text(ds, tags::InstitutionName, "LO", "Dental Practice");
  Text(ds, tags::ReferringPhysiciansName, "PN", "");
  Text(ds, tags::StationName, "SH", "STATION1");
  Text(ds, tags::ManufacturersModelName, "LO", "Plate Scanner");
  // A code sequence of one item.
  ds.U16(tags::AnatomicRegionSequence.group).U16(tags::AnatomicRegionSequence.element);
  // In explicit VR, SQ takes the long header: two reserved zero bytes, then a 32-bit length.
  ds.bytes.insert(ds.bytes.end(), {'S', 'Q', 0, 0});
  // Undefined length: a reader finds the end of the sequence only by its delimiter.
  ds.U32(0xFFFFFFFFu);
  ds.U16(0xFFFE).U16(0xE000).U32(0xFFFFFFFFu);
  Text(ds, tags::CodeValue, "SH", "T-D1213");
  Text(ds, tags::CodingSchemeDesignator, "SH", "SRT");
  Text(ds, tags::CodeMeaning, "LO", "Jaw region");
  // Closes the item, then the sequence. Without both delimiters the patient elements below would
  // be read as part of the item.
  ds.U16(0xFFFE).U16(0xE00D).U32(0);
  ds.U16(0xFFFE).U16(0xE0DD).U32(0);
  Text(ds, tags::PatientsName, "PN", "Doe^Jane");
  Text(ds, tags::PatientID, "LO", "P000123");
  Text(ds, tags::PatientsBirthDate, "DA", "19800101");
  Text(ds, tags::PatientsSex, "CS", "F");
  Text(ds, tags::BodyPartExamined, "CS", "JAW");
  Text(ds, tags::DeviceSerialNumber, "LO", "SN-0042");
  Text(ds, tags::SoftwareVersions, "LO", "7.0.0.0");
  Text(ds, tags::ImagerPixelSpacing, "DS", "0.0400\\0.0400");
  Text(ds, tags::PlateType, "SH", "SIZE2");
  Text(ds, tags::StudyInstanceUID, "UI", "2.25.4719306.4.1234567890");
  Text(ds, tags::SeriesInstanceUID, "UI", "2.25.4719306.3.1234567890");
  Text(ds, tags::StudyID, "SH", "1");
  Text(ds, tags::SeriesNumber, "IS", "1");
  Text(ds, tags::InstanceNumber, "IS", "1");
  Text(ds, tags::PatientOrientation, "CS", "");
  ds.Short(tags::SamplesPerPixel.group, tags::SamplesPerPixel.element, 1);
  Text(ds, tags::PhotometricInterpretation, "CS", "MONOCHROME2");
  ds.Short(tags::Rows.group, tags::Rows.element, kRows);
  ds.Short(tags::Columns.group, tags::Columns.element, kColumns);
  Text(ds, tags::PixelSpacing, "DS", "0.0400\\0.0400");
  ds.Short(tags::BitsAllocated.group, tags::BitsAllocated.element, 16);
  ds.Short(tags::BitsStored.group, tags::BitsStored.element, 16);
  // The highest bit counts from 0, so it is BitsStored - 1.
  ds.Short(tags::HighBit.group, tags::HighBit.element, 15);
  ds.Short(tags::PixelRepresentation.group, tags::PixelRepresentation.element, 0);
  // Centre 32768 and width 65536 span the whole unsigned 16-bit range.
  Text(ds, tags::WindowCenter, "DS", "32768");
  Text(ds, tags::WindowWidth, "DS", "65536");
  Text(ds, tags::RescaleIntercept, "DS", "0");
  Text(ds, tags::RescaleSlope, "DS", "1");
  Text(ds, tags::LossyImageCompression_0028, "CS", "00");

  std::vector<uint8_t> pixels(size_t{kRows} * kColumns * 2);
  // A fixed multiplicative pattern, so every run writes identical pixels without a stored image:
  // byte 0 is 0, byte 1 is 187, byte 2 is 119.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  ds.U16(tags::PixelData.group).U16(tags::PixelData.element);
  ds.bytes.insert(ds.bytes.end(), {'O', 'W', 0, 0});
  // The 9,100,800 bytes would overflow a 16-bit length; OW has a 32-bit one.
  ds.U32(static_cast<uint32_t>(pixels.size()));
  ds.bytes.insert(ds.bytes.end(), pixels.begin(), pixels.end());
  // The UID names explicit VR little endian, which the headers written by hand above must match.
  testing::WriteFileBytes(path, testing::DicomPartTenFile("1.2.840.10008.1.2.1", ds.bytes));
}

} // namespace velor::bench::dicom
