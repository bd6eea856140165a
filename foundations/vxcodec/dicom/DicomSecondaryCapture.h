#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundations/dicomwire/wire/DicomVr.h"
#include "foundations/imaging/VXBuffer2D.h"

// Writes a buffer as a minimal single-frame Secondary Capture file in explicit VR little endian,
// with its own element encoding and fixed values for everything the buffer does not give.

namespace velor::vxcodec {

// Appends one element to a group buffer in the length form of its VR; odd values are padded by
// the VR's padding byte. False (nothing appended) when the padded value does not fit the VR's
// length field: a short-form VR holds at most 65,534 bytes.
bool DicomAppendElement(std::string& group, uint16_t groupNumber, uint16_t element,
                        velor::dicom::Vr vr, const void* value, uint32_t length);
bool DicomAppendText(std::string& group, uint16_t groupNumber, uint16_t element,
                     velor::dicom::Vr vr, const std::string& text);
// US gives a 2-byte value, other VRs a 4-byte value.
bool DicomAppendBinary(std::string& group, uint16_t groupNumber, uint16_t element,
                       velor::dicom::Vr vr, uint32_t value);
// The group length element, then the collected elements; false on a short write.
bool DicomWriteGroup(FILE* file, uint16_t groupNumber, const std::string& group);

// Study, series and instance UIDs of one new file, unique under the writer's root.
struct DicomSecondaryCaptureUids
{
  std::string study;
  std::string series;
  std::string instance;
};
DicomSecondaryCaptureUids DicomMakeSecondaryCaptureUids();

bool DicomWriteSecondaryCapture(void* user, FILE* file, VXBuffer2D* buffer,
                                VXImageProgressCallback callback);

} // namespace velor::vxcodec
