#include "foundations/core/ZipReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <minizip/unzip.h>

#include "foundations/core/FileUtils.h"

namespace velor::core {

namespace {
constexpr size_t kNameBufferSize = 256;
constexpr unsigned kReadChunk = 1024;

bool SameName(const std::string& a, const std::string& b, bool caseSensitive)
{
  if (caseSensitive)
    return a == b;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
} // namespace

void ZipReader::Closer::operator()(void* file) const
{
  unzClose(file);
}

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

bool ZipReader::Open(const std::string& path)
{
  entries_.clear();
  file_.reset(unzOpen64(Utf8ToNativePath(path).c_str()));
  if (file_ == nullptr)
    return false;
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
  for (;;) {
    char chunk[kReadChunk];
    const int n = unzReadCurrentFile(file_.get(), chunk, kReadChunk);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0)
      break;
    if (static_cast<uint64_t>(n) > capacity - total) {
      ok = false;
      break;
    }
    std::memcpy(out + total, chunk, static_cast<size_t>(n));
    total += static_cast<uint64_t>(n);
  }
  if (unzCloseCurrentFile(file_.get()) == UNZ_CRCERROR)
    ok = false;
  if (bytesRead != nullptr)
    *bytesRead = total;
  return ok;
}

} // namespace velor::core
