// The reader's own file procedures under the zip library: a seek whose target does not fit a
// 64-bit position fails and leaves the position where it was, instead of wrapping round to the
// start of the file.
#include "foundations/core/ZipReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundations/core/ZipReaderTestHooks.h"
#include "testing/TempSystemRoot.h"

namespace {

TEST(ZipReaderFileTest, SeeksThatWouldWrapFailAndKeepThePosition)
{
  velor::testing::TempSystemRoot root;
  const std::string path = root.Write("source.bin", std::string(200, 'z'));
  const zlib_filefunc64_def files = velor::core::ZipReaderFileFunctionsForTest();
  voidpf stream = files.zopen64_file(files.opaque, path.c_str(), ZLIB_FILEFUNC_MODE_READ);
  ASSERT_NE(stream, nullptr);
  constexpr uint64_t kTop = UINT64_MAX;
  const struct
  {
    const char* name;
    int origin;
    uint64_t offset;
    long result;
    uint64_t position; // afterwards
  } cases[] = {
      {"from the start", ZLIB_FILEFUNC_SEEK_SET, 100, 0, 100},
      {"on from 100 to the last position", ZLIB_FILEFUNC_SEEK_CUR, kTop - 100, 0, kTop},
      {"back to 100", ZLIB_FILEFUNC_SEEK_SET, 100, 0, 100},
      {"on from 100 past the last position", ZLIB_FILEFUNC_SEEK_CUR, kTop - 99, -1, 100},
      {"on from 100 wrapping to 50", ZLIB_FILEFUNC_SEEK_CUR, kTop - 49, -1, 100},
      {"to the end", ZLIB_FILEFUNC_SEEK_END, 0, 0, 200},
      {"from the end to the last position", ZLIB_FILEFUNC_SEEK_END, kTop - 200, 0, kTop},
      {"from the end past the last position", ZLIB_FILEFUNC_SEEK_END, kTop - 199, -1, kTop},
      {"an unknown origin", 7, 0, -1, kTop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files.zseek64_file(files.opaque, stream, c.offset, c.origin), c.result);
    EXPECT_EQ(files.ztell64_file(files.opaque, stream), c.position);
  }
  // Where a wrapped seek would have landed, reading gives nothing.
  char byte = 0;
  EXPECT_EQ(files.zread_file(files.opaque, stream, &byte, 1), 0u);
  EXPECT_EQ(files.zclose_file(files.opaque, stream), 0);
}

} // namespace
