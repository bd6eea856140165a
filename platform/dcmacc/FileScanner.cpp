#include "platform/dcmacc/FileScanner.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctag.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace velor::dcmacc {

namespace {

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemDelimitation = 0xE00D;
constexpr uint16_t kSequenceDelimitation = 0xE0DD;
constexpr uint16_t kMetaGroup = 0x0002;
constexpr uint16_t kTransferSyntaxElement = 0x0010;
constexpr uint32_t kPixelDataTag = 0x7FE00010;
constexpr uint32_t kDirectoryRecordSequenceTag = 0x00041220;
constexpr size_t kPreambleLength = 128;
constexpr size_t kMetaStart = 132;
// An inflated data set larger than this is not walked (and not read).
constexpr size_t kMaxInflated = size_t{1} << 31;

constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";
constexpr const char* kDeflated = "1.2.840.10008.1.2.1.99";

// VRs whose length field has 4 bytes after 2 reserved ones.
constexpr const char* kLongVrs[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                    "SV", "UC", "UN", "UR", "UT", "UV"};

struct Encoding
{
  bool explicitVr = true;
  bool bigEndian = false;
};

struct Header
{
  uint16_t group = 0;
  uint16_t element = 0;
  char vr[2] = {0, 0};
  uint32_t length = 0;
  size_t size = 0;
  uint32_t Tag() const { return (static_cast<uint32_t>(group) << 16) | element; }
};

enum class End
{
  Data,
  ItemDelimiter,
  Error,
};

bool IsLongVr(const char* vr)
{
  for (const char* name : kLongVrs) {
    if (vr[0] == name[0] && vr[1] == name[1])
      return true;
  }
  // A VR the standard does not know is read with the long form, as the toolkit does.
  return !(vr[0] >= 'A' && vr[0] <= 'Z' && vr[1] >= 'A' && vr[1] <= 'Z');
}

class Walker
{
public:
  Walker(const std::vector<uint8_t>& bytes, FileLayout& layout) : bytes_(bytes), layout_(layout) {}

  bool ReadHeader(size_t pos, const Encoding& encoding, Header& header) const
  {
    if (pos + 8 > bytes_.size())
      return false;
    header.group = Read16(pos, encoding.bigEndian);
    header.element = Read16(pos + 2, encoding.bigEndian);
    if (header.group == kItemGroup || !encoding.explicitVr) {
      header.length = Read32(pos + 4, encoding.bigEndian);
      header.size = 8;
      return true;
    }
    header.vr[0] = static_cast<char>(bytes_[pos + 4]);
    header.vr[1] = static_cast<char>(bytes_[pos + 5]);
    if (!IsLongVr(header.vr)) {
      header.length = Read16(pos + 6, encoding.bigEndian);
      header.size = 8;
      return true;
    }
    if (pos + 12 > bytes_.size())
      return false;
    header.length = Read32(pos + 8, encoding.bigEndian);
    header.size = 12;
    return true;
  }

  // Elements from pos up to end, or up to an item delimiter.
  End Elements(size_t& pos, size_t end, const Encoding& encoding, int32_t depth, bool topLevel)
  {
    std::map<uint32_t, std::string> creators;
    while (pos < end) {
      Header header;
      if (!ReadHeader(pos, encoding, header))
        return End::Error;
      if (header.group == kItemGroup) {
        if (header.element != kItemDelimitation)
          return End::Error;
        pos += header.size;
        return End::ItemDelimiter;
      }
      pos += header.size;
      const bool undefined = header.length == kUndefinedLength;
      if (header.Tag() == kPixelDataTag && undefined) {
        if (!Fragments(pos, encoding))
          return End::Error;
        continue;
      }
      if (IsSequence(header, encoding, creators)) {
        Encoding inner = encoding;
        if (encoding.explicitVr && header.vr[0] == 'U' && header.vr[1] == 'N')
          inner = Encoding{false, false}; // unknown VR of undefined length: implicit inside
        const bool directory = topLevel && header.Tag() == kDirectoryRecordSequenceTag;
        if (!Sequence(pos, header.length, inner, depth + 1, directory))
          return End::Error;
        continue;
      }
      if (undefined || header.length > bytes_.size() - pos)
        return End::Error;
      NoteCreator(header, pos, encoding, creators);
      pos += header.length;
    }
    return pos == end ? End::Data : End::Error;
  }

private:
  uint16_t Read16(size_t pos, bool bigEndian) const
  {
    const uint16_t a = bytes_[pos];
    const uint16_t b = bytes_[pos + 1];
    return static_cast<uint16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }

