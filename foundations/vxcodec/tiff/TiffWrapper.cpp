#include "foundations/vxcodec/tiff/TiffWrapper.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <new>

#include "foundations/core/ByteOrder.h"
#include "foundations/core/Guarded.h"
#include "foundations/core/VXDebuggerString.h"
#include "foundations/vxcodec/tiff/TiffStripTable.h"

using namespace velor::vxcodec;

namespace {

const char kCommentData[] = "comment_data";
const char kCommentSize[] = "comment_size";

bool rawDescriptionsAvailable = false;

// Blocks recorded while a handle is being opened: when the open fails libtiff discards the
// handle without a close, so the opener frees them.
struct PendingBlocks
{
  void* blocks[2] = {nullptr, nullptr};
};
thread_local PendingBlocks* pendingBlocks = nullptr;

class OpenGuard
{
public:
  OpenGuard() { pendingBlocks = &pending_; }
  ~OpenGuard() { pendingBlocks = nullptr; }
  TIFF* Finish(TIFF* tiff)
  {
    if (tiff == nullptr) {
      _TIFFfree(pending_.blocks[0]);
      _TIFFfree(pending_.blocks[1]);
    }
    return tiff;
  }

private:
  PendingBlocks pending_;
};

void TiffMessageText(const char* module, const char* format, va_list args)
{
  std::string text;
  if (module != nullptr) {
    text += module;
    text += ": ";
  }
  if (format != nullptr) {
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    text += buffer;
  }
  text += ".";
  VXDebuggerString("tiff\\TiffWrapper", 67, "TiffWrapper")("%s", text.c_str());
}

// The handlers and the tag extender are called from libtiff: nothing may unwind through it.
void TiffMessage(const char* module, const char* format, va_list args)
{
  velor::core::Guarded([&] { TiffMessageText(module, format, args); });
}

void TiffWarning(const char* module, const char* format, va_list args)
{
  TiffMessage(module, format, args);
}

using velor::core::Endian;

// Reads and records the first ImageDescription entry of at least two bytes. libtiff's own parse
// stops at the first zero byte, and the pixel-data records kept in this field are binary, so the
// bytes are read from the file's directories directly, through the handle's own read and seek
// procedures (files and memory alike), in the file's own byte order.
class DescriptionReader
{
public:
  explicit DescriptionReader(TIFF* tiff)
      : tiff_(tiff), handle_(TIFFClientdata(tiff)), read_(TIFFGetReadProc(tiff)),
        seek_(TIFFGetSeekProc(tiff)), size_(TIFFGetSizeProc(tiff))
  {
  }

  void Run()
  {
    if (read_ == nullptr || seek_ == nullptr || size_ == nullptr)
      return;
    const toff_t saved = seek_(handle_, 0, SEEK_CUR);
    Scan();
    seek_(handle_, saved, SEEK_SET);
  }

private:
  static constexpr int kMaxDirectories = 64;
  static constexpr uint32_t kInlineBytes = 4;
  static constexpr uint32_t kShortest = 2;

  bool ReadAt(uint64_t offset, void* buffer, tmsize_t count)
  {
    if (seek_(handle_, offset, SEEK_SET) != offset)
      return false;
    return read_(handle_, buffer, count) == count;
  }

  bool Read(void* buffer, tmsize_t count) { return read_(handle_, buffer, count) == count; }

  template <typename T>
  T Load(const uint8_t* bytes) const
  {
    return velor::core::Load<T>(bytes, order_);
  }

  void Scan()
  {
    fileSize_ = size_(handle_);
    uint8_t header[8];
    if (!ReadAt(0, header, sizeof header))
      return;
    if (header[0] == 'I' && header[1] == 'I')
      order_ = Endian::Little;
    else if (header[0] == 'M' && header[1] == 'M')
      order_ = Endian::Big;
    else
      return;
    if (Load<uint16_t>(header + 2) != 42)
      return;
    uint64_t offset = Load<uint32_t>(header + 4);
    uint64_t visited[kMaxDirectories];
    for (int d = 0; d < kMaxDirectories && offset != 0; ++d) {
      for (int v = 0; v < d; ++v) {
        if (visited[v] == offset)
          return;
      }
      visited[d] = offset;
      bool found = false;
      uint64_t next = 0;
      if (!ScanDirectory(offset, found, next) || found)
        return;
      offset = next;
    }
  }

