/*
 * Exercises the win32 file calls on real files: the tests lay out files below a temporary root,
 * make calls, and compare return values, the code GetLastError then gives, and what is left on
 * disk. The calls take either native paths, built by the fixture's helper, or drive paths, which
 * map below the same root. Steps within a test depend on their order, since later calls work on
 * the files earlier ones left behind.
 */
#include "platform/win32/FileOps.h"

#include <gtest/gtest.h>

#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

namespace {

class FileOpsTest : public ::testing::Test
{
protected:
  std::string Path(const char* name) { return (root_.Path() / name).string(); }
  velor::testing::TempSystemRoot root_;
};

TEST_F(FileOpsTest, DeleteFileAnswersWindowsErrors)
{
  velor::testing::WriteFileBytes(Path("a.txt"), "x");
  std::filesystem::create_directory(Path("dir"));
  EXPECT_TRUE(win32::DeleteFile(Path("a.txt")));
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));

  // a.txt is already gone by now, so deleting it again must report it missing, while a folder is
  // refused and has to survive the attempt.
  const struct
  {
    std::string path;
    uint32_t error;
  } cases[] = {
      {Path("a.txt"), win32::ERROR_FILE_NOT_FOUND},
      {Path("dir"), win32::ERROR_ACCESS_DENIED},
      {Path("missing/x.txt"), win32::ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(win32::DeleteFile(c.path)) << c.path;
    EXPECT_EQ(win32::GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(std::filesystem::exists(Path("dir")));
}

TEST_F(FileOpsTest, DrivePathsMapBelowTheRoot)
{
  velor::testing::WriteFileBytes(root_.Path() / "c" / "IV_histoDyn.txt", "x");
  // The drive letter becomes a lower-case folder below the root, so C: and c: both lead to
  // c/IV_histoDyn.txt.
  EXPECT_EQ(win32::NativePath("C:\\IV_histoDyn.txt"), Path("c/IV_histoDyn.txt"));
  EXPECT_EQ(win32::GetFileAttributes("c:\\IV_histoDyn.txt"), win32::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(win32::GetFileAttributes("c:\\"), win32::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(win32::DeleteFile("C:\\IV_histoDyn.txt"));
  EXPECT_EQ(win32::GetFileAttributes("c:\\IV_histoDyn.txt"), win32::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_FILE_NOT_FOUND);
}

TEST_F(FileOpsTest, MoveCopyAndFolders)
{
  velor::testing::WriteFileBytes(Path("a"), "first");
  velor::testing::WriteFileBytes(Path("b"), "second");
  EXPECT_FALSE(win32::MoveFile(Path("a"), Path("b"), false));
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(win32::MoveFile(Path("a"), Path("b"), true));
  EXPECT_EQ(velor::testing::ReadFileBytes(Path("b")), "first");
  EXPECT_FALSE(win32::CopyFile(Path("b"), Path("b"), true));
  // The last argument here means "fail if the target exists", the reverse of MoveFile's "replace":
  // the first copy creates c, and the same call repeated fails.
  EXPECT_TRUE(win32::CopyFile(Path("b"), Path("c"), true));
  EXPECT_FALSE(win32::CopyFile(Path("b"), Path("c"), true));
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_FILE_EXISTS);
  EXPECT_EQ(velor::testing::ReadFileBytes(Path("c")), "first");

  EXPECT_TRUE(win32::CreateDirectory(Path("d")));
  EXPECT_FALSE(win32::CreateDirectory(Path("d")));
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_ALREADY_EXISTS);
  velor::testing::WriteFileBytes(Path("d/f"), "x");
  EXPECT_FALSE(win32::RemoveDirectory(Path("d")));
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(win32::CanOpenPath(Path("d"), win32::GENERIC_WRITE));
  EXPECT_TRUE(win32::CanOpenPath(Path("d/f"), win32::GENERIC_READ | win32::GENERIC_WRITE));
  EXPECT_FALSE(win32::CanOpenPath(Path("nothing"), win32::GENERIC_READ));
  EXPECT_EQ(win32::GetOsVersion().platformId, 2u);
}

} // namespace
