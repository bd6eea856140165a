/*
 * Exercises volume queries, system message texts and version files against temporary folders. The
 * volume calls are tried first on the real file system and then with a replacement object
 * installed through the test hook. Failure cases also check what happens to the caller's output
 * variables.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/win32/FileOps.h"
#include "platform/win32/FileVersion.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/Volume.h"
#include "platform/win32/VolumeTestHooks.h"
#include "testing/TempSystemRoot.h"

namespace {

TEST(VolumeTest, FreeSpaceAndDriveKindOfALocalFolder)
{
  velor::testing::TempSystemRoot root;
  uint64_t available = 0;
  uint64_t total = 0;
  uint64_t totalFree = 0;
  ASSERT_TRUE(win32::GetDiskFreeSpaceEx(root.Path().string(), &available, &total, &totalFree));
  EXPECT_GT(total, 0u);
  // A file system may reserve blocks for privileged users, so the space available to the caller
  // can be less than all free space.
  EXPECT_LE(available, totalFree);
  EXPECT_LE(totalFree, total);
  // Each output is optional; a caller may pass null for all three.
  EXPECT_TRUE(win32::GetDiskFreeSpaceEx(root.Path().string(), nullptr, nullptr, nullptr));
  EXPECT_EQ(win32::GetDriveType(root.Path().string()), win32::DRIVE_FIXED);

  const std::string missing = root / "missing";
  EXPECT_FALSE(win32::GetDiskFreeSpaceEx(missing, &available, nullptr, nullptr));
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(win32::GetDriveType(missing), win32::DRIVE_NO_ROOT_DIR);
}

TEST(VolumeTest, TestQueriesReplaceTheSystemAndCanBeRemoved)
{
  // Fills in only the available figure and writes it without a null check, so a call made while
  // this is installed must pass that pointer.
  struct FullRemovable : win32::VolumeQueries
  {
    bool GetDiskFreeSpaceEx(std::string_view, uint64_t* available, uint64_t*, uint64_t*) override
    {
      *available = 7;
      return true;
    }
    uint32_t GetDriveType(std::string_view) override { return win32::DRIVE_REMOVABLE; }
  } queries;
  velor::testing::TempSystemRoot root;
  win32::SetVolumeQueriesForTesting(&queries);
  uint64_t available = 0;
  EXPECT_TRUE(win32::GetDiskFreeSpaceEx(root.Path().string(), &available, nullptr, nullptr));
  EXPECT_EQ(available, 7u);
  EXPECT_EQ(win32::GetDriveType(root.Path().string()), win32::DRIVE_REMOVABLE);
  // The hook was given the address of a local object, so it is removed before that object goes out
  // of scope. The real answer then returns.
  win32::SetVolumeQueriesForTesting(nullptr);
  EXPECT_EQ(win32::GetDriveType(root.Path().string()), win32::DRIVE_FIXED);
}

TEST(SystemMessageTest, TextsOfTheFolderChecks)
{
  EXPECT_EQ(win32::FormatSystemMessage(win32::STG_E_MEDIUMFULL),
            "There is insufficient disk space to complete operation.\r\n");
  EXPECT_EQ(win32::FormatSystemMessage(win32::ERROR_BAD_DEVICE),
            "The specified device name is invalid.\r\n");
  EXPECT_EQ(win32::FormatSystemMessage(win32::ERROR_WRITE_FAULT),
            "The system cannot write to the specified device.\r\n");
  // A code with no known text gives an empty string, not a placeholder.
  EXPECT_EQ(win32::FormatSystemMessage(0x12345678u), "");
}

TEST(FileVersionTest, VersionTextBesideTheModule)
{
  velor::testing::TempSystemRoot root;
  const std::string module = root.Write("Plugin.so", "ELF");
  std::string version = "unchanged";
  // With no version file beside the module the call fails and leaves the caller's string alone.
  EXPECT_FALSE(win32::GetFileVersionText(module, version));
  EXPECT_EQ(version, "unchanged");

  root.Write("Plugin.so.version", "CompanyName=Solvex\r\nFileVersion=1.1.0.20\r\n");
  EXPECT_TRUE(win32::GetFileVersionText(module, version));
  // The lines end in CR LF; the exact match shows that the carriage return is not kept in the
  // value.
  EXPECT_EQ(version, "1.1.0.20");

  // Information without a file version: read, version untouched.
  root.Write("Plugin.so.version", "CompanyName=Solvex\n");
  version = "kept";
  EXPECT_TRUE(win32::GetFileVersionText(module, version));
  EXPECT_EQ(version, "kept");
}

} // namespace