  // found: the description was recorded. Returns false when the directory cannot be read.
  bool ScanDirectory(uint64_t offset, bool& found, uint64_t& next)
  {
    uint8_t countBytes[2];
    if (!ReadAt(offset, countBytes, sizeof countBytes))
      return false;
    const uint16_t entries = Load<uint16_t>(countBytes);
    bool seen = false;
    uint8_t chosen[12];
    for (uint16_t i = 0; i < entries; ++i) {
      uint8_t entry[12];
      if (!Read(entry, sizeof entry))
        return false;
      // Entries too short to carry a record are passed over.
      if (!seen && Load<uint16_t>(entry) == TIFFTAG_IMAGEDESCRIPTION &&
          Load<uint32_t>(entry + 4) >= kShortest) {
        seen = true;
        std::memcpy(chosen, entry, sizeof chosen);
      }
    }
    uint8_t nextBytes[4];
    next = Read(nextBytes, sizeof nextBytes) ? Load<uint32_t>(nextBytes) : 0;
    if (!seen)
      return true;
    const uint32_t count = Load<uint32_t>(chosen + 4);
    // Values of four bytes or fewer live inside the entry; a longer one must lie inside the file,
    // checked before anything is allocated for it, as the count is the file's to choose.
    const uint32_t valueOffset = Load<uint32_t>(chosen + 8);
    if (count > kInlineBytes && (valueOffset > fileSize_ || count > fileSize_ - valueOffset))
      return true;
    auto* data = static_cast<uint8_t*>(_TIFFmalloc(static_cast<tmsize_t>(count)));
    auto* size = static_cast<uint64_t*>(_TIFFmalloc(sizeof(uint64_t)));
    bool read = data != nullptr && size != nullptr;
    if (read && count <= kInlineBytes)
      std::memcpy(data, chosen + 8, count);
    else if (read)
      read = ReadAt(valueOffset, data, count);
    if (!read) {
      _TIFFfree(data);
      _TIFFfree(size);
      return true;
    }
    *size = count;
    pendingBlocks->blocks[0] = data;
    pendingBlocks->blocks[1] = size;
    TIFFSetClientInfo(tiff_, data, kCommentData);
    TIFFSetClientInfo(tiff_, size, kCommentSize);
    found = true;
    return true;
  }

  TIFF* tiff_;
  thandle_t handle_;
  TIFFReadWriteProc read_;
  TIFFSeekProc seek_;
  TIFFSizeProc size_;
  uint64_t fileSize_ = 0;
  Endian order_ = Endian::Little;
};

void DescriptionExtender(TIFF* tiff)
{
  // Only handles opened here are read, since only their close frees what is recorded.
  if (pendingBlocks == nullptr || TIFFGetMode(tiff) != O_RDONLY)
    return;
  if (TIFFGetClientInfo(tiff, kCommentData) != nullptr)
    return;
  velor::core::Guarded([&] { DescriptionReader(tiff).Run(); });
}

void InstallDescriptionReader()
{
  TIFFSetTagExtender(DescriptionExtender);
  rawDescriptionsAvailable = true;
}

// Client record of an in-memory TIFF. Positions and sizes are 64-bit and every access is checked
// against the block, so offsets taken from the data cannot reach outside it.
struct MemSource
{
  uint8_t* data = nullptr;
  uint8_t** outData = nullptr;
  uint64_t position = 0;
  uint64_t capacity = 0;
  uint64_t localSize = 0;
  size_t* outSize = nullptr;
  bool writing = false;

