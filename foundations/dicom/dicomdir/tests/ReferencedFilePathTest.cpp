// File IDs of directory records: plain IDs become paths under the DICOMDIR's folder, IDs that
// could name a file elsewhere become nothing.
#include "foundations/dicom/dicomdir/ReferencedFilePath.h"

#include <gtest/gtest.h>

#include "testing/TempSystemRoot.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using velor::dicom::dicomdir::ReferencedFilePath;

// Both separators split an ID, and the dots in "A..B" and ".X" are ordinary characters, since only
// a whole component of "." or ".." is refused. The space that pads "6154 " to an even length is
// dropped.
TEST(ReferencedFilePathTest, PlainIdsJoinTheirComponentsUnderTheFolder)
{
  const struct
  {
    const char* id;
    const char* path;
  } cases[] = {
      {"IMAGES\\IM000001", "media/IMAGES/IM000001"},
      {"IMAGES/IM000001", "media/IMAGES/IM000001"},
      {"77654033\\CR1\\6154 ", "media/77654033/CR1/6154"},
      {"IM1", "media/IM1"},
      {"A..B\\.X", "media/A..B/.X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto path = ReferencedFilePath("media", c.id);
    // ASSERT stops here on an empty optional, which the next line would otherwise dereference.
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->string(), c.path);
  }
  // A DICOMDIR named without a folder keeps its files in the current one.
  EXPECT_EQ(ReferencedFilePath("", "IM1").value_or("").string(), "./IM1");
}

TEST(ReferencedFilePathTest, IdsThatCouldLeaveTheFolderAreRefused)
{
  // "IMAGES\\.\\IM1" stays inside the folder and is still refused, as are empty components. The
  // three spaces count as an empty ID.
  for (const char* id : {"..\\..\\etc\\passwd", "../../etc/passwd", "IMAGES\\..\\..\\x",
                         "\\etc\\passwd", "/etc/passwd", "C:\\Windows\\x", "C:x", "IMAGES\\\\IM1",
                         "IMAGES\\", "\\", ".", "..", "IMAGES\\.\\IM1", "", "   "}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ReferencedFilePath("/media/cd", id).has_value());
  }
  // The explicit length keeps the NUL inside the ID; built from the bare literal, the string would
  // end at "IM", a valid name.
  EXPECT_FALSE(ReferencedFilePath("/media/cd", std::string("IM\0X", 4)).has_value());
}

TEST(ReferencedFilePathTest, LinksOutOfTheFolderAreRefused)
{
  velor::testing::TempSystemRoot root;
  const fs::path media = root.Path() / "media";
  const fs::path outside = root.Path() / "outside";
  fs::create_directories(media / "IMAGES");
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, media / "LINK");
  // This link's target lies inside the folder, so it is accepted, and the path keeps the link's
  // name.
  fs::create_directory_symlink(media / "IMAGES", media / "INSIDE");

  // Nothing in the ID's text gives the link away; only looking at the disk does.
  EXPECT_FALSE(ReferencedFilePath(media, "LINK\\IM1").has_value());
  EXPECT_EQ(ReferencedFilePath(media, "INSIDE\\IM1").value_or("").string(),
            (media / "INSIDE" / "IM1").string());
}

} // namespace