  uint32_t Read32(size_t pos, bool bigEndian) const
  {
    const uint32_t a = Read16(pos, bigEndian);
    const uint32_t b = Read16(pos + 2, bigEndian);
    return bigEndian ? (a << 16) | b : (b << 16) | a;
  }

  bool IsSequence(const Header& header, const Encoding& encoding,
                  const std::map<uint32_t, std::string>& creators) const
  {
    const bool undefined = header.length == kUndefinedLength;
    if (encoding.explicitVr)
      return (header.vr[0] == 'S' && header.vr[1] == 'Q') ||
             (undefined && header.vr[0] == 'U' && header.vr[1] == 'N');
    if (undefined)
      return true;
    // Implicit VR: the dictionary decides, private tags by their creator.
    const char* creator = nullptr;
    if ((header.group & 1) != 0 && header.element >= 0x1000) {
      const auto found =
          creators.find((static_cast<uint32_t>(header.group) << 16) | (header.element >> 8));
      if (found != creators.end())
        creator = found->second.c_str();
    }
    const DcmTag tag(DcmTagKey(header.group, header.element), creator);
    return tag.getEVR() == EVR_SQ;
  }

  void NoteCreator(const Header& header, size_t pos, const Encoding& encoding,
                   std::map<uint32_t, std::string>& creators) const
  {
    if (encoding.explicitVr || (header.group & 1) == 0 || header.element < 0x0010 ||
        header.element > 0x00FF)
      return;
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos), header.length);
    while (!text.empty() && (text.back() == ' ' || text.back() == 0))
      text.pop_back();
    creators[(static_cast<uint32_t>(header.group) << 16) | header.element] = text;
  }

  void NoteLengthForm(bool undefined)
  {
    if (!lengthFormSeen_) {
      lengthFormSeen_ = true;
      layout_.undefinedLengths = undefined;
    }
  }

  bool Sequence(size_t& pos, uint32_t length, const Encoding& encoding, int32_t depth,
                bool directory)
  {
    if (depth > kMaxNesting) {
      layout_.tooDeep = true;
      return false;
    }
    if (depth > layout_.maxNesting)
      layout_.maxNesting = depth;
    const bool undefined = length == kUndefinedLength;
    NoteLengthForm(undefined);
    if (!undefined && length > bytes_.size() - pos)
      return false;
    const size_t end = undefined ? bytes_.size() : pos + length;
    while (pos < end) {
      Header header;
      if (!ReadHeader(pos, Encoding{false, encoding.bigEndian}, header) ||
          header.group != kItemGroup)
        return false;
      if (header.element == kSequenceDelimitation) {
        pos += header.size;
        return undefined;
      }
      if (header.element != kItem)
        return false;
      if (directory)
        layout_.directoryRecords.push_back(static_cast<int64_t>(pos));
      pos += header.size;
      NoteLengthForm(header.length == kUndefinedLength);
      if (header.length == kUndefinedLength) {
        if (Elements(pos, bytes_.size(), encoding, depth, false) != End::ItemDelimiter)
          return false;
        continue;
      }
      if (header.length > bytes_.size() - pos)
        return false;
      const size_t itemEnd = pos + header.length;
      if (Elements(pos, itemEnd, encoding, depth, false) == End::Error || pos != itemEnd)
        return false;
    }
    return !undefined && pos == end;
  }

  bool Fragments(size_t& pos, const Encoding& encoding)
  {
    std::vector<ValueSpan> spans;
    for (;;) {
      Header header;
      if (!ReadHeader(pos, Encoding{false, encoding.bigEndian}, header) ||
          header.group != kItemGroup)
        return false;
      pos += header.size;
      if (header.element == kSequenceDelimitation)
        break;
      if (header.element != kItem || header.length == kUndefinedLength ||
          header.length > bytes_.size() - pos)
        return false;
      spans.push_back(ValueSpan{static_cast<int64_t>(pos), header.length});
      pos += header.length;
    }
    layout_.encapsulated.push_back(std::move(spans));
    return true;
  }

  const std::vector<uint8_t>& bytes_;
  FileLayout& layout_;
  bool lengthFormSeen_ = false;
};

