/*
 * Appends DICOM elements to one growing byte vector. Text and Short prepare a value and pass it to
 * Element, which writes tag, VR, length and value through U16 and U32, where the byte order is
 * applied. DicomPartTenFile puts a preamble and meta group before a finished data set.
 */
#include "testing/DicomByteBuilder.h"

#include "foundations/core/ByteOrder.h"
#include "foundations/dicomwire/wire/DicomVr.h"

namespace velor::testing {

namespace {

// The length form and padding come from the wire traits; letters no VR has (malformed fixtures)
// take the short form and a blank.
bool LongForm(const char* vr)
{
  const auto found = dicom::FindVr(vr[0], vr[1]);
  return found && dicom::HasLongLength(*found);
}

char Padding(const char* vr)
{
  const auto found = dicom::FindVr(vr[0], vr[1]);
  return found ? dicom::Traits(*found).padding : ' ';
}

} // namespace

DicomByteBuilder& DicomByteBuilder::Element(uint16_t group, uint16_t element, const char* vr,
                                            const std::vector<uint8_t>& value)
{
  // Group and element are ordered as two separate 16-bit numbers: big endian (7FE0,0010) is 7F E0
  // 00 10, little endian E0 7F 10 00.
  U16(group).U16(element);
  const bool longForm = LongForm(vr);
  // Explicit VR writes the two letters, then either two zero bytes and a 32-bit length or just a
  // 16-bit length. Implicit VR leaves the letters out and its length is always 32-bit.
  if (explicit_) {
    bytes.push_back(static_cast<uint8_t>(vr[0]));
    bytes.push_back(static_cast<uint8_t>(vr[1]));
    if (longForm)
      U16(0).U32(static_cast<uint32_t>(value.size()));
    else
      U16(static_cast<uint16_t>(value.size()));
  } else {
    U32(static_cast<uint32_t>(value.size()));
  }
  bytes.insert(bytes.end(), value.begin(), value.end());
  return *this;
}

DicomByteBuilder& DicomByteBuilder::Text(uint16_t group, uint16_t element, const char* vr,
                                         std::string text)
{
  // "ABC" grows to four bytes and the length written is 4; an even or empty text stays as it is.
  if (text.size() % 2 != 0)
    text.push_back(Padding(vr));
  return Element(group, element, vr, std::vector<uint8_t>(text.begin(), text.end()));
}

DicomByteBuilder& DicomByteBuilder::Short(uint16_t group, uint16_t element, uint16_t value)
{
  // The scratch builder shares both flags, so the value has the header's byte order: 512 in
  // explicit little endian ends with 'U' 'S' 02 00 00 02.
  DicomByteBuilder v(explicit_, big_);
  v.U16(value);
  return Element(group, element, "US", v.bytes);
}

DicomByteBuilder& DicomByteBuilder::U16(uint32_t value)
{
  core::Append(bytes, static_cast<uint16_t>(value),
               big_ ? core::Endian::Big : core::Endian::Little);
  return *this;
}

DicomByteBuilder& DicomByteBuilder::U32(uint32_t value)
{
  core::Append(bytes, value, big_ ? core::Endian::Big : core::Endian::Little);
  return *this;
}

std::vector<uint8_t> DicomPartTenFile(const char* transferSyntax,
                                      const std::vector<uint8_t>& dataSet)
{
  // This encoding holds for the meta group alone; dataSet is appended unchanged, and its encoding
  // is not compared with transferSyntax.
  DicomByteBuilder meta(true, false);
  meta.Text(0x0002, 0x0010, "UI", transferSyntax);
  std::vector<uint8_t> file(128, 0);
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  file.insert(file.end(), meta.bytes.begin(), meta.bytes.end());
  file.insert(file.end(), dataSet.begin(), dataSet.end());
  return file;
}

std::vector<uint8_t> DicomWords(const std::vector<uint16_t>& values, bool bigEndian)
{
  std::vector<uint8_t> bytes;
  for (uint16_t v : values)
    core::Append(bytes, v, bigEndian ? core::Endian::Big : core::Endian::Little);
  return bytes;
}

} // namespace velor::testing
