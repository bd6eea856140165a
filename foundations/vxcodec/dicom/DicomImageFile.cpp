#include "foundations/vxcodec/dicom/DicomImageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/uio.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundations/dicomwire/wire/DicomTag.h"
#include "foundations/dicomwire/wire/DicomVr.h"
#include "foundations/dicomwire/wire/TransferSyntax.h"
#include "foundations/imaging/VXPixelType.h"
#include "foundations/vxcodec/Utf8FileOpen.h"
#include "foundations/vxcodec/dicom/VXDICOMDecoderTemplate.h"
#ifndef VXCODEC_WITHOUT_JPEG2000
#include "foundations/vxcodec/openjpeg/VXDecoderJpeg2000.h"
#endif
#include "foundations/vxcodec/VXImageCodec.h"

using namespace velor::vxcodec;

namespace {

namespace wire = velor::dicom;
namespace tags = velor::dicom::tags;
using velor::core::Endian;
using wire::kUndefinedLength;
using wire::TagKey;

bool ReadExact(FILE* file, void* buffer, size_t count)
{
  return std::fread(buffer, 1, count, file) == count;
}

bool StartsWith(const std::string& text, const char* prefix)
{
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Explicit VR letters whose element has 2 reserved bytes and a 4-byte length; letters of no VR
// of the standard take the short form.
bool HasLongLength(const uint8_t* letters)
{
  const auto vr = wire::FindVr(letters);
  return vr.has_value() && wire::HasLongLength(*vr);
}

// The file's transfer syntax, when the table knows it.
const wire::TransferSyntax* SyntaxOf(const std::string& uid)
{
  return wire::FindTransferSyntax(uid);
}

bool IsBigEndianSyntax(const std::string& uid)
{
  const wire::TransferSyntax* syntax = SyntaxOf(uid);
  return syntax != nullptr && syntax->BigEndian();
}

bool IsItemTag(uint16_t group, uint16_t element, wire::Tag item)
{
  return TagKey(group, element) == item.Key();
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
    if (!ReadExact(file, tag, 4))
      break;
    const uint16_t group = ReadUInt16(tag, littleEndian);
    const uint16_t element = ReadUInt16(tag + 2, littleEndian);
    const bool delimiter = IsItemTag(group, element, tags::SequenceDelimitationItem);
    if (!delimiter && !IsItemTag(group, element, tags::Item))
      break;
    if (!ReadExact(file, tag + 4, 4))
      break;
    const uint32_t length = ReadUInt32(tag + 4, littleEndian);
    if (delimiter) {
      const long end = std::ftell(file);
      if (end >= start && end - start < static_cast<long>(kUndefinedLength))
        result = static_cast<uint32_t>(end - start);
      break;
    }
    if (length == kUndefinedLength) {
      // Scan for the item delimiter and its length.
      bool found = false;
      uint8_t word[2];
      while (ReadExact(file, word, 2)) {
        if (ReadUInt16(word, littleEndian) != tags::ItemDelimitationItem.group)
          continue;
        if (!ReadExact(file, word, 2))
          break;
        if (ReadUInt16(word, littleEndian) == tags::ItemDelimitationItem.element) {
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

// The image pixel module's elements (group 0028), by tag.
void DicomSetImageAttribute(uint16_t element, bool littleEndian, const uint8_t* value,
                            uint32_t length, DicomImageRecord& record)
{
  const uint16_t number = length >= 2 ? ReadUInt16(value, littleEndian) : 0;
  const uint32_t key = TagKey(tags::SamplesPerPixel.group, element);
  switch (key) {
  case tags::SamplesPerPixel.Key():
    record.samplesPerPixel = number;
    break;
  case tags::PhotometricInterpretation.Key():
    record.photometric.assign(reinterpret_cast<const char*>(value), std::min<uint32_t>(length, 15));
    break;
  case tags::PlanarConfiguration.Key():
    record.planarConfiguration = number;
    break;
  case tags::Rows.Key():
    record.rows = number;
    break;
  case tags::Columns.Key():
    record.columns = number;
    break;
  case tags::BitsAllocated.Key():
    record.bitsAllocated = number;
    break;
  case tags::BitsStored.Key():
    record.bitsStored = number;
    break;
  case tags::HighBit.Key():
    record.highBit = number;
    break;
  case tags::PixelRepresentation.Key():
    record.pixelRepresentation = number;
    break;
  case tags::WindowCenter.Key():
    record.windowCenter = ParseDecimal(value, length);
    break;
  case tags::WindowWidth.Key():
    record.windowWidth = ParseDecimal(value, length);
    break;
  case tags::RescaleIntercept.Key():
    record.rescaleIntercept = ParseDecimal(value, length);
    break;
  case tags::RescaleSlope.Key():
    record.rescaleSlope = ParseDecimal(value, length);
    break;
  case tags::RedPaletteColorLookupTableDescriptor.Key():
  case tags::GreenPaletteColorLookupTableDescriptor.Key():
  case tags::BluePaletteColorLookupTableDescriptor.Key():
    if (length >= 6)
      for (int i = 0; i < 3; ++i)
        record.palettes[element - tags::RedPaletteColorLookupTableDescriptor.element]
            .descriptor[i] = ReadUInt16(value + 2 * i, littleEndian);
    break;
  case tags::RedPaletteColorLookupTableData.Key():
  case tags::GreenPaletteColorLookupTableData.Key():
  case tags::BluePaletteColorLookupTableData.Key(): {
    DicomImagePalette& palette =
        record.palettes[element - tags::RedPaletteColorLookupTableData.element];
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
  if (value.size() < 8 || !IsItemTag(ReadUInt16(value.data(), littleEndian),
                                     ReadUInt16(value.data() + 2, littleEndian), tags::Item))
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
    if (group == tags::SamplesPerPixel.group) {
      DicomSetImageAttribute(element, littleEndian, data, length, icon);
    } else if (TagKey(group, element) == tags::PixelData.Key() && keepIcon && length != 0) {
      icon.pixelData.reset(new uint8_t[length]);
      std::memcpy(icon.pixelData.get(), data, length);
      icon.pixelLength = length;
    }
    position += length;
  }
}

// The data set must follow "DICM" after the preamble, or start the file with the group of the
// file meta information or of the identifying attributes, in either byte order.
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
  const uint16_t little = ReadUInt16(first, true);
  const uint16_t big = ReadUInt16(first, false);
  std::fseek(file, 0, SEEK_SET);
  for (uint16_t group : {tags::TransferSyntaxUID.group, tags::SOPClassUID.group})
    if (little == group || big == group)
      return true;
  return false;
}

std::string TrimValue(const std::vector<uint8_t>& value, size_t limit)
{
  std::string text(reinterpret_cast<const char*>(value.data()), std::min(value.size(), limit));
  while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
    text.pop_back();
  return text;
}

// The code stream of a single-frame encapsulated pixel data: the fragments after the offset
// table. A single fragment is used where it lies in the block; several are joined into `joined`.
// Every item is checked against the block.
bool ExtractCodeStream(const DicomImageRecord& record, std::vector<uint8_t>& joined,
                       const uint8_t*& stream, size_t& streamSize)
{
  const uint8_t* data = record.pixelData.get();
  const size_t size = record.pixelLength;
  size_t position = 0;
  bool offsetTable = true;
  stream = nullptr;
  streamSize = 0;
  joined.clear();
  while (position + 8 <= size) {
    const uint16_t group = ReadUInt16(data + position, true);
    const uint16_t element = ReadUInt16(data + position + 2, true);
    const uint32_t length = ReadUInt32(data + position + 4, true);
    position += 8;
    if (IsItemTag(group, element, tags::SequenceDelimitationItem))
      break;
    if (!IsItemTag(group, element, tags::Item) || length > size - position)
      return false;
    if (!offsetTable && length != 0) {
      if (stream == nullptr) {
        stream = data + position;
        streamSize = length;
      } else {
        if (joined.empty())
          joined.assign(stream, stream + streamSize);
        joined.insert(joined.end(), data + position, data + position + length);
        stream = joined.data();
        streamSize = joined.size();
      }
    }
    offsetTable = false;
    position += length;
  }
  return streamSize != 0;
}

// Decodes the stream into a new interleaved block and, when the frame has the record's geometry,
// makes it the record's pixel data. The copy reads the frame with the record's geometry, so they
// must agree.
template <class FrameDecoder>
bool DicomDecodeFrameInto(DicomImageRecord& record, const uint8_t* stream, size_t size,
                          FrameDecoder& decoder, std::unique_ptr<uint8_t[]>& block)
{
  // The frame's header first: a frame of another size is refused before it is decoded.
  if (!decoder.DecodeMemory(stream, size, true) || decoder.GetWidth() != record.columns ||
      decoder.GetHeight() != record.rows || decoder.GetChannels() != record.samplesPerPixel)
    return false;
  if (!decoder.DecodeMemory(stream, size, false))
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

// What the parse does with the main image's pixel data.
enum class PixelMode
{
  Skip,   // drop it
  Read,   // read it into the record
  Locate, // note where native samples start; encapsulated data is read
};

// A block for bytes about to be read over completely: not cleared first.
std::unique_ptr<uint8_t[]> UninitialisedBlock(size_t size)
{
  return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
}

bool ParseImageFile(FILE* file, DicomFileImage& parsed, PixelMode pixelMode, bool keepIcon)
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
    const bool undefinedLength = length == kUndefinedLength;
    if (undefinedLength) {
      length = DicomSequenceLength(littleEndian, file, fileSize);
      if (length == kUndefinedLength)
        break;
    }
    if (length == 0)
      continue;
    // A length beyond the end of the file ends the parse before anything is allocated for it.
    if (length > Remaining(file, fileSize))
      break;
    const uint32_t key = TagKey(group, element);
    if (key == tags::PixelData.Key()) {
      // The samples go straight from the file into their block (or, located, into the image).
      DicomImageRecord& image = parsed.image;
      if (pixelMode == PixelMode::Skip) {
        if (std::fseek(file, static_cast<long>(length), SEEK_CUR) != 0)
          break;
        continue;
      }
      image.pixelData.reset();
      image.pixelLength = length;
      image.pixelOffset = -1;
      if (pixelMode == PixelMode::Locate && !undefinedLength) {
        image.pixelOffset = std::ftell(file);
        if (image.pixelOffset < 0 || std::fseek(file, static_cast<long>(length), SEEK_CUR) != 0)
          break;
      } else {
        image.pixelData = UninitialisedBlock(length);
        if (!ReadExact(file, image.pixelData.get(), length)) {
          image.pixelData.reset();
          break;
        }
      }
      havePixels = true;
      continue;
    }
    value.resize(length);
    if (!ReadExact(file, value.data(), length))
      break;
    if (key == tags::TransferSyntaxUID.Key()) {
      parsed.transferSyntax = TrimValue(value, 63);
      if (IsBigEndianSyntax(parsed.transferSyntax))
        switchPending = true;
    } else if (group == tags::SamplesPerPixel.group) {
      DicomSetImageAttribute(element, littleEndian, value.data(), length, parsed.image);
    } else if (key == tags::IconImageSequence.Key()) {
      DicomReadIconSequence(value, littleEndian, parsed.icon, keepIcon);
    }
  }
  const DicomImageRecord& image = parsed.image;
  return (pixelMode == PixelMode::Skip || havePixels) && image.columns != 0 && image.rows != 0 &&
         image.bitsAllocated != 0 && image.bitsStored != 0 && image.samplesPerPixel != 0;
}

} // namespace

DicomImagePalette::~DicomImagePalette() = default;

namespace velor::vxcodec {

bool DicomReadImageFile(FILE* file, DicomFileImage& parsed, bool needPixels, bool keepIcon)
{
  return ParseImageFile(file, parsed, needPixels ? PixelMode::Read : PixelMode::Skip, keepIcon);
}

bool DicomValidateImage(const DicomFileImage& parsed)
{
  const DicomImageRecord& image = parsed.image;
  if (!StartsWith(image.photometric, "MONOCHROME1") &&
      !StartsWith(image.photometric, "MONOCHROME2") && !StartsWith(image.photometric, "RGB"))
    return false;
  if (image.highBit + 1 != image.bitsStored)
    return false;
  if (IsBigEndianSyntax(parsed.transferSyntax) && image.bitsStored > 8)
    return false;
  if (image.samplesPerPixel != 1 && image.samplesPerPixel != 3)
    return false;
  return image.pixelData != nullptr || image.pixelOffset >= 0;
}

bool DicomDecompressFrame(DicomImageRecord& record, velor::vxcodec::DicomFrameKind kind)
{
  std::vector<uint8_t> joined;
  const uint8_t* stream = nullptr;
  size_t size = 0;
  if (!ExtractCodeStream(record, joined, stream, size))
    return false;
  std::unique_ptr<uint8_t[]> block;
  if (kind == velor::vxcodec::DicomFrameKind::Jpeg) {
    VXDICOMDecoderJpeg decoder(nullptr, &block, record.bitsStored);
    return DicomDecodeFrameInto(record, stream, size, decoder, block);
  }
#ifdef VXCODEC_WITHOUT_JPEG2000
  // Builds without JPEG 2000 refuse these frames.
  return false;
#else
  VXDICOMDecoderTemplate<VXDecoderJpeg2000> decoder(nullptr, &block);
  decoder.SetMaxSize(record.columns, record.rows);
  return DicomDecodeFrameInto(record, stream, size, decoder, block);
#endif
}

bool DicomDecompressIfNeeded(DicomFileImage& parsed)
{
  using wire::TransferSyntaxId;
  const wire::TransferSyntax* syntax = SyntaxOf(parsed.transferSyntax);
  if (syntax == nullptr || !syntax->Encapsulated())
    return true;
  switch (syntax->id) {
  case TransferSyntaxId::JPEGExtended12Bit:
  case TransferSyntaxId::JPEGLossless:
  case TransferSyntaxId::JPEGLosslessSV1:
    return DicomDecompressFrame(parsed.image, velor::vxcodec::DicomFrameKind::Jpeg);
  case TransferSyntaxId::JPEG2000Lossless:
  case TransferSyntaxId::JPEG2000:
    return DicomDecompressFrame(parsed.image, velor::vxcodec::DicomFrameKind::Jpeg2000);
  default:
    // Baseline JPEG and every other encapsulated form are not read.
    return false;
  }
}

} // namespace velor::vxcodec

namespace {

// How a stored sample becomes an image sample: v -> (v & mask) ^ flip, limited to the image's
// range. The flip inverts MONOCHROME1 (mask - v is mask ^ v for v <= mask) and moves signed
// samples by half the range.
struct SampleMap
{
  uint32_t mask = 0;
  uint32_t flip = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  // Every mapped value already lies in the image's range: rows need no clamp.
  bool clampFree = false;

  int32_t operator()(uint32_t v) const
  {
    const int32_t mapped = static_cast<int32_t>((v & mask) ^ flip);
    return mapped > maximum ? maximum : mapped < minimum ? minimum : mapped;
  }
};

SampleMap MapFor(const DicomImageRecord& record, const VXImage& image)
{
  SampleMap map;
  map.mask = (1u << record.bitsStored) - 1u;
  const bool invert = StartsWith(record.photometric, "MONOCHROME1");
  // Signed samples become unsigned values offset by half the range; 8-bit containers keep them.
  const uint32_t offset = (record.pixelRepresentation == 1 && image.GetContainerBits() == 16)
                              ? 1u << (record.bitsStored - 1)
                              : 0u;
  map.flip = (invert ? map.mask : 0u) ^ offset;
  const VXPixelType& type = image;
  map.minimum = type.GetMinValue();
  map.maximum = type.GetMaxValue(true);
  map.clampFree = map.minimum <= 0 && static_cast<int64_t>(map.maximum) >= map.mask &&
                  static_cast<int64_t>(map.maximum) >= (map.mask | map.flip);
  return map;
}

// The clamp-free map over a row in place.
template <typename T>
void MapRowInPlace(T* row, size_t count, const SampleMap& map)
{
  const T mask = static_cast<T>(map.mask);
  const T flip = static_cast<T>(map.flip);
  if (mask == static_cast<T>(~T{0}) && flip == 0)
    return;
  size_t x = 0;
#if defined(__SSE2__)
  const __m128i vmask = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(mask))
                                       : _mm_set1_epi16(static_cast<short>(mask));
  const __m128i vflip = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(flip))
                                       : _mm_set1_epi16(static_cast<short>(flip));
  constexpr size_t kLanes = 16 / sizeof(T);
  for (; x + kLanes <= count; x += kLanes) {
    auto* at = reinterpret_cast<__m128i*>(row + x);
    _mm_storeu_si128(at, _mm_xor_si128(_mm_and_si128(_mm_loadu_si128(at), vmask), vflip));
  }
#endif
  for (; x < count; ++x)
    row[x] = static_cast<T>((row[x] & mask) ^ flip);
}

// Every step-th stored sample from source into a plane row, one at a time.
void CopySamples(const uint8_t* source, size_t step, int sourceBytes, Endian order, uint8_t* target,
                 uint32_t container, size_t count, const SampleMap& map)
{
  for (size_t x = 0; x < count; ++x) {
    const size_t index = x * step;
    const uint32_t v =
        sourceBytes == 1 ? source[index] : velor::core::Load<uint16_t>(source + 2 * index, order);
    const int32_t mapped = map(v);
    if (container == 8)
      target[x] = static_cast<uint8_t>(mapped);
    else
      reinterpret_cast<uint16_t*>(target)[x] = static_cast<uint16_t>(mapped);
  }
}

// One row of `count` consecutive stored samples into a plane row.
void CopyRow(const uint8_t* source, int sourceBytes, Endian order, uint8_t* target,
             uint32_t container, size_t count, const SampleMap& map)
{
  const bool sameWidth = static_cast<uint32_t>(sourceBytes) * 8 == container;
  if (sameWidth && map.clampFree) {
    if (container == 16) {
      auto* row = reinterpret_cast<uint16_t*>(target);
      velor::core::LoadRow16(source, row, count, order);
      MapRowInPlace(row, count, map);
    } else {
      std::memcpy(target, source, count);
      MapRowInPlace(target, count, map);
    }
    return;
  }
  CopySamples(source, 1, sourceBytes, order, target, container, count, map);
}

int SourceBytesOf(const DicomImageRecord& record)
{
  // Samples are read with the width Bits Allocated gives them, whatever Bits Stored says.
  return record.bitsAllocated == 8 ? 1 : record.bitsAllocated == 16 ? 2 : 0;
}

// The stored bits and the high bit lie inside the samples Bits Allocated gives, and the pixel
// data holds every sample the description promises.
bool LayoutFits(const DicomImageRecord& record)
{
  const int sourceBytes = SourceBytesOf(record);
  if (sourceBytes == 0 || record.bitsStored == 0 || record.bitsStored > record.bitsAllocated ||
      record.highBit >= record.bitsAllocated)
    return false;
  const uint64_t needed = static_cast<uint64_t>(record.columns) * record.rows *
                          record.samplesPerPixel * static_cast<uint64_t>(sourceBytes);
  return record.pixelLength >= needed;
}

bool AllocateFor(const DicomImageRecord& record, VXImage& image)
{
  if (record.bitsStored > 16 ||
      !ImageFitsOneBlock(record.columns, record.rows, record.samplesPerPixel,
                         record.bitsStored > 8 ? 2 : 1))
    return false;
  return image.Allocate(record.columns, record.rows, record.samplesPerPixel, record.bitsStored, 0);
}

// Reads located pixel data into the record's block.
bool ReadLocatedBlock(FILE* file, DicomImageRecord& record)
{
  if (record.pixelOffset < 0 ||
      std::fseek(file, static_cast<long>(record.pixelOffset), SEEK_SET) != 0)
    return false;
  record.pixelData = UninitialisedBlock(record.pixelLength);
  if (!ReadExact(file, record.pixelData.get(), record.pixelLength)) {
    record.pixelData.reset();
    return false;
  }
  record.pixelOffset = -1;
  return true;
}

// Reads `rows` rows of `rowBytes` bytes from `offset` on into rows `stride` bytes apart, with
// scattered reads: the bytes go from the file straight to their place in the plane.
bool ReadRowsAt(int fd, off_t offset, uint8_t* first, size_t stride, size_t rowBytes, int rows)
{
  constexpr int kRowsPerCall = 1024; // IOV_MAX on Linux
  iovec rowsToRead[kRowsPerCall];
  int done = 0;
  size_t partial = 0; // bytes of row `done` already read
  while (done < rows) {
    const int count = std::min(rows - done, kRowsPerCall);
    for (int r = 0; r < count; ++r) {
      const size_t skip = r == 0 ? partial : 0;
      rowsToRead[r].iov_base = first + static_cast<size_t>(done + r) * stride + skip;
      rowsToRead[r].iov_len = rowBytes - skip;
    }
    const ssize_t got = preadv(fd, rowsToRead, count, offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    offset += got;
    size_t left = static_cast<size_t>(got) + partial;
    const size_t whole = left / rowBytes;
    done += static_cast<int>(whole);
    partial = left - whole * rowBytes;
  }
  return true;
}

// Native samples of one plane after another (one channel, or planar configuration 1) whose
// stored width is the image's container: read from the file straight into the planes. Samples
// kept as stored come in reads of as many rows as one call takes (each call costs more than
// the copy of a row); samples that are mapped come a cache-sized band of rows per read and are
// mapped in place while the band is still in the cache.
bool ReadLocatedIntoPlanes(FILE* file, const DicomImageRecord& record, VXImage& image,
                           const SampleMap& map, VXImageProgressCallback callback, void* user)
{
  const int width = record.columns;
  const int height = record.rows;
  const int channels = record.samplesPerPixel;
  const size_t rowBytes = static_cast<size_t>(width) * (image.GetContainerBits() / 8);
  const size_t stride = static_cast<size_t>(image.GetStride());
  const uint32_t fullMask = rowBytes / static_cast<size_t>(width) == 2 ? 0xFFFFu : 0xFFu;
  const bool asStored = map.flip == 0 && map.mask == fullMask;
  constexpr size_t kBandBytes = size_t{1} << 20;
  const int bandRows =
      asStored ? height : static_cast<int>(std::max<size_t>(1, kBandBytes / stride));
  const int fd = fileno(file);
  if (fd < 0 || record.pixelOffset < 0)
    return false;
  off_t offset = static_cast<off_t>(record.pixelOffset);
  for (int c = 0; c < channels; ++c) {
    uint8_t* plane = image.GetPlanePtr(static_cast<uint32_t>(c));
    for (int first = 0; first < height; first += bandRows) {
      const int rows = std::min(bandRows, height - first);
      if (!ReadRowsAt(fd, offset, plane + static_cast<size_t>(first) * stride, stride, rowBytes,
                      rows))
        return false;
      offset += static_cast<off_t>(rowBytes * static_cast<size_t>(rows));
      for (int y = first; y < first + rows; ++y) {
        if (callback != nullptr && !callback(&image, (c * height + y) / channels, user))
          return false;
        uint8_t* row = plane + static_cast<size_t>(y) * stride;
        if (rowBytes / static_cast<size_t>(width) == 2)
          MapRowInPlace(reinterpret_cast<uint16_t*>(row), static_cast<size_t>(width), map);
        else
          MapRowInPlace(row, static_cast<size_t>(width), map);
      }
    }
  }
  return true;
}

// Loads located native pixel data: straight into the planes when the layout allows it, else
// through a block and the general copy.
bool LoadLocated(FILE* file, DicomImageRecord& record, bool bigEndian, VXImage& image,
                 VXImageProgressCallback callback, void* user)
{
  const int sourceBytes = SourceBytesOf(record);
  // Checked before the image is allocated: a short file cannot reserve its claimed size.
  if (!LayoutFits(record) || !AllocateFor(record, image))
    return false;
  const uint32_t container = image.GetContainerBits();
  const SampleMap map = MapFor(record, image);
  const bool direct = static_cast<uint32_t>(sourceBytes) * 8 == container && map.clampFree &&
                      (sourceBytes == 1 || !bigEndian) &&
                      (record.samplesPerPixel == 1 || record.planarConfiguration != 0);
  bool loaded = false;
  if (direct)
    loaded = ReadLocatedIntoPlanes(file, record, image, map, callback, user);
  else
    loaded =
        ReadLocatedBlock(file, record) && DicomCopyPixels(record, bigEndian, image, callback, user);
  if (!loaded)
    image.Release();
  return loaded;
}

} // namespace

namespace velor::vxcodec {

bool DicomCopyPixels(const DicomImageRecord& record, bool bigEndian, VXImage& image,
                     VXImageProgressCallback callback, void* user)
{
  const int width = record.columns;
  const int height = record.rows;
  const int channels = record.samplesPerPixel;
  const int sourceBytes = SourceBytesOf(record);
  if (!LayoutFits(record) || record.pixelData == nullptr)
    return false;
  if (static_cast<int>(image.GetChannels()) != channels || image.GetWidth() != width ||
      image.GetHeight() != height)
    return false;
  const uint32_t container = image.GetContainerBits();
  if (container != 8 && container != 16)
    return true;

  const SampleMap map = MapFor(record, image);
  const Endian order = bigEndian ? Endian::Big : Endian::Little;
  const uint8_t* source = record.pixelData.get();
  const size_t sourceRow = static_cast<size_t>(width) * static_cast<size_t>(sourceBytes);
  const int64_t stride = image.GetStride();

  // One plane after another (or a single plane): whole rows at a time.
  if (record.planarConfiguration != 0 || channels == 1) {
    for (int c = 0; c < channels; ++c)
      for (int y = 0; y < height; ++y) {
        if (callback != nullptr && !callback(&image, (c * height + y) / channels, user))
          return false;
        const uint8_t* from = source + (static_cast<size_t>(c) * height + y) * sourceRow;
        CopyRow(from, sourceBytes, order, image.GetPlanePtr(static_cast<uint32_t>(c)) + y * stride,
                container, static_cast<size_t>(width), map);
      }
    return true;
  }
  // Interleaved samples: split into the planes.
  for (int y = 0; y < height; ++y) {
    if (callback != nullptr && !callback(&image, y, user))
      return false;
    const uint8_t* from = source + static_cast<size_t>(y) * sourceRow * channels;
    for (int c = 0; c < channels; ++c)
      CopySamples(from + static_cast<size_t>(c) * sourceBytes, static_cast<size_t>(channels),
                  sourceBytes, order, image.GetPlanePtr(static_cast<uint32_t>(c)) + y * stride,
                  container, static_cast<size_t>(width), map);
  }
  return true;
}

} // namespace velor::vxcodec

bool velor::vxcodec::DicomLoadRecord(const DicomImageRecord& record, bool bigEndian, VXImage& image,
                                     VXImageProgressCallback callback, void* user)
{
  // Checked before the image is allocated: a short frame cannot reserve the claimed size.
  if (!LayoutFits(record) || !AllocateFor(record, image))
    return false;
  if (!DicomCopyPixels(record, bigEndian, image, callback, user)) {
    image.Release();
    return false;
  }
  return true;
}

bool velor::vxcodec::DicomIconIsUsable(const DicomImageRecord& icon)
{
  return icon.pixelData != nullptr && icon.columns != 0 && icon.rows != 0 &&
         icon.bitsAllocated != 0 && icon.bitsStored != 0 && icon.samplesPerPixel != 0;
}

namespace velor::vxcodec {

bool DicomLoadImage(const std::string& path, VXImage* image, VXImageProgressCallback callback,
                    void* user)
{
  if (image == nullptr || path.empty())
    return false;
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  DicomFileImage parsed;
  if (!ParseImageFile(file.get(), parsed, PixelMode::Locate, false) || !DicomValidateImage(parsed))
    return false;
  DicomImageRecord& record = parsed.image;
  // Encapsulated data is decoded from its block, whatever length the file gave it.
  const wire::TransferSyntax* syntax = SyntaxOf(parsed.transferSyntax);
  if (record.pixelData == nullptr && syntax != nullptr && syntax->Encapsulated() &&
      !ReadLocatedBlock(file.get(), record))
    return false;
  if (!DicomDecompressIfNeeded(parsed))
    return false;
  if (record.pixelData == nullptr)
    return LoadLocated(file.get(), record, parsed.bigEndian, *image, callback, user);
  return velor::vxcodec::DicomLoadRecord(record, parsed.bigEndian, *image, callback, user);
}

} // namespace velor::vxcodec
