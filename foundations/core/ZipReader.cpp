/*
 * Reads zip archives through minizip, with the library's file access replaced by a windowed
 * source. Open walks the central directory once and records each entry's name, sizes and directory
 * position; Find searches that list in memory, and Read jumps back to the recorded position to
 * unpack the data. An entry passed to Read must come from the archive now open, since its position
 * has no meaning in another. Read moves the library's single current-file state, so reads on one
 * reader must not overlap.
 */
#include "foundations/core/ZipReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <minizip/unzip.h>

#include "foundations/core/FileUtils.h"
#include "foundations/core/Guarded.h"
#include "foundations/core/ZipReaderTestHooks.h"

namespace velor::core {

namespace {
constexpr size_t kNameBufferSize = 256;
constexpr unsigned kReadChunk = 1024;

bool SameName(const std::string& a, const std::string& b, bool caseSensitive)
{
  if (caseSensitive)
    return a == b;
  // The size check comes first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative char values, hence the casts; bytes are folded one
           // at a time, not as UTF-8 characters.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
// The archive as the zip library reads it. The library walks an entry's extra fields in steps
// of four bytes and goes on after a failed read, so one malformed directory entry costs it some
// 16,000 small reads and seeks; through the C library each seek drops the buffer and each read
// is a system call (about a million for a 195-byte archive). Here a seek only moves a position,
// reads come from a window of the file kept in memory, and a read past the end costs nothing.
struct SourceFile
{
  static constexpr size_t kWindow = 64 * 1024;

  int fd = -1;
  uint64_t size = 0;
  // May lie past size after a seek; a read there returns 0.
  uint64_t position = 0;
  // Stays set once a read falls short; no later read or seek clears it.
  bool failed = false;
  std::vector<uint8_t> window;
  // File offset of the window's first byte.
  uint64_t windowStart = 0;
};

voidpf ZCALLBACK OpenSource(voidpf, const void* name, int mode)
{
  // The mask keeps the read and write bits, so a mode that asks for writing is refused.
  if (name == nullptr || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
    return nullptr;
  const int fd = ::open(static_cast<const char*>(name), O_RDONLY | O_CLOEXEC);
  struct stat info;
  // Only a regular file has an st_size that the end-of-file test and seeks from the end can rely
  // on.
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0)
      ::close(fd);
    return nullptr;
  }
  auto* source = new (std::nothrow) SourceFile;
  if (source == nullptr) {
    ::close(fd);
    return nullptr;
  }
  source->fd = fd;
  source->size = static_cast<uint64_t>(info.st_size);
  return source;
}

// Copies from the window and refills it at the current position whenever that lies outside. In a
// 100,000-byte file, a read at 70,000 loads the last 30,000 bytes; a later read at 69,000 falls
// before the window and loads 31,000.
uLong ZCALLBACK ReadSource(voidpf, voidpf stream, void* buffer, uLong length)
{
  auto* source = static_cast<SourceFile*>(stream);
  auto* out = static_cast<uint8_t*>(buffer);
  uLong done = 0;
  while (done < length && source->position < source->size) {
    const uint64_t at = source->position;
    // An empty window covers no position, so the first read, and the next one after a failure,
    // loads afresh.
    if (at < source->windowStart || at >= source->windowStart + source->window.size()) {
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>(SourceFile::kWindow, source->size - at));
      // Called from the zip library: a failed allocation is a failed read, never an exception.
      if (!Guarded(false, [&] {
            source->window.resize(want);
            return true;
          })) {
        source->window.clear();
        break;
      }
      const ssize_t n = ::pread(source->fd, source->window.data(), want, static_cast<off_t>(at));
      if (n <= 0) {
        // The window was already resized while windowStart still names the old place; left
        // uncleared, it would serve wrong bytes later.
        source->window.clear();
        break;
      }
      // pread may return less than asked: the window shrinks to what came, and the loop loads the
      // rest.
      source->window.resize(static_cast<size_t>(n));
      source->windowStart = at;
    }
    const size_t offset = static_cast<size_t>(at - source->windowStart);
    const size_t take = std::min<size_t>(length - done, source->window.size() - offset);
    std::memcpy(out + done, source->window.data() + offset, take);
    done += static_cast<uLong>(take);
    source->position += take;
  }
  // Running into the end of the file also counts as a failure here.
  if (done < length)
    source->failed = true;
  return done;
}

uLong ZCALLBACK WriteSource(voidpf, voidpf, const void*, uLong)
{
  return 0;
}

ZPOS64_T ZCALLBACK TellSource(voidpf, voidpf stream)
{
  return static_cast<SourceFile*>(stream)->position;
}

long ZCALLBACK SeekSource(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
  auto* source = static_cast<SourceFile*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    base = source->position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    base = source->size;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET)
    return -1;
  // offset is unsigned, so a seek never goes back from base; this test keeps the sum from wrapping
  // round.
  if (offset > UINT64_MAX - base)
    return -1;
  source->position = base + offset;
  return 0;
}