  uint64_t Size() const { return writing ? (outSize != nullptr ? *outSize : 0) : localSize; }
  void GrowSize()
  {
    if (writing && outSize != nullptr && position > *outSize)
      *outSize = static_cast<size_t>(position);
  }
};

tmsize_t MemRead(thandle_t handle, void* buffer, tmsize_t n)
{
  auto* source = static_cast<MemSource*>(handle);
  if (source->writing || n <= 0 || source->position >= source->capacity)
    return 0;
  const uint64_t available = source->capacity - source->position;
  const uint64_t count =
      static_cast<uint64_t>(n) < available ? static_cast<uint64_t>(n) : available;
  std::memcpy(buffer, source->data + source->position, count);
  source->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t MemWrite(thandle_t handle, void* buffer, tmsize_t n)
{
  auto* source = static_cast<MemSource*>(handle);
  if (n < 0)
    return 0;
  const uint64_t count = static_cast<uint64_t>(n);
  if (count > std::numeric_limits<uint64_t>::max() - source->position)
    return 0;
  const uint64_t end = source->position + count;
  if (end > source->capacity) {
    if (!source->writing || end > static_cast<uint64_t>(std::numeric_limits<tmsize_t>::max()))
      return 0;
    void* grown = _TIFFrealloc(source->data, static_cast<tmsize_t>(end));
    if (grown == nullptr)
      return 0;
    source->data = static_cast<uint8_t*>(grown);
    source->capacity = end;
  }
  if (count != 0)
    std::memcpy(source->data + source->position, buffer, count);
  source->position = end;
  source->GrowSize();
  return n;
}

toff_t MemSeek(thandle_t handle, toff_t offset, int whence)
{
  auto* source = static_cast<MemSource*>(handle);
  // libtiff passes signed displacements for SEEK_CUR and SEEK_END in the unsigned offset.
  const auto displacement = static_cast<int64_t>(offset);
  uint64_t base = 0;
  if (whence == SEEK_CUR)
    base = source->position;
  else if (whence == SEEK_END)
    base = source->Size();
  else if (whence != SEEK_SET)
    return static_cast<toff_t>(-1);
  uint64_t target = 0;
  if (whence == SEEK_SET) {
    target = offset;
  } else if (displacement < 0) {
    const uint64_t back = static_cast<uint64_t>(-(displacement + 1)) + 1;
    if (back > base)
      return static_cast<toff_t>(-1);
    target = base - back;
  } else {
    if (static_cast<uint64_t>(displacement) > std::numeric_limits<uint64_t>::max() - base)
      return static_cast<toff_t>(-1);
    target = base + static_cast<uint64_t>(displacement);
  }
  if (target > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return static_cast<toff_t>(-1);
  source->position = target;
  source->GrowSize();
  return source->position;
}

int MemClose(thandle_t handle)
{
  auto* source = static_cast<MemSource*>(handle);
  if (source->writing && source->data != nullptr) {
    if (source->outData != nullptr) {
      const size_t size = source->outSize != nullptr ? *source->outSize : 0;
      // The logical size never exceeds the block unless a seek ran past it without a write.
      const size_t copied = size < source->capacity ? size : static_cast<size_t>(source->capacity);
      auto* copy = new (std::nothrow) uint8_t[copied == 0 ? 1 : copied];
      if (copy != nullptr)
        std::memcpy(copy, source->data, copied);
      *source->outData = copy;
      if (source->outSize != nullptr)
        *source->outSize = copy != nullptr ? copied : 0;
    } else if (source->outSize != nullptr) {
      *source->outSize = 0;
    }
    _TIFFfree(source->data);
  }
  delete source;
  return 0;
}

toff_t MemSize(thandle_t handle)
{
  return static_cast<MemSource*>(handle)->Size();
}

int MemMap(thandle_t, void**, toff_t*)
{
  return 0;
}

void MemUnmap(thandle_t, void*, toff_t)
{
}

// Read without strip chopping: the library would otherwise split one large strip into strips of
// about 8 KB while opening, before any of our size checks, so that a 23 x 2,567,045,131 image of a
// few header bytes costs a table of nearly a million strips. Scanlines read from a whole strip
// all the same.
constexpr char kReadMode[] = "rc";

// A layout whose table of strips the file cannot hold is refused before libtiff builds it.
bool StripTableFits(bool fits)
{
  if (!fits)
    VXDebuggerString("tiff\\TiffWrapper", 67,
                     "TiffWrapper")("%s", "TIFF: more strips than the file can hold.");
  return fits;
}

TIFF* OpenMemSource(MemSource* source, const char* mode)
{
  TIFF* tiff = TIFFClientOpen("MemSource", mode, source, MemRead, MemWrite, MemSeek, MemClose,
                              MemSize, MemMap, MemUnmap);
  if (tiff == nullptr)
    delete source;
  return tiff;
}

} // namespace

namespace velor::vxcodec {

void TiffInstallMessageHandlers()
{
  TIFFSetErrorHandler(TiffMessage);
  TIFFSetWarningHandler(TiffWarning);
}

TIFF* TiffOpenFileForReading(const std::string& path)
{
  if (path.empty())
    return nullptr;
  if (!StripTableFits(TiffStripTable::FileCanHold(path)))
    return nullptr;
  InstallDescriptionReader();
  OpenGuard guard;
  return guard.Finish(TIFFOpen(path.c_str(), kReadMode));
}

TIFF* TiffOpenFileForWriting(const std::string& path)
{
  if (path.empty())
    return nullptr;
  return TIFFOpen(path.c_str(), "w");
}

TIFF* TiffOpenMemoryForReading(const uint8_t* data, size_t size)
{
  if (!StripTableFits(TiffStripTable::FileCanHold(data, size)))
    return nullptr;
  InstallDescriptionReader();
  auto* source = new (std::nothrow) MemSource;
  if (source == nullptr)
    return nullptr;
  // Reading never writes through the pointer.
  source->data = const_cast<uint8_t*>(data);
  source->capacity = data != nullptr ? size : 0;
  source->localSize = source->capacity;
  OpenGuard guard;
  return guard.Finish(OpenMemSource(source, kReadMode));
}

TIFF* TiffOpenMemoryForWriting(uint8_t** outData, size_t* outSize)
{
  auto* source = new (std::nothrow) MemSource;
  if (source == nullptr)
    return nullptr;
  source->writing = true;
  source->outData = outData;
  source->outSize = outSize;
  if (outSize != nullptr)
    *outSize = 0;
  return OpenMemSource(source, "w");
}

void TiffClose(TIFF* tiff)
{
  if (tiff == nullptr)
    return;
  _TIFFfree(TIFFGetClientInfo(tiff, kCommentData));
  _TIFFfree(TIFFGetClientInfo(tiff, kCommentSize));
  TIFFClose(tiff);
}

std::string TiffGetDescription(TIFF* tiff, bool raw)
{
  if (tiff == nullptr)
    return std::string();
  if (raw && rawDescriptionsAvailable) {
    const auto* data = static_cast<const char*>(TIFFGetClientInfo(tiff, kCommentData));
    const auto* size = static_cast<const uint64_t*>(TIFFGetClientInfo(tiff, kCommentSize));
    if (data == nullptr || size == nullptr)
      return std::string();
    return std::string(data, static_cast<size_t>(*size));
  }
  const char* text = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text) != 1 || text == nullptr)
    return std::string();
  return std::string(text);
}

const char* TiffDateTimeText()
{
  static char text[80];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool FindTiffStart(const uint8_t*& data, size_t& size, bool scan)
{
  static const uint8_t kLittle[4] = {0x49, 0x49, 0x2A, 0x00};
  static const uint8_t kBig[4] = {0x4D, 0x4D, 0x00, 0x2A};
  if (data == nullptr || size == 0)
    return false;
  auto atStart = [&]() {
    return size >= 4 && (std::memcmp(data, kLittle, 4) == 0 || std::memcmp(data, kBig, 4) == 0);
  };
  if (atStart())
    return true;
  if (!scan)
    return false;
  while (size > 0) {
    ++data;
    --size;
    if (atStart())
      return true;
  }
  return false;
}

} // namespace velor::vxcodec
