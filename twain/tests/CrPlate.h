#pragma once

// A computed-radiography plate as a plate scanner's plug-in stores it, for the tests whose
// scripted plug-in reports stored DICOM files.
#include <cstdint>
#include <string>
#include <vector>

#include "testing/DicomByteBuilder.h"

namespace velor::twain::testing {

// A plate of 12-bit samples, the given columns and rows, and pixel spacing in millimetres.
inline std::vector<uint8_t> CrPlate(uint16_t columns, uint16_t rows, const std::string& spacing)
{
  velor::testing::DicomByteBuilder b(true, false);
  b.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.1");
  b.Text(0x0008, 0x0018, "UI", "2.25.4719306.47." + std::to_string(columns));
  b.Text(0x0008, 0x0060, "CS", "CR");
  b.Text(0x0018, 0x1164, "DS", spacing + "\\" + spacing);
  b.Short(0x0028, 0x0002, 1);
  b.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
  b.Short(0x0028, 0x0010, rows);
  b.Short(0x0028, 0x0011, columns);
  b.Short(0x0028, 0x0100, 16);
  b.Short(0x0028, 0x0101, 12);
  b.Short(0x0028, 0x0102, 11);
  b.Short(0x0028, 0x0103, 0);
  b.Element(0x7FE0, 0x0010, "OW",
            velor::testing::DicomWords(std::vector<uint16_t>(size_t{rows} * columns, 0x800)));
  return velor::testing::DicomPartTenFile("1.2.840.10008.1.2.1", b.bytes);
}

} // namespace velor::twain::testing