int ZCALLBACK CloseSource(voidpf, voidpf stream)
{
  auto* source = static_cast<SourceFile*>(stream);
  const int result = ::close(source->fd);
  delete source;
  return result;
}

int ZCALLBACK SourceError(voidpf, voidpf stream)
{
  return static_cast<SourceFile*>(stream)->failed ? 1 : 0;
}

zlib_filefunc64_def SourceFunctions()
{
  zlib_filefunc64_def functions;
  functions.zopen64_file = OpenSource;
  functions.zread_file = ReadSource;
  functions.zwrite_file = WriteSource;
  functions.ztell64_file = TellSource;
  functions.zseek64_file = SeekSource;
  functions.zclose_file = CloseSource;
  functions.zerror_file = SourceError;
  functions.opaque = nullptr;
  return functions;
}

} // namespace

zlib_filefunc64_def ZipReaderFileFunctionsForTest()
{
  return SourceFunctions();
}

void ZipReader::Closer::operator()(void* file) const
{
  unzClose(file);
}

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

bool ZipReader::Open(const std::string& path)
{
  entries_.clear();
  if (Guarded(false, [&] { return WalkDirectory(path); }))
    return true;
  // WalkDirectory cleans up when it returns false, but an exception midway would leave a partial
  // list and an open file.
  entries_.clear();
  file_.reset();
  return false;
}

bool ZipReader::WalkDirectory(const std::string& path)
{
  zlib_filefunc64_def functions = SourceFunctions();
  file_.reset(unzOpen2_64(Utf8ToNativePath(path).c_str(), &functions));
  if (file_ == nullptr)
    return false;
  // Only the end-of-list result finishes the walk with success; another error enters the body and
  // fails the whole archive, not just one entry.
  for (int result = unzGoToFirstFile(file_.get()); result != UNZ_END_OF_LIST_OF_FILE;
       result = unzGoToNextFile(file_.get())) {
    unz_file_info64 info;
    char name[kNameBufferSize + 1] = {};
    unz64_file_pos position;
    // A longer name would come back cut and unterminated.
    if (result != UNZ_OK ||
        unzGetCurrentFileInfo64(file_.get(), &info, name, kNameBufferSize, nullptr, 0, nullptr,
                                0) != UNZ_OK ||
        info.size_filename >= kNameBufferSize ||
        unzGetFilePos64(file_.get(), &position) != UNZ_OK) {
      entries_.clear();
      file_.reset();
      return false;
    }
    ZipReaderEntry entry;
    // Assigned by length, so a zero byte inside the name is kept.
    entry.name.assign(name, info.size_filename);
    entry.info.size = info.uncompressed_size;
    entry.info.compressedSize = info.compressed_size;
    entry.info.method = static_cast<int32_t>(info.compression_method);
    entry.directoryOffset = position.pos_in_zip_directory;
    entry.number = position.num_of_file;
    entries_.push_back(std::move(entry));
  }
  return true;
}

// The first match in directory order wins: with "A.txt" listed before "a.txt", a case-insensitive
// search for "a.txt" finds "A.txt". The pointer leads into entries_, so the next Open invalidates
// it.
const ZipReaderEntry* ZipReader::Find(const std::string& name, bool caseSensitive) const
{
  for (const ZipReaderEntry& entry : entries_)
    if (SameName(entry.name, name, caseSensitive))
      return &entry;
  return nullptr;
}

bool ZipReader::Read(const ZipReaderEntry& entry, void* buffer, uint64_t capacity,
                     uint64_t* bytesRead)
{
  if (bytesRead != nullptr)
    *bytesRead = 0;
  unz64_file_pos position;
  position.pos_in_zip_directory = entry.directoryOffset;
  position.num_of_file = entry.number;
  if (file_ == nullptr || unzGoToFilePos64(file_.get(), &position) != UNZ_OK ||
      unzOpenCurrentFile(file_.get()) != UNZ_OK)
    return false;
  auto* out = static_cast<char*>(buffer);
  uint64_t total = 0;
  bool ok = true;
  // Data passes through chunk so that its length is known before anything reaches buffer. With a
  // capacity of 1500, the first 1024 bytes fit; a second 1024 exceed the 476 left, so the read
  // fails with total at 1024.
  for (;;) {
    char chunk[kReadChunk];
    const int n = unzReadCurrentFile(file_.get(), chunk, kReadChunk);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0)
      break;
    // total never exceeds capacity, so the subtraction cannot wrap.
    if (static_cast<uint64_t>(n) > capacity - total) {
      ok = false;
      break;
    }
    std::memcpy(out + total, chunk, static_cast<size_t>(n));
    total += static_cast<uint64_t>(n);
  }
  // The library compares the CRC on closing, once all data was read, so buffer may already hold
  // the damaged bytes when this fails.
  if (unzCloseCurrentFile(file_.get()) == UNZ_CRCERROR)
    ok = false;
  // Set on failure as well, to the number of bytes copied before it.
  if (bytesRead != nullptr)
    *bytesRead = total;
  return ok;
}

} // namespace velor::core
