#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The header record of one Merovale raw file: its 728 header bytes, then the file's full path.
// The pixel data follows the header at the data offset: height rows of width samples, one byte
// each up to 8 bits, else two bytes little-endian.
namespace velor::acquisition {

class MerovaleRawImage
{
public:
  static constexpr uint32_t kHeaderSize = 728;
  // Bounds of a plausible plate image; a header beyond them is not a scanner's.
  static constexpr uint32_t kMaxSide = 32768;
  static constexpr uint64_t kMaxPixels = 256ull * 1024 * 1024;

  explicit MerovaleRawImage(std::string path = {}) : path_(std::move(path)) {}

  std::array<uint8_t, kHeaderSize>& Header() { return header_; }
  const std::string& Path() const { return path_; }

  uint32_t DataOffset() const;
  uint32_t Width() const;
  uint32_t Height() const;
  float SpacingAcross() const; // column spacing, millimetres
  float SpacingDown() const;   // row spacing, millimetres
  uint32_t Bits() const;
  std::string KindText() const; // up to its terminating zero, at most 195 bytes
  uint8_t HolderPosition() const;

  uint32_t SampleBytes() const { return Bits() <= 8 ? 1 : 2; }
  uint64_t PixelBytes() const;
  // 1 intraoral (the kind contains "Intra-Oral"), 2 panoramic, 3 cephalometric, else 0.
  int GetModality() const;

  // Whether the header describes pixel data that a file of this size holds: width, height and
  // bits within bounds, the data offset past the header and the pixel data inside the file.
  // why names the first check that failed.
  bool Check(uint64_t fileSize, std::string& why) const;

  // Reads a raw file: its header into a new record and, when the header passes Check against
  // the file's size, its pixel data. False with why set otherwise (the record is then null).
  static bool Load(const std::string& path, std::unique_ptr<MerovaleRawImage>& record,
                   std::vector<uint8_t>& pixels, std::string& why);

private:
  std::array<uint8_t, kHeaderSize> header_{};
  std::string path_;
};

} // namespace velor::acquisition
