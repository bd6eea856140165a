// The number of strips (or tiles) the first directory of a TIFF implies, read from the bytes
// before libtiff opens them: libtiff builds its tables of strip offsets and byte counts for that
// number while it opens, so a few header bytes claiming a short strip height over a tall image
// would cost hundreds of thousands of table entries before any check of ours could run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velor::vxcodec {

class TiffStripTable
{
public:
  // Reads count bytes at offset; false when they are not all there.
  class Source
  {
  public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t count) const = 0;
  };

  // Each strip needs an offset and a byte count of at least two bytes each in the file.
  static constexpr uint64_t kBytesPerStrip = 4;

  // The strips or tiles of the first directory (planes counted separately); 0 when the bytes
  // are no TIFF or the directory lacks the image size (libtiff refuses those itself).
  static uint64_t ImpliedStrips(const Source& source);
  // False when the file is too short to hold the table of the strips its first directory implies.
  static bool FileCanHold(const Source& source);
  static bool FileCanHold(const uint8_t* data, size_t size);
  static bool FileCanHold(const std::string& path);
};

} // namespace velor::vxcodec
