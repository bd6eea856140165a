#pragma once

#include <cstdint>
#include <string>

#include "foundations/imaging/VXBuffer2D.h"

class VXImage;

namespace velor::vxcodec {

// Load and save flags: one int, passed unchanged from the file functions to the codec.
inline constexpr int kLoadThumbnail = 0x1;          // Load gives the file's thumbnail
inline constexpr int kScaleBySignificantBits = 0x2; // Save scales by the bits, not the container
inline constexpr int kChooseCodecByContent = 0x4;   // the codec follows the content, not the name
inline constexpr int kSaveEightBit = 0x8;           // Save through the 8-bit encoder
inline constexpr int kAllowSigned = 0x10;           // Save accepts a buffer that is not unsigned

} // namespace velor::vxcodec

// One file signature: `length` bytes at byte `offset` of the file.
struct VXImageCodecSignature
{
  uint32_t offset;
  uint32_t length;
  const uint8_t* bytes;
};

// A file format of the codec registry. Codec objects are stateless: every operation builds its
// own encoder or decoder, so one object may serve several threads.
class VXImageCodec
{
public:
  // Capability bits.
  static constexpr int kCodec = 1;
  static constexpr int kCanLoad = 2;
  static constexpr int kCanSave = 4;

  virtual ~VXImageCodec();
  virtual const char* Name() const = 0;
  virtual int FormatId() const = 0;
  virtual int Capabilities() const = 0;
  // Null-terminated list of lower-case extensions without the dot.
  virtual const char* const* Extensions() const = 0;
  virtual bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback,
                    void* user, int flags) = 0;
  virtual bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
                    void* user, int flags) = 0;
  virtual bool ReadInfo(VXBuffer2DInfo* description, const std::string& path, int flags) = 0;
  virtual bool HasThumbnail(const std::string& path);
  virtual bool LoadThumbnail(VXImage* image, const std::string& path);
  // Null-terminated list of signatures, or null.
  virtual const VXImageCodecSignature* const* Signatures() const = 0;

  bool CanLoad() const { return (Capabilities() & kCanLoad) != 0; }
  bool CanSave() const { return (Capabilities() & kCanSave) != 0; }
};

namespace velor::vxcodec {

// Sets a description to the state it keeps when a file cannot be described: one 8-bit unsigned
// channel, 0 x 0.
void ResetImageFileInfo(VXBuffer2DInfo* description);

// True when planes of that size fit the one 32-bit-sized block of an image's memory (rows
// padded to 32 bytes); readers test dimensions taken from a file before allocating for them.
bool ImageFitsOneBlock(int64_t width, int64_t height, int64_t channels, int64_t sampleBytes);

} // namespace velor::vxcodec
