/*
 * Checks how Windows folders and paths are turned into Linux paths below one root. The fixture
 * sets VELOR_SYSTEM_ROOT before each test and clears it afterwards, so the expected strings can be
 * written out in full.
 */
#include "platform/win32/SystemRoot.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class SystemRootTest : public ::testing::Test
{
protected:
  void SetUp() override { setenv("VELOR_SYSTEM_ROOT", "/tmp/velor-root", 1); }
  void TearDown() override { unsetenv("VELOR_SYSTEM_ROOT"); }
};

TEST_F(SystemRootTest, SpecialFoldersLieBelowTheRoot)
{
  using win32::SpecialFolder;
  EXPECT_EQ(win32::SystemRoot(), "/tmp/velor-root");
  EXPECT_EQ(win32::SpecialFolderPath(SpecialFolder::CommonProgramFiles),
            "/tmp/velor-root/Program Files/Common Files");
  EXPECT_EQ(win32::SpecialFolderPath(SpecialFolder::CommonAppData), "/tmp/velor-root/ProgramData");
  EXPECT_EQ(win32::SpecialFolderPath(SpecialFolder::Windows), "/tmp/velor-root/Windows");
  EXPECT_EQ(win32::SpecialFolderPath(SpecialFolder::Registry), "/tmp/velor-root/registry");
}

TEST_F(SystemRootTest, HomeIsTheFallbackRoot)
{
  // SetUp has already set the variable, so it must go before the fallback can show. Clearing it
  // again in TearDown does no harm.
  unsetenv("VELOR_SYSTEM_ROOT");
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(win32::SystemRoot(), std::filesystem::path(home) / ".local/share/velor");
}

TEST_F(SystemRootTest, WindowsPathsMapBelowTheRoot)
{
  // The drive letter becomes a lower-case folder while the rest keeps its case. A leading
  // backslash means drive c, but a leading slash is already a Linux path and stays as it is.
  const struct
  {
    const char* windows;
    const char* linux;
  } cases[] = {
      {"c:\\x\\y.txt", "/tmp/velor-root/c/x/y.txt"},
      {"C:\\IV_histoMedian.txt", "/tmp/velor-root/c/IV_histoMedian.txt"},
      {"D:/data/img.dcm", "/tmp/velor-root/d/data/img.dcm"},
      {"c:", "/tmp/velor-root/c"},
      {"c:\\", "/tmp/velor-root/c"},
      {"\\dir\\f", "/tmp/velor-root/c/dir/f"},
      {"dir\\sub\\f.ini", "dir/sub/f.ini"},
      {"/usr/lib/x.so", "/usr/lib/x.so"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win32::MapWindowsPath(c.windows).string(), c.linux) << c.windows;
}

} // namespace
