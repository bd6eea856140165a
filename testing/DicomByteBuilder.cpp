#include "testing/DicomByteBuilder.h"

namespace velor::testing {

DicomByteBuilder& DicomByteBuilder::Element(uint16_t group, uint16_t element, const char* vr,
                                            const std::vector<uint8_t>& value)
{
  U16(group).U16(element);
  const std::string name(vr, 2);
  const bool longForm = name == "OB" || name == "OW" || name == "SQ" || name == "UN";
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
  if (text.size() % 2 != 0)
    text.push_back(vr[0] == 'U' && vr[1] == 'I' ? '\0' : ' ');
  return Element(group, element, vr, std::vector<uint8_t>(text.begin(), text.end()));
}

DicomByteBuilder& DicomByteBuilder::Short(uint16_t group, uint16_t element, uint16_t value)
{
  DicomByteBuilder v(explicit_, big_);
  v.U16(value);
  return Element(group, element, "US", v.bytes);
}

DicomByteBuilder& DicomByteBuilder::U16(uint32_t value)
{
  if (big_) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
  } else {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  return *this;
}

DicomByteBuilder& DicomByteBuilder::U32(uint32_t value)
{
  return big_ ? U16(value >> 16).U16(value & 0xFFFF) : U16(value & 0xFFFF).U16(value >> 16);
}

std::vector<uint8_t> DicomPartTenFile(const char* transferSyntax,
                                      const std::vector<uint8_t>& dataSet)
{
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
  for (uint16_t v : values) {
    bytes.push_back(static_cast<uint8_t>(bigEndian ? v >> 8 : v));
    bytes.push_back(static_cast<uint8_t>(bigEndian ? v : v >> 8));
  }
  return bytes;
}

} // namespace velor::testing
