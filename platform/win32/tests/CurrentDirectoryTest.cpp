/*
 * Moves the process into a folder with a space in its name, checks that a missing folder and an
 * empty path are refused, and goes back to the start.
 */
#include "platform/win32/CurrentDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/FileOps.h"
#include "testing/TempSystemRoot.h"

namespace {

TEST(CurrentDirectoryTest, ChangesAndRestores)
{
  velor::testing::TempSystemRoot root;
  const std::string before = win32::GetCurrentDirectory();
  ASSERT_FALSE(before.empty());
  std::filesystem::create_directories(root.Path() / "a b");

  ASSERT_TRUE(win32::SetCurrentDirectory((root.Path() / "a b").string()));
  EXPECT_EQ(std::filesystem::path(win32::GetCurrentDirectory()),
            std::filesystem::canonical(root.Path() / "a b"));

  EXPECT_FALSE(win32::SetCurrentDirectory((root.Path() / "missing").string()));
  EXPECT_EQ(win32::GetLastError(), static_cast<uint32_t>(win32::ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(win32::SetCurrentDirectory(""));

  // The working directory belongs to the whole process, so it is put back before the temporary
  // root goes.
  ASSERT_TRUE(win32::SetCurrentDirectory(before));
  EXPECT_EQ(win32::GetCurrentDirectory(), before);
}

} // namespace
