#pragma once

#include <cstdint>
#include <string>

#include "foundations/core/Status.h"
#include "platform/win32/Process.h"

class VXImage;

// What the VistaScan channel reads from the VistaScan program's files and process list.
namespace velor::acquisition {

// The number of [section] key of an INI file: the leading decimal digits of its text (an
// optional sign allowed, 0 without digits), or nothing when the key is missing or empty.
bool ReadIniNumber(const std::string& section, const std::string& key, const std::string& file,
                   const std::string& fallback, int64_t& number);

// The kind of the image described by base + ".dat": 1 intraoral, 2 panoramic, 3 cephalometric,
// 0 unknown. "Extra" images are told apart by their proportions (0.7 or squarer: ceph).
int ClassifyScanImage(const std::string& base);

// The number between the last "VSJob" of a job file name and its last ".ini" (0 without one).
uint32_t JobNumberOf(const std::string& name);

// The first running process whose program file is named exactly so, opened for waiting;
// invalid when there is none.
win32::ProcessHandle FindProcessByName(const std::string& name);

// The raw image of a description: height rows of width samples (one byte up to 8 bits, two
// bytes little-endian up to 16) from the start of the ".xyz" file. False, with the image left
// empty, when the file cannot be opened or holds fewer bytes than that; the size is checked
// before anything is allocated.
bool ReadScanRaw(const std::string& path, uint16_t width, uint16_t height, uint16_t bits,
                 VXImage& image);
// ReadScanRaw with why it failed.
bool ReadScanRaw(const std::string& path, uint16_t width, uint16_t height, uint16_t bits,
                 VXImage& image, velor::core::Status& why);

// A bitmap file as the DIB section it loads into: an image of its width, height, planes as
// channels and bits per pixel, rows aligned to 4 bytes and turned top to bottom. False for a
// file that is not an uncompressed bitmap of 1 to 16 bits whose rows the file holds.
bool LoadScanBitmap(const std::string& path, VXImage& image);
// LoadScanBitmap with why it failed.
bool LoadScanBitmap(const std::string& path, VXImage& image, velor::core::Status& why);

} // namespace velor::acquisition
