// Test seams of the zip reader; product code does not include this header.
#pragma once

#include <minizip/ioapi.h>

namespace velor::core {

// The file procedures the reader hands the zip library (open, read, seek, tell, close), so that
// seeks the library's own checks never let through can be tried directly.
zlib_filefunc64_def ZipReaderFileFunctionsForTest();

} // namespace velor::core
