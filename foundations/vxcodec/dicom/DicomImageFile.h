#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundations/core/ByteOrder.h"
#include "foundations/imaging/VXImage.h"

// The small DICOM element reader of the image codec: it keeps only what an image needs (the
// transfer syntax, the image pixel module of group 0028, the pixel data and the icon image).

// One palette lookup table: the descriptor as stored and a copy of the table data.
class DicomImagePalette
{
public:
  virtual ~DicomImagePalette();

  uint16_t descriptor[3] = {0, 0, 0};
  std::unique_ptr<uint8_t[]> data;
  uint32_t size = 0;
};

// The image pixel module of one image (the main image or the icon).
struct DicomImageRecord
{
  uint16_t columns = 0;
  uint16_t rows = 0;
  uint16_t samplesPerPixel = 0;
  uint16_t bitsAllocated = 0;
  uint16_t bitsStored = 0;
  uint16_t highBit = 0;
  uint16_t pixelRepresentation = 0;
  uint16_t planarConfiguration = 0;
  std::string photometric;
  std::unique_ptr<uint8_t[]> pixelData;
  uint32_t pixelLength = 0;
  // Where native pixel data starts in the file when the parse only located it (pixelData stays
  // null then, and the load reads the samples straight into the image); -1 otherwise.
  int64_t pixelOffset = -1;
  DicomImagePalette palettes[3];
  double rescaleSlope = 1.0;
  double rescaleIntercept = 0.0;
  double windowCenter = 0.0;
  double windowWidth = 1.0;
};

// One parse of a file.
struct DicomFileImage
{
  std::string transferSyntax;
  DicomImageRecord image;
  DicomImageRecord icon;
  // The data set after the meta information is big-endian.
  bool bigEndian = false;
};

namespace velor::vxcodec {

inline uint16_t ReadUInt16(const uint8_t* bytes, bool littleEndian)
{
  return velor::core::Load<uint16_t>(bytes, littleEndian ? velor::core::Endian::Little
                                                         : velor::core::Endian::Big);
}
inline uint32_t ReadUInt32(const uint8_t* bytes, bool littleEndian)
{
  return velor::core::Load<uint32_t>(bytes, littleEndian ? velor::core::Endian::Little
                                                         : velor::core::Endian::Big);
}

// Which compressed frames the codec decodes.
enum class DicomFrameKind
{
  Jpeg,
  Jpeg2000,
};

// Parses the file from its start. True when (needPixels is false or pixel data was read) and the
// main image's columns, rows, bits allocated, bits stored and samples per pixel are all set.
bool DicomReadImageFile(FILE* file, DicomFileImage& parsed, bool needPixels, bool keepIcon);
bool DicomValidateImage(const DicomFileImage& parsed);
// Replaces compressed pixel data by the decoded samples; false for transfer syntaxes that are
// not read and for frames that do not decode to the described image.
bool DicomDecompressIfNeeded(DicomFileImage& parsed);
// Decodes the record's single encapsulated frame in place of its pixel data; false (the record
// unchanged) when the frame does not decode to the record's geometry.
bool DicomDecompressFrame(DicomImageRecord& record, velor::vxcodec::DicomFrameKind kind);
// Copies the record's samples into an image already allocated from it.
bool DicomCopyPixels(const DicomImageRecord& record, bool bigEndian, VXImage& image,
                     VXImageProgressCallback callback, void* user);
bool DicomLoadImage(const std::string& path, VXImage* image, VXImageProgressCallback callback,
                    void* user);

// Allocates the image for the record (columns, rows, samples, bits stored) and copies its pixels
// in; a failed copy releases the image again.
bool DicomLoadRecord(const DicomImageRecord& record, bool bigEndian, VXImage& image,
                     VXImageProgressCallback callback, void* user);
// True when the icon has pixel data and a complete description.
bool DicomIconIsUsable(const DicomImageRecord& icon);

} // namespace velor::vxcodec
