/*
 * Decodes the header of a raw file and reads the pixel block it points to. Fields are decoded from
 * the header bytes on each call, so no parsed copy can fall out of step with them. Load reads the
 * header, has Check compare it with the file's size and only then allocates memory for the pixels.
 */
#include "acquisition/merovale/MerovaleRawImage.h"

#include <cstring>
#include <fstream>

#include "foundations/core/ByteOrder.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition {

uint32_t MerovaleRawImage::DataOffset() const
{
  return core::LoadLittle<uint32_t>(header_.data());
}

uint32_t MerovaleRawImage::Width() const
{
  return core::LoadLittle<uint32_t>(header_.data() + 8);
}

uint32_t MerovaleRawImage::Height() const
{
  return core::LoadLittle<uint32_t>(header_.data() + 12);
}

float MerovaleRawImage::SpacingAcross() const
{
  return core::LoadLittle<float>(header_.data() + 16);
}

float MerovaleRawImage::SpacingDown() const
{
  return core::LoadLittle<float>(header_.data() + 20);
}

uint32_t MerovaleRawImage::Bits() const
{
  return header_[32];
}

std::string MerovaleRawImage::KindText() const
{
  const char* text = reinterpret_cast<const char*>(header_.data() + 33);
  // The text field runs from byte 33 to byte 227, directly before the holder position, so the
  // length is capped for a text without a zero.
  return std::string(text, ::strnlen(text, 195));
}

uint8_t MerovaleRawImage::HolderPosition() const
{
  return header_[228];
}

uint64_t MerovaleRawImage::PixelBytes() const
{
  return uint64_t{Width()} * Height() * SampleBytes();
}

int MerovaleRawImage::GetModality() const
{
  const std::string kind = KindText();
  if (kind.find("Intra-Oral") != std::string::npos)
    return 1;
  if (kind == "Panoramic")
    return 2;
  if (kind == "Cephalometric")
    return 3;
  return 0;
}

bool MerovaleRawImage::Check(uint64_t fileSize, std::string& why) const
{
  // The side limit alone is not enough: 32768 x 32768 meets it but makes 1073741824 pixels, four
  // times kMaxPixels. The product is taken in 64 bits so that it cannot wrap.
  if (Width() == 0 || Height() == 0 || Width() > kMaxSide || Height() > kMaxSide ||
      uint64_t{Width()} * Height() > kMaxPixels) {
    why = "image size out of bounds";
    return false;
  }
  if (Bits() == 0 || Bits() > 16) {
    why = "bits per sample out of bounds";
    return false;
  }
  // Has to come before the subtraction below, where an offset beyond the file's end would wrap to
  // a huge unsigned value and pass.
  if (DataOffset() < kHeaderSize || DataOffset() > fileSize) {
    why = "data offset outside the file";
    return false;
  }
  if (fileSize - DataOffset() < PixelBytes()) {
    why = "file shorter than its pixel data";
    return false;
  }
  return true;
}

bool MerovaleRawImage::Load(const std::string& path, std::unique_ptr<MerovaleRawImage>& record,
                            std::vector<uint8_t>& pixels, std::string& why)
{
  // Cleared before anything can fail, so a record from an earlier load never survives a refused
  // file.
  record.reset();
  std::ifstream file(win32::NativePath(path), std::ios::binary);
  if (!file) {
    why = "cannot be opened";
    return false;
  }
  file.seekg(0, std::ios::end);
  const auto end = file.tellg();
  const uint64_t size = end < 0 ? 0 : static_cast<uint64_t>(end);
  file.seekg(0, std::ios::beg);
  auto image = std::make_unique<MerovaleRawImage>(path);
  if (size < kHeaderSize ||
      !file.read(reinterpret_cast<char*>(image->header_.data()), kHeaderSize)) {
    why = "file shorter than its header";
    return false;
  }
  if (!image->Check(size, why))
    return false;
  pixels.assign(image->PixelBytes(), 0);
  file.seekg(image->DataOffset());
  if (!file.read(reinterpret_cast<char*>(pixels.data()),
                 static_cast<std::streamsize>(pixels.size()))) {
    why = "pixel data cannot be read";
    return false;
  }
  record = std::move(image);
  return true;
}

} // namespace velor::acquisition
