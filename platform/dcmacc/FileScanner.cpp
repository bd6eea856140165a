#include "platform/dcmacc/FileScanner.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "platform/dcmacc/MemoryInputStream.h"

namespace velor::dcmacc {

namespace {

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemDelimitation = 0xE00D;
constexpr uint16_t kSequenceDelimitation = 0xE0DD;
constexpr uint16_t kMetaGroup = 0x0002;
constexpr uint16_t kGroupLengthElement = 0x0000;
constexpr uint16_t kTransferSyntaxElement = 0x0010;
constexpr uint32_t kPixelDataTag = 0x7FE00010;
constexpr uint32_t kDirectoryRecordSequenceTag = 0x00041220;
constexpr size_t kPreambleLength = 128;
constexpr size_t kMetaStart = 132;
// An inflated data set larger than this is not walked (and not read).
constexpr size_t kMaxInflated = size_t{1} << 31;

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

// Private creators by group and block, as the toolkit keeps them to find private tags' VRs.
using Creators = std::map<uint32_t, std::string>;

// What a walk keeps of the elements of one item (or data set) so far.
struct ItemState
{
  Creators creators;
  uint32_t lastTag = 0;
  bool any = false;
  // The toolkit can pause in here and go on where it stopped: it resumes a paused read in the
  // element it filed last, which is the one it paused in only when every element on the way
  // down was filed at the end of its item, in ascending order (it files out-of-order elements
  // in their place, and drops a repeated tag). Never in the meta group, where it resumes in
  // another encoding.
  bool steady = false;
};

enum class End
{
  Data,
  ItemDelimiter,
  Error,
};

// The toolkit's own answer: the VRs with a 4-byte length field after 2 reserved bytes, and a VR
// it does not know when its two letters are capitals (read as UN); other unknown bytes take the
// 2-byte length field.
bool IsLongVr(const char* vr)
{
  const char name[3] = {vr[0], vr[1], 0};
  return DcmVR(name).usesExtendedLengthEncoding();
}

// Read as UN: an unknown VR, which the toolkit reads as a sequence in implicit VR little endian
// when its length is undefined.
bool IsUnknownVr(const char* vr)
{
  const char name[3] = {vr[0], vr[1], 0};
  const DcmEVR known = DcmVR(name).getEVR();
  return known == EVR_UN || known == EVR_UNKNOWN;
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
  End Elements(size_t& pos, size_t end, const Encoding& encoding, int32_t depth, bool topLevel,
               bool steady)
  {
    ItemState item;
    item.steady = steady;
    while (pos < end) {
      const End step = Element(pos, encoding, depth, topLevel, item);
      if (step != End::Data)
        return step;
    }
    return pos == end ? End::Data : End::Error;
  }

  // The top-level elements from pos on while `more` says the next one belongs to the run; pos
  // stops after the last one read.
  template <class More>
  bool ElementsWhile(size_t& pos, const Encoding& encoding, More&& more)
  {
    ItemState item;
    while (pos < bytes_.size() && more(pos)) {
      if (Element(pos, encoding, 0, true, item) != End::Data)
        return false;
    }
    return true;
  }

  // One element at pos, which moves past it: Data when it was read whole.
  End Element(size_t& pos, const Encoding& encoding, int32_t depth, bool topLevel, ItemState& item)
  {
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
    const bool filedLast = !item.any || header.Tag() > item.lastTag;
    item.lastTag = std::max(item.lastTag, header.Tag());
    item.any = true;
    const bool undefined = header.length == kUndefinedLength;
    if (header.Tag() == kPixelDataTag && undefined)
      return Fragments(pos, encoding) ? End::Data : End::Error;
    if (IsSequence(header, encoding, item.creators)) {
      Encoding inner = encoding;
      if (encoding.explicitVr && IsUnknownVr(header.vr))
        inner = Encoding{false, false}; // unknown VR of undefined length: implicit inside
      const bool directory = topLevel && header.Tag() == kDirectoryRecordSequenceTag;
      return Sequence(pos, header.length, inner, depth + 1, directory, item.steady && filedLast)
                 ? End::Data
                 : End::Error;
    }
    if (undefined || header.length > bytes_.size() - pos)
      return End::Error;
    NoteCreator(header, pos, encoding, item.creators);
    pos += header.length;
    return End::Data;
  }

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

private:
  bool IsSequence(const Header& header, const Encoding& encoding, const Creators& creators) const
  {
    const bool undefined = header.length == kUndefinedLength;
    if (encoding.explicitVr)
      return (header.vr[0] == 'S' && header.vr[1] == 'Q') || (undefined && IsUnknownVr(header.vr));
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
                   Creators& creators) const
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
                bool directory, bool steady)
  {
    if (depth > kMaxNesting) {
      layout_.tooDeep = true;
      return false;
    }
    if (depth > layout_.maxNesting)
      layout_.maxNesting = depth;
    const bool undefined = length == kUndefinedLength;
    NoteLengthForm(undefined);
    // A sequence or item longer than the file is walked to the end of the file, as the toolkit
    // reads it, and fails there.
    const bool cut = !undefined && length > bytes_.size() - pos;
    const size_t end = undefined || cut ? bytes_.size() : pos + length;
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
      if (steady)
        layout_.stepEnds.push_back(static_cast<int64_t>(pos));
      NoteLengthForm(header.length == kUndefinedLength);
      if (header.length == kUndefinedLength) {
        if (Elements(pos, bytes_.size(), encoding, depth, false, steady) != End::ItemDelimiter)
          return false;
        continue;
      }
      const bool itemCut = header.length > bytes_.size() - pos;
      const size_t itemEnd = itemCut ? bytes_.size() : pos + header.length;
      if (Elements(pos, itemEnd, encoding, depth, false, steady) == End::Error || pos != itemEnd ||
          itemCut)
        return false;
    }
    return !undefined && !cut && pos == end;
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

// How the toolkit reads a file, by its own rules. The meta group starts after "DICM", or at the
// start of the file without it, and is there only when its first tag is of group 2; the toolkit
// reads it in the encoding it guesses from its first bytes. It ends where its group length
// (0002,0000) says, counting whole elements of any group, or, without a group length, before
// the first element of another group. The data set follows, in the transfer syntax the meta
// group names, or, when it names none the toolkit knows, in the encoding the toolkit guesses from
// the data set's first bytes.
struct Reading
{
  size_t metaStart = 0;
  size_t metaEnd = 0;
  Encoding meta;
  Encoding dataSet;
  bool deflated = false;
  bool metaWalked = true; // every element of the meta group was read whole
};

// The toolkit's guess from the six bytes at pos (a tag and perhaps a VR); bytes past the end of
// the file count as zeros.
class EncodingGuess : public DcmItem
{
public:
  E_TransferSyntax At(const std::vector<uint8_t>& bytes, size_t pos)
  {
    uint8_t head[6] = {};
    if (pos < bytes.size())
      std::memcpy(head, bytes.data() + pos, std::min(sizeof head, bytes.size() - pos));
    MemoryInputStream stream(head, sizeof head);
    return checkTransferSyntax(stream);
  }
};

Encoding EncodingOf(E_TransferSyntax syntax)
{
  const DcmXfer xfer(syntax);
  return Encoding{xfer.isExplicitVR(), xfer.getByteOrder() == EBO_BigEndian};
}

// Whether the next tag is of group 2, in either byte order, as the toolkit peeks at it.
bool IsMetaTagAt(const std::vector<uint8_t>& bytes, size_t pos)
{
  if (pos + 2 > bytes.size())
    return false;
  return (bytes[pos] == 0x02 && bytes[pos + 1] == 0x00) ||
         (bytes[pos] == 0x00 && bytes[pos + 1] == 0x02);
}

// A UID as the toolkit reads it: up to its first zero byte, white space left out.
std::string UidText(const uint8_t* value, size_t length)
{
  std::string text;
  for (size_t i = 0; i < length && value[i] != 0; ++i) {
    if (std::isspace(value[i]) == 0)
      text.push_back(static_cast<char>(value[i]));
  }
  return text;
}

// The toolkit reads no meta group from fewer bytes than a group length element has.
constexpr size_t kGroupLengthElementSize = 12;

Reading ToolkitReading(const std::vector<uint8_t>& bytes, Walker& walker)
{
  Reading reading;
  if (bytes.size() >= kMetaStart && std::memcmp(bytes.data() + kPreambleLength, "DICM", 4) == 0)
    reading.metaStart = kMetaStart;
  EncodingGuess guess;
  reading.meta = EncodingOf(guess.At(bytes, reading.metaStart));

  // The first transfer syntax element counts: the toolkit keeps the first of a repeated tag.
  std::string transferSyntax;
  bool syntaxSeen = false;
  const auto noteSyntax = [&](size_t at) {
    Header header;
    if (syntaxSeen || !walker.ReadHeader(at, reading.meta, header) || header.group != kMetaGroup ||
        header.element != kTransferSyntaxElement || header.length > bytes.size() - at - header.size)
      return;
    syntaxSeen = true;
    transferSyntax = UidText(bytes.data() + at + header.size, header.length);
  };

  size_t pos = reading.metaStart;
  Header first;
  if (bytes.size() - pos >= kGroupLengthElementSize && IsMetaTagAt(bytes, pos) &&
      walker.ReadHeader(pos, reading.meta, first)) {
    noteSyntax(pos);
    const size_t firstValue = pos + first.size;
    bool once = true;
    reading.metaWalked =
        walker.ElementsWhile(pos, reading.meta, [&](size_t) { return std::exchange(once, false); });
    const bool groupLength = first.group == kMetaGroup && first.element == kGroupLengthElement &&
                             first.length >= 4 && first.length != kUndefinedLength;
    if (reading.metaWalked && groupLength) {
      const uint64_t limit =
          firstValue + first.length + walker.Read32(firstValue, reading.meta.bigEndian);
      reading.metaWalked = walker.ElementsWhile(pos, reading.meta, [&](size_t at) {
        noteSyntax(at);
        return at < limit;
      });
    } else if (reading.metaWalked) {
      reading.metaWalked = walker.ElementsWhile(pos, reading.meta, [&](size_t at) {
        noteSyntax(at);
        return IsMetaTagAt(bytes, at);
      });
    }
  }
  // An element the walk cannot read whole (one longer than the file, say) the toolkit reads on to
  // the end of the file or gives up: either way nothing after it is read as the data set.
  reading.metaEnd = reading.metaWalked ? pos : bytes.size();

  E_TransferSyntax syntax = syntaxSeen ? DcmXfer(transferSyntax.c_str()).getXfer() : EXS_Unknown;
  if (syntax == EXS_Unknown)
    syntax = guess.At(bytes, reading.metaEnd);
  reading.dataSet = EncodingOf(syntax);
  reading.deflated = DcmXfer(syntax).getStreamCompression() == ESC_zlib;
  return reading;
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

// Looked for in the encoding the toolkit reads these bytes in (the meta group's or the data
// set's, see Reading). An explicit VR header must say CS; an implicit one has no VR to check, so
// its length must fit the bytes, as bytes of another value that happen to read as the tag rarely
// give one that does.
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
  Walker walker(bytes, layout);
  const Reading reading = ToolkitReading(bytes, walker);
  layout.dataSetStart = static_cast<int64_t>(reading.metaEnd);
  layout.explicitVr = reading.dataSet.explicitVr;
  layout.bigEndian = reading.dataSet.bigEndian;
  layout.uncorrectableText = HasUncorrectableRecordText(
      bytes.data() + reading.metaStart, reading.metaEnd - reading.metaStart, reading.meta);
  if (layout.tooDeep)
    return layout;

  if (reading.deflated) {
    std::vector<uint8_t> inflated;
    if (!Inflate(bytes.data() + reading.metaEnd, bytes.size() - reading.metaEnd, inflated) ||
        inflated.size() > kMaxInflated) {
      layout.uninflatable = true; // refuse what cannot be walked
      return layout;
    }
    layout.uncorrectableText =
        layout.uncorrectableText ||
        HasUncorrectableRecordText(inflated.data(), inflated.size(), reading.dataSet);
    Walker inner(inflated, layout);
    size_t pos = 0;
    layout.readable = reading.metaWalked && inner.Elements(pos, inflated.size(), reading.dataSet, 0,
                                                           true, false) == End::Data;
    layout.offsetsValid = false;
    layout.encapsulated.clear();
    layout.directoryRecords.clear();
    layout.stepEnds.clear();
    return layout;
  }
  layout.uncorrectableText =
      layout.uncorrectableText ||
      HasUncorrectableRecordText(bytes.data() + reading.metaEnd, bytes.size() - reading.metaEnd,
                                 reading.dataSet);
  size_t pos = reading.metaEnd;
  layout.readable = reading.metaWalked &&
                    walker.Elements(pos, bytes.size(), reading.dataSet, 0, true, true) == End::Data;
  return layout;
}

const char* HarmToToolkit(const FileLayout& layout)
{
  if (layout.tooDeep)
    return "sequences nested deeper than the toolkit can read (128 levels)";
  if (layout.uninflatable)
    return "a deflated data set that does not inflate (or inflates past 2 GB)";
  if (layout.uncorrectableText)
    return "a directory record code string longer than 16 bytes, which the toolkit shortens or "
           "throws on";
  return nullptr;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return false;
  const uintmax_t size = std::filesystem::file_size(path, error);
  std::ifstream file(path, std::ios::binary);
  if (error || !file)
    return false;
  bytes.resize(static_cast<size_t>(size));
  return bytes.empty() ||
         file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
}

} // namespace velor::dcmacc
