#pragma once

#include <cstdint>
#include <string_view>

// Tests replace the volume queries of Volume.h: a full disk, a removable or remote drive.
namespace win32 {

class VolumeQueries
{
public:
  virtual ~VolumeQueries() = default;
  virtual bool GetDiskFreeSpaceEx(std::string_view path, uint64_t* freeBytesAvailable,
                                  uint64_t* totalBytes, uint64_t* totalFreeBytes) = 0;
  virtual uint32_t GetDriveType(std::string_view path) = 0;
};

// Null restores the system's queries. The queries are not owned.
void SetVolumeQueriesForTesting(VolumeQueries* queries);

} // namespace win32