std::string ReadMeta(const std::vector<uint8_t>& bytes, size_t& pos)
{
  std::string transferSyntax;
  FileLayout unused;
  Walker walker(bytes, unused);
  for (;;) {
    Header header;
    if (!walker.ReadHeader(pos, Encoding{}, header) || header.group != kMetaGroup ||
        header.length == kUndefinedLength || header.length > bytes.size() - pos - header.size)
      break;
    pos += header.size;
    if (header.element == kTransferSyntaxElement) {
      transferSyntax.assign(reinterpret_cast<const char*>(bytes.data() + pos), header.length);
      while (!transferSyntax.empty() &&
             (transferSyntax.back() == 0 || transferSyntax.back() == ' '))
        transferSyntax.pop_back();
    }
    pos += header.length;
  }
  return transferSyntax;
}

bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    return false;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  uint8_t chunk[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    if (out.size() > kMaxInflated || (status == Z_BUF_ERROR && stream.avail_in == 0))
      break;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END || status == Z_BUF_ERROR || status == Z_OK;
}

// When the toolkit reads a directory record it shortens the record's code strings (its Directory
// Record Type and Referenced File ID) to 16 bytes a value, in place; when the last value is the
// one too long it loses its place in the string and throws from the middle of the parse, leaking
// what it had read. No such value is legal (a code string holds at most 16 bytes), so a file with
// one is refused before the toolkit sees it. Looked for in the bytes themselves, since the
// toolkit also reads items that a walk gives up on; a value is as long as its header says,
// whatever the file holds of it.
constexpr uint64_t kCodeStringMax = 16;
constexpr size_t kMaxValueScan = size_t{1} << 20;

bool IsRecordCodeStringTag(const uint8_t* p, bool bigEndian)
{
  if (bigEndian)
    return p[0] == 0x00 && p[1] == 0x04 &&
           ((p[2] == 0x14 && p[3] == 0x30) || (p[2] == 0x15 && p[3] == 0x00));
  return p[0] == 0x04 && p[1] == 0x00 &&
         ((p[2] == 0x30 && p[3] == 0x14) || (p[2] == 0x00 && p[3] == 0x15));
}

// Where the bytes of the Directory Record Sequence's tag first stand; size when nowhere. Only
// the items of that sequence are read as directory records.
size_t DirectoryRecordsStart(const uint8_t* bytes, size_t size, bool bigEndian)
{
  const uint8_t tag[4] = {0x04, 0x00, 0x20, 0x12};
  const uint8_t tagBig[4] = {0x00, 0x04, 0x12, 0x20};
  const uint8_t* wanted = bigEndian ? tagBig : tag;
  for (size_t pos = 0; pos + 4 <= size; ++pos)
    if (std::memcmp(bytes + pos, wanted, 4) == 0)
      return pos;
  return size;
}

