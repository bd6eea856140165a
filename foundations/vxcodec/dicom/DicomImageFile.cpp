#include "foundations/vxcodec/dicom/DicomImageFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundations/imaging/VXPixelType.h"
#include "foundations/vxcodec/Utf8FileOpen.h"
#include "foundations/vxcodec/dicom/VXDICOMDecoderTemplate.h"
#ifndef VXCODEC_WITHOUT_JPEG2000
#include "foundations/vxcodec/openjpeg/VXDecoderJpeg2000.h"
#endif
#include "foundations/vxcodec/VXImageCodec.h"

namespace {

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
const char kBigEndianSyntax[] = "1.2.840.10008.1.2.2";

bool ReadExact(FILE* file, void* buffer, size_t count)
{
  return std::fread(buffer, 1, count, file) == count;
}

bool StartsWith(const std::string& text, const char* prefix)
{
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Value representations whose explicit form has 2 reserved bytes and a 4-byte length.
bool HasLongLength(const uint8_t* vr)
{
  static const char* const kLong[] = {"OB", "OW", "SQ", "UN", "UT", "UC", "UR",
                                      "OF", "OD", "OL", "OV", "SV", "UV"};
  for (const char* name : kLong)
    if (vr[0] == name[0] && vr[1] == name[1])
      return true;
  return false;
}

bool IsUpper(uint8_t c)
{
  return c >= 'A' && c <= 'Z';
}

int64_t Remaining(FILE* file, int64_t fileSize)
{
  const long position = std::ftell(file);
  return position < 0 ? 0 : fileSize - position;
}

// Length of a sequence (or encapsulated pixel data) of undefined length, from the current
// position to the end of its delimiter; the position is restored. kUndefinedLength when the
// items cannot be walked.
uint32_t DicomSequenceLength(bool littleEndian, FILE* file, int64_t fileSize)
{
  const long start = std::ftell(file);
  if (start < 0)
    return kUndefinedLength;
  uint32_t result = kUndefinedLength;
  for (;;) {
    uint8_t tag[8];
    if (!ReadExact(file, tag, 4) || ReadUInt16(tag, littleEndian) != 0xFFFE)
      break;
    const uint16_t element = ReadUInt16(tag + 2, littleEndian);
    if (element != 0xE000 && element != 0xE0DD)
      break;
    if (!ReadExact(file, tag + 4, 4))
      break;
    const uint32_t length = ReadUInt32(tag + 4, littleEndian);
    if (element == 0xE0DD) {
      const long end = std::ftell(file);
      if (end >= start && end - start < static_cast<long>(kUndefinedLength))
        result = static_cast<uint32_t>(end - start);
      break;
    }
    if (length == kUndefinedLength) {
      // Scan for the item delimiter FFFE,E00D and its length.
      bool found = false;
      uint8_t word[2];
      while (ReadExact(file, word, 2)) {
        if (ReadUInt16(word, littleEndian) != 0xFFFE)
          continue;
        if (!ReadExact(file, word, 2))
          break;
        if (ReadUInt16(word, littleEndian) == 0xE00D) {
          found = ReadExact(file, word, 2) && ReadExact(file, word, 2);
          break;
        }
      }
      if (!found)
        break;
      continue;
    }
    if (length > Remaining(file, fileSize) ||
        std::fseek(file, static_cast<long>(length), SEEK_CUR) != 0)
      break;
  }
  std::fseek(file, start, SEEK_SET);
  return result;
}

double ParseDecimal(const uint8_t* value, uint32_t length)
{
  const std::string text(reinterpret_cast<const char*>(value), length);
  return std::strtod(text.c_str(), nullptr);
}

void DicomSetImageAttribute(uint16_t element, bool littleEndian, const uint8_t* value,
                            uint32_t length, DicomImageRecord& record)
{
  const uint16_t number = length >= 2 ? ReadUInt16(value, littleEndian) : 0;
  switch (element) {
  case 0x0002:
    record.samplesPerPixel = number;
    break;
  case 0x0004:
    record.photometric.assign(reinterpret_cast<const char*>(value), std::min<uint32_t>(length, 15));
    break;
  case 0x0006:
    record.planarConfiguration = number;
    break;
  case 0x0010:
    record.rows = number;
    break;
  case 0x0011:
    record.columns = number;
    break;
  case 0x0100:
    record.bitsAllocated = number;
    break;
  case 0x0101:
    record.bitsStored = number;
    break;
  case 0x0102:
    record.highBit = number;
    break;
  case 0x0103:
    record.pixelRepresentation = number;
    break;
  case 0x1050:
    record.windowCenter = ParseDecimal(value, length);
    break;
  case 0x1051:
    record.windowWidth = ParseDecimal(value, length);
    break;
  case 0x1052:
    record.rescaleIntercept = ParseDecimal(value, length);
    break;
  case 0x1053:
    record.rescaleSlope = ParseDecimal(value, length);
    break;
  case 0x1101:
  case 0x1102:
  case 0x1103:
    if (length >= 6)
      for (int i = 0; i < 3; ++i)
        record.palettes[element - 0x1101].descriptor[i] = ReadUInt16(value + 2 * i, littleEndian);
    break;
  case 0x1201:
  case 0x1202:
  case 0x1203: {
    DicomImagePalette& palette = record.palettes[element - 0x1201];
    palette.data.reset(new uint8_t[length]);
    std::memcpy(palette.data.get(), value, length);
    palette.size = length;
    break;
  }
  default:
    break;
  }
}

// The icon image sequence: the elements of its first item, when that item has a defined length.
void DicomReadIconSequence(const std::vector<uint8_t>& value, bool littleEndian,
                           DicomImageRecord& icon, bool keepIcon)
{
  if (value.size() < 8 || ReadUInt16(value.data(), littleEndian) != 0xFFFE ||
      ReadUInt16(value.data() + 2, littleEndian) != 0xE000)
    return;
  const uint32_t itemLength = ReadUInt32(value.data() + 4, littleEndian);
  if (itemLength == kUndefinedLength)
    return;
  const size_t end = 8 + std::min<size_t>(itemLength, value.size() - 8);
  size_t position = 8;
  while (position + 8 <= end) {
    const uint8_t* tag = value.data() + position;
    const uint16_t group = ReadUInt16(tag, littleEndian);
    const uint16_t element = ReadUInt16(tag + 2, littleEndian);
    uint32_t length = 0;
    if (IsUpper(tag[4]) && IsUpper(tag[5])) {
      if (HasLongLength(tag + 4)) {
        if (position + 12 > end)
          return;
        length = ReadUInt32(tag + 8, littleEndian);
        position += 12;
      } else {
        length = ReadUInt16(tag + 6, littleEndian);
        position += 8;
      }
    } else {
      length = ReadUInt32(tag + 4, littleEndian);
      position += 8;
    }
    if (length == kUndefinedLength || length > end - position)
      return;
    const uint8_t* data = value.data() + position;
    if (group == 0x0028) {
      DicomSetImageAttribute(element, littleEndian, data, length, icon);
    } else if (group == 0x7FE0 && element == 0x0010 && keepIcon && length != 0) {
      icon.pixelData.reset(new uint8_t[length]);
      std::memcpy(icon.pixelData.get(), data, length);
      icon.pixelLength = length;
    }
    position += length;
  }
}

// The data set must follow "DICM" after the preamble, or start the file with group 0002 or 0008
// in either byte order.
bool SkipToDataSet(FILE* file)
{
  uint8_t magic[4];
  if (std::fseek(file, 128, SEEK_SET) == 0 && ReadExact(file, magic, 4) &&
      std::memcmp(magic, "DICM", 4) == 0)
    return true;
  std::fseek(file, 0, SEEK_SET);
  uint8_t first[2];
  if (!ReadExact(file, first, 2))
    return false;
  const uint16_t group = ReadUInt16(first, true);
  std::fseek(file, 0, SEEK_SET);
  return group == 0x0002 || group == 0x0008 || group == 0x0200 || group == 0x0800;
}

std::string TrimValue(const std::vector<uint8_t>& value, size_t limit)
{
  std::string text(reinterpret_cast<const char*>(value.data()), std::min(value.size(), limit));
  while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
    text.pop_back();
  return text;
}

// The code stream of a single-frame encapsulated pixel data: the fragments after the offset
// table, joined. Every item is checked against the block.
bool ExtractCodeStream(const DicomImageRecord& record, std::vector<uint8_t>& stream)
{
  const uint8_t* data = record.pixelData.get();
  const size_t size = record.pixelLength;
  size_t position = 0;
  bool offsetTable = true;
  while (position + 8 <= size) {
    const uint16_t group = ReadUInt16(data + position, true);
    const uint16_t element = ReadUInt16(data + position + 2, true);
    const uint32_t length = ReadUInt32(data + position + 4, true);
    position += 8;
    if (group != 0xFFFE)
      return false;
    if (element == 0xE0DD)
      break;
    if (element != 0xE000 || length > size - position)
      return false;
    if (!offsetTable)
      stream.insert(stream.end(), data + position, data + position + length);
    offsetTable = false;
    position += length;
  }
  return !stream.empty();
}

// Decodes the stream into a new interleaved block and, when the frame has the record's geometry,
// makes it the record's pixel data. The copy reads the frame with the record's geometry, so they
// must agree.
template <class FrameDecoder>
bool DicomDecodeFrameInto(DicomImageRecord& record, const std::vector<uint8_t>& stream,
                          FrameDecoder& decoder, std::unique_ptr<uint8_t[]>& block)
{
  // The frame's header first: a frame of another size is refused before it is decoded.
  if (!decoder.DecodeMemory(stream.data(), stream.size(), true) ||
      decoder.GetWidth() != record.columns || decoder.GetHeight() != record.rows ||
      decoder.GetChannels() != record.samplesPerPixel)
    return false;
  if (!decoder.DecodeMemory(stream.data(), stream.size(), false))
    return false;
  const int height = decoder.GetHeight();
  const int containerBits = decoder.GetContainerBits();
  if (block == nullptr || decoder.GetWidth() != record.columns || height != record.rows ||
      decoder.GetChannels() != record.samplesPerPixel ||
      (containerBits != 8 && containerBits != 16))
    return false;
  record.pixelData = std::move(block);
  record.pixelLength = static_cast<uint32_t>(height) * static_cast<uint32_t>(decoder.GetRowBytes());
  record.bitsAllocated = static_cast<uint16_t>(containerBits);
  record.planarConfiguration = 0; // decoders hand out interleaved samples
  return true;
}

bool DicomDecompressJpegFrame(DicomImageRecord& record)
{
  std::vector<uint8_t> stream;
  if (!ExtractCodeStream(record, stream))
    return false;
  std::unique_ptr<uint8_t[]> block;
  VXDICOMDecoderJpeg decoder(nullptr, &block, record.bitsStored);
  return DicomDecodeFrameInto(record, stream, decoder, block);
}

bool DicomDecompressJpeg2000Frame(DicomImageRecord& record)
{
#ifdef VXCODEC_WITHOUT_JPEG2000
  // Builds without JPEG 2000 refuse these frames.
  (void)record;
  return false;
#else
  std::vector<uint8_t> stream;
  if (!ExtractCodeStream(record, stream))
    return false;
  std::unique_ptr<uint8_t[]> block;
  VXDICOMDecoderTemplate<VXDecoderJpeg2000> decoder(nullptr, &block);
  decoder.SetMaxSize(record.columns, record.rows);
  return DicomDecodeFrameInto(record, stream, decoder, block);
#endif
}

} // namespace

DicomImagePalette::~DicomImagePalette() = default;

uint16_t ReadUInt16(const uint8_t* bytes, bool littleEndian)
{
  return littleEndian ? static_cast<uint16_t>(bytes[0] | (bytes[1] << 8))
                      : static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t ReadUInt32(const uint8_t* bytes, bool littleEndian)
{
  if (littleEndian)
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

bool DicomReadImageFile(FILE* file, DicomFileImage& parsed, bool needPixels, bool keepIcon)
{
  if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0)
    return false;
  const int64_t fileSize = std::ftell(file);
  if (fileSize < 0 || !SkipToDataSet(file))
    return false;
  bool littleEndian = true;
  bool switchPending = false;
  bool havePixels = false;
  std::vector<uint8_t> value;
  for (;;) {
    uint8_t head[8];
    if (!ReadExact(file, head, 4))
      break;
    if (switchPending &&
        ((head[0] == 0x08 && head[1] == 0x00) || (head[0] == 0x00 && head[1] == 0x08))) {
      switchPending = false;
      littleEndian = false;
      parsed.bigEndian = true;
    }
    const uint16_t group = ReadUInt16(head, littleEndian);
    const uint16_t element = ReadUInt16(head + 2, littleEndian);
    if (!ReadExact(file, head + 4, 2))
      break;
    uint32_t length = 0;
    if (IsUpper(head[4]) && IsUpper(head[5])) {
      if (HasLongLength(head + 4)) {
        uint8_t longLength[6];
        if (!ReadExact(file, longLength, 6))
          break;
        length = ReadUInt32(longLength + 2, littleEndian);
      } else {
        if (!ReadExact(file, head + 6, 2))
          break;
        length = ReadUInt16(head + 6, littleEndian);
      }
    } else {
      if (!ReadExact(file, head + 6, 2))
        break;
      length = ReadUInt32(head + 4, littleEndian);
    }
    if (length == kUndefinedLength) {
      length = DicomSequenceLength(littleEndian, file, fileSize);
      if (length == kUndefinedLength)
        break;
    }
    if (length == 0)
      continue;
    // A length beyond the end of the file ends the parse before anything is allocated for it.
    if (length > Remaining(file, fileSize))
      break;
    value.resize(length);
    if (!ReadExact(file, value.data(), length))
      break;
    if (group == 0x0002 && element == 0x0010) {
      parsed.transferSyntax = TrimValue(value, 63);
      if (StartsWith(parsed.transferSyntax, kBigEndianSyntax))
        switchPending = true;
    } else if (group == 0x0028) {
      DicomSetImageAttribute(element, littleEndian, value.data(), length, parsed.image);
    } else if (group == 0x7FE0 && element == 0x0010) {
      if (needPixels) {
        parsed.image.pixelData.reset(new uint8_t[length]);
        std::memcpy(parsed.image.pixelData.get(), value.data(), length);
        parsed.image.pixelLength = length;
        havePixels = true;
      }
    } else if (group == 0x0088 && element == 0x0200) {
      DicomReadIconSequence(value, littleEndian, parsed.icon, keepIcon);
    }
  }
  const DicomImageRecord& image = parsed.image;
  return (!needPixels || havePixels) && image.columns != 0 && image.rows != 0 &&
         image.bitsAllocated != 0 && image.bitsStored != 0 && image.samplesPerPixel != 0;
}

bool DicomValidateImage(const DicomFileImage& parsed)
{
  const DicomImageRecord& image = parsed.image;
  if (!StartsWith(image.photometric, "MONOCHROME1") &&
      !StartsWith(image.photometric, "MONOCHROME2") && !StartsWith(image.photometric, "RGB"))
    return false;
  if (image.highBit + 1 != image.bitsStored)
    return false;
  if (StartsWith(parsed.transferSyntax, kBigEndianSyntax) && image.bitsStored > 8)
    return false;
  if (image.samplesPerPixel != 1 && image.samplesPerPixel != 3)
    return false;
  return image.pixelData != nullptr;
}

bool DicomDecompressIfNeeded(DicomFileImage& parsed)
{
  const std::string& syntax = parsed.transferSyntax;
  if (StartsWith(syntax, "1.2.840.10008.1.2.4")) {
    if (syntax == "1.2.840.10008.1.2.4.51" || syntax == "1.2.840.10008.1.2.4.57" ||
        syntax == "1.2.840.10008.1.2.4.70")
      return DicomDecompressJpegFrame(parsed.image);
    if (syntax == "1.2.840.10008.1.2.4.90" || syntax == "1.2.840.10008.1.2.4.91")
      return DicomDecompressJpeg2000Frame(parsed.image);
    return false;
  }
  if (StartsWith(syntax, "1.2.840.10008.1.2.5"))
    return false;
  return true;
}

bool DicomCopyPixels(const DicomImageRecord& record, bool bigEndian, VXImage& image,
                     VXImageProgressCallback callback, void* user)
{
  const int width = record.columns;
  const int height = record.rows;
  const int channels = record.samplesPerPixel;
  // Samples are read with the width Bits Allocated gives them, whatever Bits Stored says.
  const int sourceBytes = record.bitsAllocated == 8 ? 1 : record.bitsAllocated == 16 ? 2 : 0;
  if (sourceBytes == 0 || record.bitsStored == 0 || record.bitsStored > record.bitsAllocated)
    return false;
  if (static_cast<int>(image.GetChannels()) != channels || image.GetWidth() != width ||
      image.GetHeight() != height)
    return false;
  const uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                          static_cast<uint64_t>(channels) * static_cast<uint64_t>(sourceBytes);
  if (record.pixelData == nullptr || record.pixelLength < needed)
    return false;
  const uint32_t container = image.GetContainerBits();
  if (container != 8 && container != 16)
    return true;

  const uint32_t mask = (1u << record.bitsStored) - 1u;
  const bool invert = record.photometric.compare(0, 11, "MONOCHROME1") == 0;
  // Signed samples become unsigned values offset by half the range; 8-bit containers keep them.
  const uint32_t offset =
      (record.pixelRepresentation == 1 && container == 16) ? 1u << (record.bitsStored - 1) : 0u;
  const uint8_t* source = record.pixelData.get();
  const bool littleEndian = !bigEndian;
  auto sampleAt = [&](size_t index) -> uint32_t {
    uint32_t v = sourceBytes == 1 ? source[index] : ReadUInt16(source + 2 * index, littleEndian);
    v &= mask;
    if (invert)
      v = mask - v;
    return v ^ offset;
  };
  const VXPixelType& type = image;
  auto store = [&](int plane, int y, int x, uint32_t v) {
    uint8_t* row = image.GetPlanePtr(static_cast<uint32_t>(plane)) +
                   static_cast<int64_t>(y) * image.GetStride();
    const int32_t clamped = type.Clamp(static_cast<int32_t>(v));
    if (container == 8)
      row[x] = static_cast<uint8_t>(clamped);
    else
      reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(clamped);
  };

  const size_t planeSize = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (record.planarConfiguration != 0) {
    for (int c = 0; c < channels; ++c)
      for (int y = 0; y < height; ++y) {
        if (callback != nullptr && !callback(&image, (c * height + y) / channels, user))
          return false;
        const size_t rowStart = c * planeSize + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
          store(c, y, x, sampleAt(rowStart + x));
      }
    return true;
  }
  for (int y = 0; y < height; ++y) {
    if (callback != nullptr && !callback(&image, y, user))
      return false;
    const size_t rowStart = static_cast<size_t>(y) * width * channels;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        store(c, y, x, sampleAt(rowStart + static_cast<size_t>(x) * channels + c));
  }
  return true;
}

bool DicomLoadRecord(const DicomImageRecord& record, bool bigEndian, VXImage& image,
                     VXImageProgressCallback callback, void* user)
{
  if (record.bitsStored > 16 ||
      !ImageFitsOneBlock(record.columns, record.rows, record.samplesPerPixel,
                         record.bitsStored > 8 ? 2 : 1))
    return false;
  if (!image.Allocate(record.columns, record.rows, record.samplesPerPixel, record.bitsStored, 0))
    return false;
  if (!DicomCopyPixels(record, bigEndian, image, callback, user)) {
    image.Release();
    return false;
  }
  return true;
}

bool DicomIconIsUsable(const DicomImageRecord& icon)
{
  return icon.pixelData != nullptr && icon.columns != 0 && icon.rows != 0 &&
         icon.bitsAllocated != 0 && icon.bitsStored != 0 && icon.samplesPerPixel != 0;
}

bool DicomLoadImage(const std::string& path, VXImage* image, VXImageProgressCallback callback,
                    void* user)
{
  if (image == nullptr || path.empty())
    return false;
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  DicomFileImage parsed;
  if (!DicomReadImageFile(file.get(), parsed, true, false) || !DicomValidateImage(parsed) ||
      !DicomDecompressIfNeeded(parsed))
    return false;
  return DicomLoadRecord(parsed.image, parsed.bigEndian, *image, callback, user);
}
