#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tiffio.h>

// libtiff glue shared by the TIFF decoder and encoders: message routing, opening by UTF-8 path
// or over memory, and the raw bytes of the ImageDescription field.

namespace velor::vxcodec {

// Routes libtiff's errors and warnings to the debug output (process-wide).
void TiffInstallMessageHandlers();

// Handles are closed with TiffClose, which also frees what the description reader recorded.
TIFF* TiffOpenFileForReading(const std::string& path);
TIFF* TiffOpenFileForWriting(const std::string& path);
TIFF* TiffOpenMemoryForReading(const uint8_t* data, size_t size);
// Closing the handle hands the TIFF bytes over: *outData receives a new[] block of *outSize
// bytes (null and 0 when the copy cannot be made).
TIFF* TiffOpenMemoryForWriting(uint8_t** outData, size_t* outSize);
void TiffClose(TIFF* tiff);

struct TiffCloser
{
  void operator()(TIFF* tiff) const { TiffClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// raw: the ImageDescription bytes as stored in the file, zero bytes included (empty when none
// were recorded); otherwise the value as libtiff parsed it (up to its first zero byte).
std::string TiffGetDescription(TIFF* tiff, bool raw);

// Local date and time as "YYYY:MM:DD HH:MM:SS", in one static buffer.
const char* TiffDateTimeText();

// True when data starts with a TIFF header; with scan, moves data and size forward to the first
// header found.
bool FindTiffStart(const uint8_t*& data, size_t& size, bool scan);

} // namespace velor::vxcodec
