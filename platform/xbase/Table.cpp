/*
 * Keeps a dBase table in memory and on disk. Load reads the records into records_ and builds
 * sorted entries for the tags, so moves and seeks need no reads of the table file. Position copies
 * a record into buffer_, which field edits and DeleteRec change; moves first go through
 * WriteChanges, which stores memos, record and header in that order. New records take a separate
 * path, AppendStart and then Append, since WriteChanges leaves an unfinished append alone. Writes
 * only mark the table unsynced; Flush and Close force them to disk.
 */
#include "platform/xbase/Table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/win32/SystemRoot.h"

namespace xbase {
namespace {

constexpr uint8_t kVersionPlain = 0x03;
constexpr uint8_t kVersionMemo = 0x83;
constexpr uint32_t kMemoBlock = 512;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kDescriptorSize = 32;
constexpr size_t kMaxFields = 255;
constexpr size_t kMaxTags = 47;
constexpr size_t kMaxTagLine = 1024;
constexpr char kMemoEnd = 0x1A;
constexpr uint8_t kCodePage1252 = 0x03; // language driver byte of Windows ANSI

// Puts the value together low byte first, whatever the machine's byte order: the bytes 10 27 00 00
// read as 0x2710, or 10000.
uint32_t Read32(const uint8_t* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p)
{
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Put32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(uint8_t* p, uint16_t v)
{
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Runs pread or pwrite until the whole range is done; a short transfer at the end fails.
template <typename Byte, typename Call>
bool TransferAll(Call call, int fd, Byte* p, size_t size, uint64_t offset)
{
  // pread and pwrite may move fewer bytes than asked, so each round advances past what was done.
  // Zero counts as failure; for a read it means the file ended before the range did.
  while (size > 0) {
    ssize_t n = call(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0)
      return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size, uint64_t offset)
{
  return TransferAll(::pwrite, fd, static_cast<const char*>(data), size, offset);
}

bool ReadAll(int fd, void* data, size_t size, uint64_t offset)
{
  return TransferAll(::pread, fd, static_cast<char*>(data), size, offset);
}

// The casts matter because toupper is undefined for negative char values, which bytes above 0x7F
// can be.
bool SameLetters(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The limit is 10 because the name slot in a field descriptor has 11 bytes and the last one stays
// zero. Tag names pass the same check, which also keeps tabs out of them in the tag file.
bool ValidName(std::string_view name)
{
  if (name.empty() || name.size() > 10 || !std::isalpha(static_cast<unsigned char>(name[0])))
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Create checks with this before writing and Load after reading, so both accept the same columns.
// An accepted width fits the descriptor's single width byte and is at least 1, so offsets never
// coincide.
bool ValidField(const FieldDescriptor& field)
{
  if (!ValidName(field.name))
    return false;
  switch (field.type) {
  case 'C':
    return field.width >= 1 && field.width <= 254 && field.decimals == 0;
  case 'D':
    return field.width == 8 && field.decimals == 0;
  case 'M':
    return field.width == 10 && field.decimals == 0;
  case 'L':
    return field.width == 1 && field.decimals == 0;
  case 'N':
    return field.width >= 1 && field.width <= 20 && field.decimals < field.width;
  default:
    return false;
  }
}

// The table's three file names from the path the caller gives.
struct TablePaths
{
  std::string dbf;
  std::string memo;
  std::string tags;
  std::string alias;
};

// The memo and tag files sit beside the table and follow the case of its extension's first letter:
// CLIENT.DBF gives CLIENT.DBT and CLIENT.TAG, while a path without an extension gets the lowercase
// ones.
TablePaths PathsOf(std::string_view text)
{
  std::filesystem::path path = win32::MapWindowsPath(text);
  TablePaths paths;
  bool upper = false;
  if (!path.has_extension()) {
    path += ".dbf";
  } else {
    std::string ext = path.extension().string();
    upper = ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
  }
  paths.dbf = path.string();
  paths.alias = path.stem().string();
  std::filesystem::path memo = path;
  memo.replace_extension(upper ? ".DBT" : ".dbt");
  std::filesystem::path tags = path;
  tags.replace_extension(upper ? ".TAG" : ".tag");
  paths.memo = memo.string();
  paths.tags = tags.string();
  return paths;
}

// LoadTags splits the line at the tabs and expects the parts in this order, so the two must change
// together.
std::string TagLine(const TagDescriptor& tag)
{
  return tag.name + '\t' + (tag.unique ? "1" : "0") + '\t' + tag.expression + '\t' + tag.filter;
}

} // namespace

// Checks the whole layout first, writes the files, then hands over to Open, so a new table passes
// the same checks as an existing one. A null result leaves the reason in the engine's error code.
std::unique_ptr<Table> Table::Create(Engine& engine, std::string_view path,
                                     const std::vector<FieldDescriptor>& fields,
                                     const std::vector<TagDescriptor>& tags)
{
  engine.SetErrorCode(kSuccess);
  // Lay out the fields and check the tags against them before any file is written.
  std::vector<FieldDescriptor> laid = fields;
  // Byte 0 of a record is the deletion flag. Columns of widths 5 and 8 get offsets 1 and 6, and
  // the final value, 14, is the record length.
  uint32_t offset = 1;
  bool memo = false;
  for (size_t i = 0; i < laid.size(); ++i) {
    // Uppercasing comes before the duplicate test, so Nom and NOM clash.
    for (char& c : laid[i].name)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t j = 0; j < i; ++j)
      if (laid[j].name == laid[i].name) {
        engine.SetErrorCode(kErrorField);
        return nullptr;
      }
    if (!ValidField(laid[i])) {
      engine.SetErrorCode(kErrorField);
      return nullptr;
    }
    laid[i].offset = offset;
    offset += laid[i].width;
    memo = memo || laid[i].type == 'M';
  }
  if (laid.empty() || laid.size() > kMaxFields || offset > 0xFFFF) {
    engine.SetErrorCode(kErrorField);
    return nullptr;
  }
  if (tags.size() > kMaxTags) {
    engine.SetErrorCode(kErrorTag);
    return nullptr;
  }
  for (size_t i = 0; i < tags.size(); ++i) {
    bool clash = false;
    for (size_t j = 0; j < i; ++j)
      clash = clash || SameLetters(tags[j].name, tags[i].name);
    // A tab or line break inside an expression or filter would make LoadTags split the tag line in
    // the wrong place.
    auto bad = [](const std::string& s) { return s.find_first_of("\t\r\n") != std::string::npos; };
    if (clash || !ValidName(tags[i].name) || bad(tags[i].expression) || bad(tags[i].filter) ||
        !TagExpression::Parse(tags[i].expression, tags[i].filter, laid)) {
      engine.SetErrorCode(kErrorTag);
      return nullptr;
    }
  }

  TablePaths paths = PathsOf(path);
  // Holds the header, one descriptor per field, the terminator and the end mark. The stored header
  // length leaves out the end mark: one field gives 66 bytes and a length of 65, where the first
  // record will later overwrite the mark.
  std::vector<uint8_t> header(kHeaderSize + kDescriptorSize * laid.size() + 2, 0);
  header[0] = memo ? kVersionMemo : kVersionPlain;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 2025 is stored as 125.
  header[1] = static_cast<uint8_t>(local.tm_year % 256);
  header[2] = static_cast<uint8_t>(local.tm_mon + 1);
  header[3] = static_cast<uint8_t>(local.tm_mday);
  Put16(&header[8], static_cast<uint16_t>(header.size() - 1));
  Put16(&header[10], static_cast<uint16_t>(offset));
  header[29] = kCodePage1252;
  for (size_t i = 0; i < laid.size(); ++i) {
    uint8_t* d = &header[kHeaderSize + kDescriptorSize * i];
    std::copy(laid[i].name.begin(), laid[i].name.end(), d);
    d[11] = static_cast<uint8_t>(laid[i].type);
    d[16] = static_cast<uint8_t>(laid[i].width);
    d[17] = laid[i].decimals;
  }
  header[header.size() - 2] = 0x0D;
  header[header.size() - 1] = 0x1A; // end of the (empty) records

  // O_EXCL makes this fail when the table already exists, and the early return skips the cleanup
  // below, so the existing files stay.
  int fd = ::open(paths.dbf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    engine.SetErrorCode(kErrorCreate);
    return nullptr;
  }
  bool ok = WriteAll(fd, header.data(), header.size(), 0);
  ::close(fd);
  if (ok && memo) {
    std::vector<uint8_t> block(kMemoBlock, 0);
    // Block 0 is this header, so the first free block is 1, which is also what Load expects of a
    // 512-byte memo file.
    Put32(block.data(), 1);
    block[16] = 0x03; // dBase III memo
    int memoFd = ::open(paths.memo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = memoFd >= 0 && WriteAll(memoFd, block.data(), block.size(), 0);
    if (memoFd >= 0)
      ::close(memoFd);
  }
  if (ok) {
    std::ofstream tagFile(paths.tags, std::ios::binary | std::ios::trunc);
    for (const TagDescriptor& tag : tags)
      tagFile << TagLine(tag) << '\n';
    ok = static_cast<bool>(tagFile.flush());
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(paths.dbf, ec);
    std::filesystem::remove(paths.memo, ec);
    std::filesystem::remove(paths.tags, ec);
    engine.SetErrorCode(kErrorCreate);
    return nullptr;
  }
  std::unique_ptr<Table> table = Open(engine, path);
  if (table != nullptr)
    table->unsynced_ = true; // the new files reach the disk at the first flush
  return table;
}

std::unique_ptr<Table> Table::Open(Engine& engine, std::string_view path)
{
  engine.SetErrorCode(kSuccess);
  // If Load fails, leaving this function destroys the half-loaded table, and its destructor closes
  // the files already opened.
  std::unique_ptr<Table> table(new Table());
  int code = table->Load(engine, PathsOf(path).dbf);
  engine.SetErrorCode(code);
  if (code != kSuccess)
    return nullptr;
  return table;
}

Table::~Table()
{
  Close();
}

// Fills a new table from disk in an order that matters: tag expressions are parsed against the
// fields, and BuildTags needs both records and tags before Top can find a first record. Lengths
// and counts in the file are checked against its real size before they are used.
int Table::Load(Engine& engine, const std::string& dbfPath)
{
  TablePaths paths = PathsOf(dbfPath);
  alias_ = paths.alias;
  fd_ = ::open(paths.dbf.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0)
    return kErrorOpen;
  // LOCK_NB makes a conflicting open fail at once instead of waiting. The lock is held through
  // fd_, so it lasts until Close.
  int lock = engine.AccessMode() == Access::Exclusive ? LOCK_EX : LOCK_SH;
  if (flock(fd_, lock | LOCK_NB) != 0)
    return kErrorLock;
  struct stat st
  {
  };
  if (fstat(fd_, &st) != 0)
    return kErrorRead;
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint8_t head[kHeaderSize];
  if (fileSize < kHeaderSize + 2 || !ReadAll(fd_, head, kHeaderSize, 0))
    return kErrorData;
  version_ = head[0];
  const uint32_t count = Read32(&head[4]);
  headerLength_ = Read16(&head[8]);
  recordLength_ = Read16(&head[10]);
  if (version_ != kVersionPlain && version_ != kVersionMemo)
    return kErrorData;
  // What is left after the fixed part and the terminator must be whole descriptors, at least one:
  // a length of 97 means two fields, 98 fails.
  if (headerLength_ < kHeaderSize + kDescriptorSize + 1 || headerLength_ > fileSize ||
      (headerLength_ - kHeaderSize - 1) % kDescriptorSize != 0)
    return kErrorData;
  // The records must all be there: a lying count or length fails before anything is read.
  if (recordLength_ < 2 || headerLength_ + uint64_t(count) * recordLength_ > fileSize)
    return kErrorData;

  std::vector<uint8_t> descriptors(headerLength_ - kHeaderSize);
  if (!ReadAll(fd_, descriptors.data(), descriptors.size(), kHeaderSize))
    return kErrorRead;
  if (descriptors.back() != 0x0D)
    return kErrorData;
  const size_t fieldCount = (descriptors.size() - 1) / kDescriptorSize;
  uint32_t offset = 1;
  bool memo = false;
  for (size_t i = 0; i < fieldCount; ++i) {
    const uint8_t* d = &descriptors[i * kDescriptorSize];
    FieldDescriptor field;
    // strnlen stops at the end of the 11-byte slot, so a name without a zero byte does not run
    // into the type; ValidName then refuses its 11 characters.
    field.name.assign(reinterpret_cast<const char*>(d),
                      strnlen(reinterpret_cast<const char*>(d), 11));
    field.type = static_cast<char>(d[11]);
    field.width = d[16];
    field.decimals = d[17];
    field.offset = offset;
    if (!ValidField(field))
      return kErrorData;
    for (const FieldDescriptor& other : fields_)
      if (SameLetters(other.name, field.name))
        return kErrorData;
    offset += field.width;
    memo = memo || field.type == 'M';
    fields_.push_back(std::move(field));
  }
  // Offsets come from adding up the widths, so the sum must equal the stated record length. The
  // version byte must also agree on whether there is a memo column.
  if (offset != recordLength_ || memo != (version_ == kVersionMemo))
    return kErrorData;

  std::string data(size_t(count) * recordLength_, ' ');
  if (count > 0 && !ReadAll(fd_, data.data(), data.size(), headerLength_))
    return kErrorRead;
  records_.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    records_.push_back(data.substr(size_t(i) * recordLength_, recordLength_));

  if (memo) {
    memoFd_ = ::open(paths.memo.c_str(), O_RDWR | O_CLOEXEC);
    uint8_t block[4];
    struct stat memoStat
    {
    };
    if (memoFd_ < 0 || fstat(memoFd_, &memoStat) != 0)
      return kErrorOpen;
    memoSize_ = static_cast<uint64_t>(memoStat.st_size);
    if (memoSize_ < kMemoBlock || !ReadAll(memoFd_, block, 4, 0))
      return kErrorData;
    memoNextBlock_ = Read32(block);
    // Blocks are only ever added at the end, so the next free one is the block after the file's
    // last (which may be short). One inside the file would overwrite memos; one past its end
    // would make the next memo's write grow the file by the gap (gigabytes).
    const uint64_t blocksInFile = (memoSize_ + kMemoBlock - 1) / kMemoBlock;
    // A 1300-byte file takes up three blocks, 0 to 2, so the stored number must be 3.
    if (memoNextBlock_ != blocksInFile)
      return kErrorData;
  }
  for (const FieldDescriptor& field : fields_)
    fieldObjects_.push_back(std::make_unique<Field>(*this, field));
  int code = LoadTags(paths.tags);
  if (code != kSuccess)
    return code;
  BuildTags();
  Top();
  return kSuccess;
}

int Table::LoadTags(const std::string& tagPath)
{
  std::ifstream in(tagPath, std::ios::binary);
  if (!in)
    return kSuccess; // a table without tags
  std::string line;
  while (true) {
    // Reading byte by byte lets the length limit apply before a long line fills memory. A last
    // line without a line break is still used; the next round finds nothing and ends the loop.
    line.clear();
    char c = 0;
    while (in.get(c) && c != '\n') {
      if (line.size() >= kMaxTagLine)
        return kErrorTag;
      line += c;
    }
    if (line.empty() && !in)
      break;
    if (line.empty())
      continue;
    if (tags_.size() >= kMaxTags)
      return kErrorTag;
    std::vector<std::string> parts;
    std::istringstream split(line);
    for (std::string part; std::getline(split, part, '\t');)
      parts.push_back(part);
    // getline gives no part after a final tab, so a line with an empty filter yields three parts;
    // the fourth is added here.
    if (line.back() == '\t')
      parts.emplace_back();
    if (parts.size() != 4 || (parts[1] != "0" && parts[1] != "1") || !ValidName(parts[0]))
      return kErrorTag;
    TagDescriptor descriptor{parts[0], parts[2], parts[3], parts[1] == "1"};
    std::optional<TagExpression> expression =
        TagExpression::Parse(descriptor.expression, descriptor.filter, fields_);
    if (!expression)
      return kErrorTag;
    tags_.push_back(Tag{std::move(descriptor), std::move(*expression), {}});
  }
  return kSuccess;
}

// Rebuilds the tags from all the records, so each saved change costs time in proportion to the
// table. Entries must end up sorted because lookups are binary searches. An entry_ from before the
// call may be out of date until Position runs again.
void Table::BuildTags()
{
  for (Tag& tag : tags_) {
    tag.entries.clear();
    for (uint32_t i = 0; i < records_.size(); ++i)
      if (tag.expression.Accepts(records_[i]))
        tag.entries.push_back(Entry{tag.expression.Key(records_[i]), i + 1});
    std::sort(tag.entries.begin(), tag.entries.end());
  }
}

// Closes both files even when the flush fails, and returns the flush's result. A second call finds
// nothing open and succeeds, so the destructor can follow an explicit Close. An unfinished append
// is lost.
int Table::Close()
{
  int code = kSuccess;
  if (fd_ >= 0) {
    code = Flush();
    ::close(fd_); // also drops the lock
    fd_ = -1;
  }
  if (memoFd_ >= 0) {
    ::close(memoFd_);
    memoFd_ = -1;
  }
  return code;
}

// Saves the current record's edits, then syncs if something was written since the last sync.
// unsynced_ stays set on failure, so the next flush tries again.
int Table::Flush()
{
  if (fd_ < 0)
    return kErrorState;
  int code = WriteChanges();
  if (code != kSuccess || !unsynced_)
    return code;
  // The memos first: a record on disk must not point at a memo that is not.
  if ((memoFd_ >= 0 && fsync(memoFd_) != 0) || fsync(fd_) != 0)
    return kErrorWrite;
  unsynced_ = false;
  return kSuccess;
}

// Stores the waiting texts and puts their block numbers, right-aligned, into the record buffer:
// block 7 becomes nine spaces and a 7. An empty text leaves the column blank and takes no block.
// The pending texts are cleared after all are stored, so a retry after a failure stores them all
// again.
int Table::WriteMemos()
{
  for (auto& [index, text] : pendingMemos_) {
    const FieldDescriptor& field = fields_[index];
    std::string number(field.width, ' ');
    if (!text.empty()) {
      uint32_t block = 0;
      int code = StoreMemo(text, block);
      if (code != kSuccess)
        return code;
      std::string digits = std::to_string(block);
      number.replace(field.width - digits.size(), digits.size(), digits);
    }
    buffer_.replace(field.offset, field.width, number);
  }
  pendingMemos_.clear();
  return kSuccess;
}

// Adds the text at the next free block. Blocks of an earlier text are not reused, so the memo file
// grows with each changed memo.
int Table::StoreMemo(const std::string& text, uint32_t& block)
{
  if (memoFd_ < 0)
    return kErrorState;
  std::string bytes = text;
  bytes += kMemoEnd;
  bytes += kMemoEnd;
  // Rounds up with the two end marks included: 510 characters fill one block, 511 need two.
  const uint32_t blocks = static_cast<uint32_t>((bytes.size() + kMemoBlock - 1) / kMemoBlock);
  if (memoNextBlock_ > 0x7FFFFFFFu - blocks)
    return kErrorWrite;
  bytes.resize(size_t(blocks) * kMemoBlock, '\0');
  block = memoNextBlock_;
  unsynced_ = true;
  uint8_t next[4];
  Put32(next, memoNextBlock_ + blocks);
  if (!WriteAll(memoFd_, bytes.data(), bytes.size(), uint64_t(block) * kMemoBlock) ||
      !WriteAll(memoFd_, next, 4, 0))
    return kErrorWrite;
  // Advances only after both writes succeed, so a retry starts at the same block.
  memoNextBlock_ += blocks;
  memoSize_ = std::max(memoSize_, uint64_t(memoNextBlock_) * kMemoBlock);
  return kSuccess;
}

// A blank column is an empty memo. A number that holds other characters after its leading spaces,
// is zero or points past the end of the file gives nullopt.
std::optional<std::string> Table::MemoText(const FieldDescriptor& field) const
{
  std::string number = buffer_.substr(field.offset, field.width);
  size_t first = number.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::string();
  uint64_t block = 0;
  for (size_t i = first; i < number.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(number[i])))
      return std::nullopt;
    block = block * 10 + static_cast<uint64_t>(number[i] - '0');
  }
  if (block == 0 || memoFd_ < 0 || block * kMemoBlock >= memoSize_)
    return std::nullopt;
  // The text runs to its end mark, never past the end of the file.
  std::string text;
  char chunk[kMemoBlock];
  for (uint64_t at = block * kMemoBlock; at < memoSize_; at += kMemoBlock) {
    size_t size = static_cast<size_t>(std::min<uint64_t>(kMemoBlock, memoSize_ - at));
    if (!ReadAll(memoFd_, chunk, size, at))
      return std::nullopt;
    std::string_view view(chunk, size);
    size_t end = view.find(kMemoEnd);
    text.append(view.substr(0, end));
    if (end != std::string_view::npos)
      return text;
  }
  return text;
}

int Table::WriteRecord(uint32_t number)
{
  // Records count from 1: with a 65-byte header and 14-byte records, record 3 starts at 65 + 2 *
  // 14 = 93.
  const uint64_t at = headerLength_ + uint64_t(number - 1) * recordLength_;
  unsynced_ = true;
  if (!WriteAll(fd_, records_[number - 1].data(), recordLength_, at))
    return kErrorWrite;
  return kSuccess;
}

// Rewrites the first eight bytes, leaving lengths and descriptors as they are, and puts the end
// mark after the last record. Callers write the record first, so a failed record write leaves the
// old count on disk.
int Table::WriteHeader()
{
  uint8_t head[8];
  head[0] = version_;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  head[1] = static_cast<uint8_t>(local.tm_year % 256);
  head[2] = static_cast<uint8_t>(local.tm_mon + 1);
  head[3] = static_cast<uint8_t>(local.tm_mday);
  Put32(&head[4], static_cast<uint32_t>(records_.size()));
  const uint8_t end = 0x1A;
  const uint64_t endAt = headerLength_ + uint64_t(records_.size()) * recordLength_;
  unsynced_ = true;
  if (!WriteAll(fd_, head, sizeof head, 0) || !WriteAll(fd_, &end, 1, endAt))
    return kErrorWrite;
  return kSuccess;
}

// Saves an edited current record before a move, Select or AppendStart replaces the buffer. It does
// nothing during an append, because buffer_ then holds the new record while record_ may still name
// the old one.
int Table::WriteChanges()
{
  if (!changed_ || appending_ || record_ == 0)
    return kSuccess;
  int code = WriteMemos();
  if (code != kSuccess)
    return code;
  records_[record_ - 1] = buffer_;
  changed_ = false;
  code = WriteRecord(record_);
  if (code == kSuccess)
    code = WriteHeader();
  // The edit may have changed keys or filter results, so the tags are rebuilt and Position finds
  // the record's new place.
  BuildTags();
  Position(record_);
  return code;
}

// With record_ at 0, WriteChanges will not write the blank buffer. The tag position goes one past
// the last entry.
void Table::SetEof()
{
  eof_ = true;
  record_ = 0;
  buffer_.assign(recordLength_, ' ');
  if (selected_ >= 0)
    entry_ = tags_[static_cast<size_t>(selected_)].entries.size();
}

// Makes a record current, finding its place in the selected tag; a record the tag filters out
// leaves the tag position where its key would sort.
void Table::Position(uint32_t number)
{
  eof_ = false;
  bof_ = false;
  record_ = number;
  buffer_ = records_[number - 1];
  if (selected_ >= 0) {
    const Tag& tag = tags_[static_cast<size_t>(selected_)];
    Entry probe{tag.expression.Key(buffer_), number};
    entry_ = static_cast<size_t>(std::lower_bound(tag.entries.begin(), tag.entries.end(), probe) -
                                 tag.entries.begin());
  }
}

// Changes the order in which moves run but keeps the current record. An empty name returns to
// record order; an unknown one fails and keeps the earlier tag.
int Table::Select(std::string_view name)
{
  int code = WriteChanges();
  if (code != kSuccess)
    return code;
  if (name.empty()) {
    selected_ = -1;
    return kSuccess;
  }
  for (size_t i = 0; i < tags_.size(); ++i)
    if (SameLetters(tags_[i].descriptor.name, name)) {
      selected_ = static_cast<int>(i);
      if (record_ != 0)
        Position(record_);
      else
        SetEof();
      return kSuccess;
    }
  return kErrorTag;
}

int Table::Top()
{
  int code = WriteChanges();
  if (code != kSuccess)
    return code;
  // Cleared only after WriteChanges, which would otherwise take an unfinished append's buffer for
  // an edit and write it over the old current record.
  appending_ = false;
  pendingMemos_.clear();
  bof_ = false;
  if (selected_ >= 0) {
    const Tag& tag = tags_[static_cast<size_t>(selected_)];
    if (tag.entries.empty()) {
      SetEof();
      bof_ = true;
      return kEof;
    }
    Position(tag.entries.front().record);
    entry_ = 0;
    return kSuccess;
  }
  if (records_.empty()) {
    SetEof();
    bof_ = true;
    return kEof;
  }
  Position(1);
  return kSuccess;
}

// Goes to the first entry not below the key; a short key matches as a prefix. With DUBOIS and
// DUPONT in the tag, DUP lands on DUPONT with kSuccess, and DUC lands there too but with kAfter.
int Table::Seek(std::string_view key)
{
  int code = WriteChanges();
  if (code != kSuccess)
    return code;
  if (selected_ < 0)
    return kErrorTag;
  appending_ = false;
  pendingMemos_.clear();
  const Tag& tag = tags_[static_cast<size_t>(selected_)];
  if (tag.entries.empty()) {
    SetEof();
    return kNoEntry;
  }
  std::string probe(key.substr(0, tag.entries.front().key.size()));
  auto it = std::lower_bound(tag.entries.begin(), tag.entries.end(), probe,
                             [](const Entry& e, const std::string& k) { return e.key < k; });
  if (it == tag.entries.end()) {
    SetEof();
    return kEof;
  }
  size_t index = static_cast<size_t>(it - tag.entries.begin());
  Position(it->record);
  entry_ = index;
  return it->key.compare(0, probe.size(), probe) == 0 ? kSuccess : kAfter;
}

// Steps one entry on and tells whether it still starts with the key. The new record becomes
// current even on kAfter, so a loop over matches must stop at any answer but kSuccess.
int Table::SeekNext(std::string_view key)
{
  int code = WriteChanges();
  if (code != kSuccess)
    return code;
  if (selected_ < 0)
    return kErrorTag;
  if (eof_)
    return kEof;
  const Tag& tag = tags_[static_cast<size_t>(selected_)];
  size_t index = entry_ + 1;
  if (index >= tag.entries.size()) {
    SetEof();
    return kEof;
  }
  Position(tag.entries[index].record);
  entry_ = index;
  std::string probe(key.substr(0, tag.entries[index].key.size()));
  return tag.entries[index].key.compare(0, probe.size(), probe) == 0 ? kSuccess : kAfter;
}

// Counts places from zero, in the selected tag or in record order. With 5 records and no tag,
// skipping 2 from record 4 gives place 5, which is eof; skipping -1 from eof gives place 4, record
// 5.
int Table::Skip(int32_t count)
{
  int code = WriteChanges();
  if (code != kSuccess)
    return code;
  appending_ = false;
  pendingMemos_.clear();
  const int64_t size =
      selected_ >= 0 ? static_cast<int64_t>(tags_[static_cast<size_t>(selected_)].entries.size())
                     : static_cast<int64_t>(records_.size());
  // Where we stand: eof counts as one past the last entry.
  int64_t at = 0;
  if (eof_)
    at = size;
  else if (selected_ >= 0)
    at = static_cast<int64_t>(entry_);
  else
    at = static_cast<int64_t>(record_) - 1;
  int64_t target = at + count;
  if (size == 0) {
    SetEof();
    bof_ = true;
    return count < 0 ? kBof : kEof;
  }
  if (target < 0) {
    target = 0;
    bof_ = true;
  }
  if (target >= size) {
    SetEof();
    return kEof;
  }
  // Position clears bof_, so it is kept here and set again. Testing the distance once more stops a
  // flag left by an earlier move from turning this answer into kBof.
  bool before = bof_;
  if (selected_ >= 0) {
    const Tag& tag = tags_[static_cast<size_t>(selected_)];
    Position(tag.entries[static_cast<size_t>(target)].record);
    entry_ = static_cast<size_t>(target);
  } else {
    Position(static_cast<uint32_t>(target + 1));
  }
  bof_ = before && at + count < 0;
  return bof_ ? kBof : kSuccess;
}

uint32_t Table::RecordNumber() const
{
  return eof_ ? 0 : record_;
}

// Saves the old record before blanking the buffer for a new one. Nothing of the new record is
// written until Append; Top, Seek or Skip before then abandons it.
int Table::AppendStart()
{
  int code = WriteChanges();
  if (code != kSuccess)
    return code;
  if (fd_ < 0)
    return kErrorState;
  appending_ = true;
  pendingMemos_.clear();
  Blank();
  return kSuccess;
}

void Table::Blank()
{
  buffer_.assign(recordLength_, ' ');
  changed_ = true;
  pendingMemos_.clear();
}

// On kUnique or a failed write, appending_ stays set and the buffer is kept, so the caller can
// change the fields and call again.
int Table::Append()
{
  if (!appending_ || fd_ < 0)
    return kErrorState;
  if (records_.size() >= 0xFFFFFFFEu)
    return kErrorWrite;
  // A unique tag refuses the record before anything is written, memos included: the key a memo
  // block number might take part in is never part of a tag.
  for (const Tag& tag : tags_) {
    if (!tag.descriptor.unique || !tag.expression.Accepts(buffer_))
      continue;
    std::string key = tag.expression.Key(buffer_);
    auto it = std::lower_bound(tag.entries.begin(), tag.entries.end(), key,
                               [](const Entry& e, const std::string& k) { return e.key < k; });
    if (it != tag.entries.end() && it->key == key)
      return kUnique;
  }
  int code = WriteMemos();
  if (code != kSuccess)
    return code;
  // The record joins records_ first because WriteRecord takes its bytes and WriteHeader its count
  // from there; a failure takes it out again.
  records_.push_back(buffer_);
  const uint32_t number = static_cast<uint32_t>(records_.size());
  code = WriteRecord(number);
  if (code == kSuccess)
    code = WriteHeader();
  if (code != kSuccess) {
    records_.pop_back();
    return code;
  }
  appending_ = false;
  changed_ = false;
  BuildTags();
  Position(number);
  return kSuccess;
}

// Marks only the buffer. The flag reaches the file with the next move or flush, and the record
// keeps its number.
int Table::DeleteRec()
{
  if (eof_ || record_ == 0 || appending_)
    return kErrorState;
  buffer_[0] = '*';
  changed_ = true;
  return kSuccess;
}

bool Table::Deleted() const
{
  return !eof_ && !buffer_.empty() && buffer_[0] == '*';
}

// The table owns the returned object, so the pointer must not outlive the table.
Field* Table::FieldNamed(std::string_view name)
{
  for (const auto& field : fieldObjects_)
    if (SameLetters(field->Name(), name))
      return field.get();
  return nullptr;
}

} // namespace xbase
