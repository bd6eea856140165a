/*
 * Answers free space and drive kind by asking the kernel about the file system behind the mapped
 * path, statvfs for the sizes and statfs for the type number. Both queries first load one atomic
 * pointer and hand the whole call over when it is set.
 */
#include "platform/win32/Volume.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include "platform/win32/FileOps.h"
#include "platform/win32/VolumeTestHooks.h"

namespace win32 {
namespace {

// Not owned, so the object must outlive every query that may have loaded the pointer.
std::atomic<VolumeQueries*> gTestQueries{nullptr};

// File-system magic numbers (statfs f_type) of network and optical file systems.
constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = static_cast<long>(0xFF534D42u);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42u);
constexpr long kCodaMagic = 0x73757245;
constexpr long kAfsMagic = 0x5346414F;
constexpr long kCephMagic = 0x00C36400;
constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

} // namespace

void SetVolumeQueriesForTesting(VolumeQueries* queries)
{
  gTestQueries.store(queries);
}

bool GetDiskFreeSpaceEx(std::string_view path, uint64_t* freeBytesAvailable, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes)
{
  if (VolumeQueries* queries = gTestQueries.load()) {
    return queries->GetDiskFreeSpaceEx(path, freeBytesAvailable, totalBytes, totalFreeBytes);
  }
  struct statvfs info
  {
  };
  if (::statvfs(NativePath(path).c_str(), &info) != 0) {
    // The query names a folder: a missing one is a missing path.
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return false;
  }
  // Block counts are in units of f_frsize, with f_bsize standing in when that is zero: 1000 blocks
  // of 4096 bytes make 4096000 bytes.
  const uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
  // f_bavail leaves out the blocks reserved for privileged users, which f_bfree below includes, so
  // this figure can be the smaller one.
  if (freeBytesAvailable) {
    *freeBytesAvailable = static_cast<uint64_t>(info.f_bavail) * unit;
  }
  if (totalBytes) {
    *totalBytes = static_cast<uint64_t>(info.f_blocks) * unit;
  }
  if (totalFreeBytes) {
    *totalFreeBytes = static_cast<uint64_t>(info.f_bfree) * unit;
  }
  return true;
}

uint32_t GetDriveType(std::string_view path)
{
  if (VolumeQueries* queries = gTestQueries.load()) {
    return queries->GetDriveType(path);
  }
  struct statfs info
  {
  };
  // Any failure of statfs ends here, a refused access as well as a missing path.
  if (::statfs(NativePath(path).c_str(), &info) != 0) {
    return DRIVE_NO_ROOT_DIR;
  }
  switch (static_cast<long>(info.f_type)) {
  case kNfsMagic:
  case kSmbMagic:
  case kCifsMagic:
  case kSmb2Magic:
  case kCodaMagic:
  case kAfsMagic:
  case kCephMagic:
    return DRIVE_REMOTE;
  case kIso9660Magic:
  case kUdfMagic:
    return DRIVE_CDROM;
  // Whatever is not listed above counts as fixed, tmpfs included.
  default:
    return DRIVE_FIXED;
  }
}

} // namespace win32
