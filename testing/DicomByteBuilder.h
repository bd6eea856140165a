#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velor::testing {

// Builds DICOM bytes by hand, element by element, in one encoding (explicit or implicit VR,
// little or big endian), so that tests can make well-formed and damaged files alike.
class DicomByteBuilder
{
public:
  DicomByteBuilder(bool explicitVr, bool bigEndian) : explicit_(explicitVr), big_(bigEndian) {}

  // One element with its value as given (no padding added).
  DicomByteBuilder& Element(uint16_t group, uint16_t element, const char* vr,
                            const std::vector<uint8_t>& value);
  // A text value, padded to even length (UI with a zero byte, every other VR with a space).
  DicomByteBuilder& Text(uint16_t group, uint16_t element, const char* vr, std::string text);
  // A US value.
  DicomByteBuilder& Short(uint16_t group, uint16_t element, uint16_t value);
  // Raw integers in the builder's byte order.
  DicomByteBuilder& U16(uint32_t value);
  DicomByteBuilder& U32(uint32_t value);

  std::vector<uint8_t> bytes;

private:
  bool explicit_;
  bool big_;
};

// A file: the 128-byte preamble, "DICM", the meta group (explicit VR little endian) with the
// transfer syntax UID, then the data set's bytes.
std::vector<uint8_t> DicomPartTenFile(const char* transferSyntax,
                                      const std::vector<uint8_t>& dataSet);

// 16-bit words as bytes, little or big endian.
std::vector<uint8_t> DicomWords(const std::vector<uint16_t>& values, bool bigEndian = false);

} // namespace velor::testing