// Looked for in the data set's own encoding. An explicit VR header must say CS; an implicit
// one has no VR to check, so its length must fit the file, as bytes of another value that
// happen to read as the tag rarely give one that does.
bool HasUncorrectableRecordText(const uint8_t* bytes, size_t size, const Encoding& encoding)
{
  const bool big = encoding.bigEndian;
  for (size_t pos = DirectoryRecordsStart(bytes, size, big); pos + 8 <= size; ++pos) {
    if (!IsRecordCodeStringTag(bytes + pos, big))
      continue;
    const uint8_t* p = bytes + pos;
    const size_t valueAt = pos + 8;
    uint64_t length = 0;
    if (encoding.explicitVr) {
      if (p[4] != 'C' || p[5] != 'S')
        continue;
      length = big ? (p[6] << 8) | p[7] : (p[7] << 8) | p[6];
    } else {
      length = big ? (uint64_t{p[4]} << 24) | (p[5] << 16) | (p[6] << 8) | p[7]
                   : (uint64_t{p[7]} << 24) | (p[6] << 16) | (p[5] << 8) | p[4];
      if (length > size - valueAt)
        continue;
    }
    const size_t scanEnd =
        valueAt + static_cast<size_t>(std::min<uint64_t>({length, size - valueAt, kMaxValueScan}));
    size_t componentStart = valueAt;
    for (size_t i = valueAt; i < scanEnd; ++i) {
      if (bytes[i] != '\\')
        continue;
      if (i - componentStart > kCodeStringMax)
        return true;
      componentStart = i + 1;
    }
    // The toolkit drops the trailing spaces of a value it holds whole before it measures; a NUL
    // byte is no padding to it and counts, as do the spaces before one.
    uint64_t valueEnd = valueAt + length;
    if (valueEnd <= size)
      while (valueEnd > componentStart && bytes[valueEnd - 1] == ' ')
        --valueEnd;
    if (valueEnd - componentStart > kCodeStringMax)
      return true;
  }
  return false;
}

} // namespace

FileLayout ScanBytes(const std::vector<uint8_t>& bytes)
{
  FileLayout layout;
  size_t pos = 0;
  if (bytes.size() >= kMetaStart && std::memcmp(bytes.data() + kPreambleLength, "DICM", 4) == 0)
    pos = kMetaStart;
  const std::string transferSyntax = ReadMeta(bytes, pos);

  Encoding encoding;
  if (transferSyntax == kImplicitLittle) {
    encoding.explicitVr = false;
  } else if (transferSyntax == kExplicitBig) {
    encoding.bigEndian = true;
  } else if (transferSyntax.empty() && pos + 6 <= bytes.size()) {
    // No meta group to tell: guess as the toolkit does, from the first element.
    const uint16_t little = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    const uint16_t big = static_cast<uint16_t>((bytes[pos] << 8) | bytes[pos + 1]);
    encoding.bigEndian = big < little;
    const uint8_t a = bytes[pos + 4];
    const uint8_t b = bytes[pos + 5];
    encoding.explicitVr = a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z';
  }

  if (transferSyntax == kDeflated) {
    std::vector<uint8_t> inflated;
    if (!Inflate(bytes.data() + pos, bytes.size() - pos, inflated) ||
        inflated.size() > kMaxInflated) {
      layout.tooDeep = true; // refuse what cannot be walked
      return layout;
    }
    layout.uncorrectableText =
        HasUncorrectableRecordText(inflated.data(), inflated.size(), encoding);
    Walker walker(inflated, layout);
    size_t inner = 0;
    layout.readable = walker.Elements(inner, inflated.size(), encoding, 0, true) == End::Data;
    layout.offsetsValid = false;
    layout.encapsulated.clear();
    layout.directoryRecords.clear();
    return layout;
  }
  layout.uncorrectableText = HasUncorrectableRecordText(bytes.data(), bytes.size(), encoding);
  Walker walker(bytes, layout);
  layout.readable = walker.Elements(pos, bytes.size(), encoding, 0, true) == End::Data;
  return layout;
}

FileLayout ScanFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return FileLayout{};
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  return ScanBytes(bytes);
}

} // namespace velor::dcmacc
