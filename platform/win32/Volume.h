#pragma once

#include <cstdint>
#include <string_view>

// Free space and drive kind of the volume that holds a path. Local file systems count as fixed
// drives; network file systems as remote drives. Tests replace both queries through
// VolumeTestHooks.h.
namespace win32 {

enum DriveType : uint32_t
{
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};

// The bytes available to the caller, the total bytes and the total free bytes of the volume of
// path (any of the out pointers may be null). False, with the error for GetLastError, when the
// path cannot be queried.
bool GetDiskFreeSpaceEx(std::string_view path, uint64_t* freeBytesAvailable, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes);

// The kind of drive that holds path (a folder or a drive root); DRIVE_NO_ROOT_DIR when the path
// does not exist.
uint32_t GetDriveType(std::string_view path);

} // namespace win32
