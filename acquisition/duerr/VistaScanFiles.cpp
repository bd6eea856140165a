/*
 * Turns what the VistaScan program leaves behind into values: numbers and image kinds from INI
 * text, job numbers from file names, a process handle from the process list, and pixels from raw
 * and bitmap files. The functions share no state between calls. ClassifyScanImage gets the two
 * sides it compares through ReadIniNumber. Both image readers open the file, hold its description
 * against its real size and only then allocate, so the file must really contain the pixels that
 * memory is asked for. Each reader has a short form that drops the reason for a failure.
 */
#include "acquisition/duerr/VistaScanFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "acquisition/cr/miscellaneous.h"
#include "foundations/core/ByteOrder.h"
#include "foundations/imaging/VXImage.h"
#include "platform/win32/Bitmap.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition {

using velor::core::Status;
using velor::core::StatusCode;

namespace {

// The lengths are compared first because std::equal takes its range from a alone and would run
// past the end of a shorter other.
bool EqualNoCase(const std::string& a, const char* b)
{
  const std::string other = b;
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, so bytes from 0x80 up
           // pass through unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

bool ReadIniNumber(const std::string& section, const std::string& key, const std::string& file,
                   const std::string& fallback, int64_t& number)
{
  std::string text = fallback;
  if (!ReadIniString(section, key, text, file))
    return false;
  // Base 10 is fixed so that leading zeros do not mean octal: "012" is 12. Text after the digits
  // is ignored, and a number too large for 64 bits stops at the nearest limit.
  number = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

int ClassifyScanImage(const std::string& base)
{
  const std::string dat = base + ".dat";
  std::string kind = "Extra";
  if (!ReadIniString("RawImageParamset", "ImgTypes", kind, dat))
    return 0;
  if (EqualNoCase(kind, "Intra"))
    return 1;
  if (EqualNoCase(kind, "Pano"))
    return 2;
  if (EqualNoCase(kind, "Ceph"))
    return 3;
  if (!EqualNoCase(kind, "Extra"))
    return 0;
  int64_t height = 0;
  int64_t width = 0;
  if (!ReadIniNumber("imageinfo", "Pixel_Y", dat, "500", height) ||
      !ReadIniNumber("imageinfo", "Pixel_X", dat, "200", width))
    return 0;
  // Only the low 16 bits of each side count, so 70000 is compared as 4464. With both keys missing
  // the sides are 500 and 200, the ratio is 0.4 and the result is 2.
  const uint16_t a = static_cast<uint16_t>(height);
  const uint16_t b = static_cast<uint16_t>(width);
  const uint16_t small = std::min(a, b);
  const uint16_t large = std::max(a, b);
  // The test for zero keeps an image of 0 x 0 from being divided by zero; it ends as 2. A 2000 x
  // 2500 image gives 0.8 and so 3.
  if (large != 0 && static_cast<double>(small) / large >= 0.7)
    return 3;
  return 2;
}

uint32_t JobNumberOf(const std::string& name)
{
  const auto job = name.rfind("VSJob");
  const auto ini = name.rfind(".ini");
  if (job == std::string::npos)
    return 0;
  // In "VSJob012.ini" the marks stand at 0 and 8, so 8 - 0 - 5 = 3 characters, "012", are cut out.
  // An ".ini" ahead of the last "VSJob" does not end the number; the rest of the name is taken
  // instead.
  const std::string digits = name.substr(
      job + 5, ini == std::string::npos || ini < job ? std::string::npos : ini - job - 5);
  return static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
}

// One started (through the front end) by this process comes first: another program of the same
// name, a user's or another host's, is neither waited for nor stopped while ours runs. When none
// of ours runs, another is found: it may be waited for, never stopped (the caller asks
// win32::StartedByThisProcess).
win32::ProcessHandle FindProcessByName(const std::string& name)
{
  // Foreign processes are only remembered here, since one of ours may still follow later in the
  // list.
  std::vector<int32_t> others;
  for (int32_t id : win32::EnumProcesses()) {
    if (win32::ProcessImageName(id) != name)
      continue;
    if (!win32::StartedByThisProcess(id)) {
      others.push_back(id);
      continue;
    }
    win32::ProcessHandle process = win32::OpenProcess(id);
    // A process can end between the listing and the opening, so an invalid handle moves the search
    // on instead of ending it.
    if (process.Valid())
      return process;
  }
  for (int32_t id : others) {
    win32::ProcessHandle process = win32::OpenProcess(id);
    if (process.Valid())
      return process;
  }
  return {};
}

namespace {

// Bitmaps larger than this are not plate images.
constexpr uint32_t kMaxBitmapSide = 32768;

// Leaves the file positioned at its start, which ReadScanRaw relies on for its read. A size that
// cannot be told counts as 0, which the callers then refuse as too short.
uint64_t FileSize(std::ifstream& file)
{
  file.seekg(0, std::ios::end);
  const auto size = file.tellg();
  file.seekg(0, std::ios::beg);
  return size < 0 ? 0 : static_cast<uint64_t>(size);
}

} // namespace

bool ReadScanRaw(const std::string& path, uint16_t width, uint16_t height, uint16_t bits,
                 VXImage& image)
{
  Status why;
  return ReadScanRaw(path, width, height, bits, image, why);
}

bool ReadScanRaw(const std::string& path, uint16_t width, uint16_t height, uint16_t bits,
                 VXImage& image, Status& why)
{
  const auto refuse = [&why](Status reason) {
    why = reason;
    return false;
  };
  why = Status::Ok();
  std::ifstream file(win32::NativePath(path), std::ios::binary);
  if (!file)
    return refuse({StatusCode::Io, "the raw file cannot be opened"});
  if (width == 0 || height == 0 || bits == 0 || bits > 16)
    return refuse({StatusCode::Unsupported, "the description is not 1 to 16 bits of some size"});
  const uint32_t sampleBytes = bits <= 8 ? 1 : 2;
  const uint64_t stride = uint64_t{width} * sampleBytes;
  // The product is formed in 64 bits: 65535 x 65535 samples of two bytes would overflow 32. A
  // longer file is accepted and its tail ignored.
  if (FileSize(file) < stride * height)
    return refuse({StatusCode::Truncated, "the raw file is shorter than its description"});
  image.FreePlanes();
  image.AssignDescription(VXBuffer2DInfo(width, height, 1, bits, true));
  // The whole image is read as one block, so the rows in memory must be packed exactly as in the
  // file; a padded stride would shift each row after the first.
  if (!image.Allocate(1) || image.GetStride() != static_cast<int32_t>(stride))
    return refuse({StatusCode::OutOfMemory, "no memory for the raw image"});
  file.read(reinterpret_cast<char*>(image.GetPlanePtr(0)),
            static_cast<std::streamsize>(stride * height));
  if (static_cast<uint64_t>(file.gcount()) != stride * height)
    return refuse({StatusCode::Io, "the raw file cannot be read"});
  return true;
}

bool LoadScanBitmap(const std::string& path, VXImage& image)
{
  Status why;
  return LoadScanBitmap(path, image, why);
}

bool LoadScanBitmap(const std::string& path, VXImage& image, Status& why)
{
  const auto refuse = [&why](Status reason) {
    why = reason;
    return false;
  };
  why = Status::Ok();
  std::ifstream file(win32::NativePath(path), std::ios::binary);
  if (!file)
    return refuse({StatusCode::Io, "the bitmap cannot be opened"});
  const uint64_t size = FileSize(file);
  uint8_t headers[14 + 40] = {};
  if (size < sizeof headers || !file.read(reinterpret_cast<char*>(headers), sizeof headers))
    return refuse({StatusCode::Truncated, "the file is shorter than a bitmap's headers"});
  if (headers[0] != 'B' || headers[1] != 'M')
    return refuse({StatusCode::Unsupported, "not a bitmap"});
  // The offsets count from the file's start: 14 bytes of file header, then the info header with
  // its own size first. The values are little-endian.
  const uint32_t pixelsAt = core::LoadLittle<uint32_t>(headers + 10);
  const uint32_t headerSize = core::LoadLittle<uint32_t>(headers + 14);
  const int32_t width = core::LoadLittle<int32_t>(headers + 18);
  const int32_t storedHeight = core::LoadLittle<int32_t>(headers + 22);
  const uint16_t planes = core::LoadLittle<uint16_t>(headers + 26);
  const uint16_t bitCount = core::LoadLittle<uint16_t>(headers + 28);
  const uint32_t compression = core::LoadLittle<uint32_t>(headers + 30);
  // Rows of a negative height run top-down already.
  const bool bottomUp = storedHeight > 0;
  // Widened before the sign is changed, because the lowest 32-bit value has no positive
  // counterpart.
  const int64_t height = bottomUp ? storedHeight : -int64_t{storedHeight};
  if (headerSize < 40 || compression != win32::kBitmapRgb || planes != 1 || bitCount == 0 ||
      bitCount > 16)
    return refuse({StatusCode::Unsupported, "not an uncompressed bitmap of 1 to 16 bits"});
  if (width <= 0 || height <= 0)
    return refuse({StatusCode::Malformed, "the bitmap's width or height is not positive"});
  // Must come before the row size is computed: with sides of at most 32768 and 16 bits, a row
  // stays within 65536 bytes.
  if (width > int32_t{kMaxBitmapSide} || height > kMaxBitmapSide)
    return refuse({StatusCode::TooLarge, "the bitmap is wider or higher than a plate"});
  const uint32_t rowBytes = win32::DibRowBytes(width, bitCount);
  // The offset is tested first, as size - pixelsAt is unsigned and would wrap to a huge number.
  if (pixelsAt > size || size - pixelsAt < uint64_t{rowBytes} * height)
    return refuse({StatusCode::Truncated, "the bitmap holds fewer rows than it says"});

  image.FreePlanes();
  image.AssignDescription(
      VXBuffer2DInfo(width, static_cast<int32_t>(height), planes, bitCount, true));
  if (!image.Allocate(4) || image.GetStride() != static_cast<int32_t>(rowBytes))
    return refuse({StatusCode::OutOfMemory, "no memory for the bitmap"});
  // Seeking to the stored offset also passes over a colour table, so the samples are the raw pixel
  // values, not looked-up colours.
  file.seekg(pixelsAt);
  std::vector<uint8_t> row(rowBytes);
  for (int64_t i = 0; i < height; ++i) {
    if (!file.read(reinterpret_cast<char*>(row.data()), rowBytes))
      return refuse({StatusCode::Io, "the bitmap cannot be read"});
    // With three bottom-up rows, the first row in the file goes to row 2 and the last to row 0.
    const int64_t target = bottomUp ? height - 1 - i : i;
    std::memcpy(image.GetPlanePtr(0) + target * rowBytes, row.data(), rowBytes);
  }
  return true;
}

} // namespace velor::acquisition
