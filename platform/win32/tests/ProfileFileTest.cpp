/*
 * Exercises the INI calls that read strings and integers and write or delete keys, using real
 * files below a temporary system root. The tests put known bytes in a file, make calls with names
 * in mixed case, then compare the returned text, the last error or the exact bytes left on disk.
 * The root in the fixture also decides where bare file names and drive paths land, so it must
 * exist before the calls run. Expected files are spelled out byte for byte, so a change in line
 * endings, line order or key spelling fails a test.
 */
#include "platform/win32/ProfileFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/FileOps.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

namespace {

// gtest constructs a new fixture object for each test, so root_ is set up before the test body and
// destroyed after it.
class ProfileFileTest : public ::testing::Test
{
protected:
  velor::testing::TempSystemRoot root_;
};

TEST_F(ProfileFileTest, ReadsWithTheWindowsRules)
{
  // The section Scanner appears twice, in different case and with another section between, so a
  // lookup that stops at the first block would miss Late. ImagePath exists in two sections to show
  // that the section name is respected.
  const std::string file = root_.Write("a.ini", "; comment\r\n"
                                                "top=before any section\r\n"
                                                "[Scanner]\r\n"
                                                "  ImagePath =  C:\\Images \r\n"
                                                "Quoted=\" padded \"\r\n"
                                                "Empty=\r\n"
                                                "[ Other ]\r\n"
                                                "ImagePath=other\r\n"
                                                "[scanner]\r\n"
                                                "Late=second block\r\n");
  const struct
  {
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* value;
    uint32_t error;
  } cases[] = {
      {"Scanner", "ImagePath", "C:\\Temp", "C:\\Images", win32::ERROR_SUCCESS},
      {"SCANNER", "imagepath", "", "C:\\Images", win32::ERROR_SUCCESS},
      {"Other", "ImagePath", "", "other", win32::ERROR_SUCCESS},
      {"Scanner", "Quoted", "", " padded ", win32::ERROR_SUCCESS},
      {"Scanner", "Empty", "dflt", "", win32::ERROR_SUCCESS},
      {"Scanner", "Late", "", "second block", win32::ERROR_SUCCESS},
      {"Scanner", "Missing", "C:\\Temp  ", "C:\\Temp", win32::ERROR_FILE_NOT_FOUND},
      {"Nowhere", "ImagePath", "", "", win32::ERROR_FILE_NOT_FOUND},
  };
  // Blanks around a value are dropped, but one pair of quotes protects those inside: Quoted gives
  // " padded " with its spaces. An empty value counts as found, so "dflt" is not used. For Missing
  // the default is returned, itself cut from "C:\Temp  " to "C:\Temp".
  for (const auto& c : cases) {
    EXPECT_EQ(win32::GetPrivateProfileString(c.section, c.key, c.defaultValue, file), c.value)
        << c.section << ":" << c.key;
    EXPECT_EQ(win32::GetLastError(), c.error) << c.section << ":" << c.key;
  }
  // A file that does not exist answers like a missing key: the default, with the same error code.
  EXPECT_EQ(win32::GetPrivateProfileString("Scanner", "ImagePath", "C:\\Temp", root_ / "none.ini"),
            "C:\\Temp");
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileFileTest, ReadsAreCutToTheBuffer)
{
  const std::string file =
      root_.Write("a.ini", "[s]\nlong=" + std::string(400, 'x') + "\nshort=abcdef\n");
  // Filled with '?' so that the string comparison below passes only if the call wrote the
  // terminator itself. Four bytes hold "abc" and the zero, and the returned count of 3 leaves the
  // zero out.
  char buffer[4] = {'?', '?', '?', '?'};
  EXPECT_EQ(win32::GetPrivateProfileString("s", "short", "", buffer, sizeof buffer, file), 3u);
  EXPECT_STREQ(buffer, "abc");
  // The overload that returns a string has a limit of its own: of the 400 characters, 259 come
  // back.
  EXPECT_EQ(win32::GetPrivateProfileString("s", "long", "", file).size(), 259u);
  EXPECT_EQ(win32::GetPrivateProfileString("s", "long", "", nullptr, 10, file), 0u);
  // A key that exists but holds no number gives 0. The default of 9 is kept for a key that is
  // absent.
  EXPECT_EQ(win32::GetPrivateProfileInt("s", "short", 9, file), 0u);
  EXPECT_EQ(win32::GetPrivateProfileInt("s", "none", 9, file), 9u);
}

TEST_F(ProfileFileTest, WritesKeepEveryOtherLine)
{
  const std::string file = root_.Write("a.ini", "; keep me\r\n"
                                                "[Parameter]\r\n"
                                                "Scanmode=0\r\n"
                                                "x = 1\r\n"
                                                "\r\n"
                                                "[Other]\r\n"
                                                "y=2\r\n");
  // The replaced line takes the key spelling of the call, SCANMODE, while the section header keeps
  // the spelling of the file.
  ASSERT_TRUE(win32::WritePrivateProfileString("parameter", "SCANMODE", "-1", file));
  // A new key goes after the last non-blank line of its section, so the empty line before [Other]
  // still separates the two.
  ASSERT_TRUE(win32::WritePrivateProfileString("Parameter", "JobName", "Vemra Solvex", file));
  ASSERT_TRUE(win32::WritePrivateProfileString("New", "k", "v", file));
  // std::nullopt deletes the key. The header [Other] stays although its section is now empty.
  ASSERT_TRUE(win32::WritePrivateProfileString("Other", "y", std::nullopt, file));
  EXPECT_EQ(velor::testing::ReadFileBytes(file), "; keep me\r\n"
                                                 "[Parameter]\r\n"
                                                 "SCANMODE=-1\r\n"
                                                 "x = 1\r\n"
                                                 "JobName=Vemra Solvex\r\n"
                                                 "\r\n"
                                                 "[Other]\r\n"
                                                 "[New]\r\n"
                                                 "k=v\r\n");
  EXPECT_EQ(win32::GetPrivateProfileString("Parameter", "JobName", "", file), "Vemra Solvex");
}

TEST_F(ProfileFileTest, WriteCreatesTheFileAndPlainNamesLiveInTheWindowsFolder)
{
  // The folder has to be made first, because a write creates the file but not the folder it
  // belongs in, as the C:\missing case below shows.
  std::filesystem::create_directories(root_.Path() / "Windows");
  ASSERT_TRUE(
      win32::WritePrivateProfileString("SCAN INIT", "Image Path", "C:\\img\\cr.raw", "TORVIK.ini"));
  EXPECT_EQ(velor::testing::ReadFileBytes(root_ / "Windows/TORVIK.ini"),
            "[SCAN INIT]\r\nImage Path=C:\\img\\cr.raw\r\n");
  EXPECT_EQ(win32::GetPrivateProfileString("scan init", "image path", "", "TORVIK.ini"),
            "C:\\img\\cr.raw");
  // A drive path maps below the system root.
  std::filesystem::create_directories(root_.Path() / "c");
  // The drive letter becomes the lower-case folder "c" under the root, so C:\t.ini is checked as
  // c/t.ini.
  ASSERT_TRUE(win32::WritePrivateProfileString("s", "k", "v", "C:\\t.ini"));
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "c" / "t.ini"));
  EXPECT_FALSE(win32::WritePrivateProfileString("s", "k", "v", "C:\\missing\\t.ini"));
  EXPECT_FALSE(win32::WritePrivateProfileString("", "k", "v", "C:\\t.ini"));
}

TEST_F(ProfileFileTest, MalformedFilesGiveTheDefault)
{
  // The length is passed because the literal contains zero bytes and would otherwise end at its
  // first character.
  const std::string binary =
      root_.Write("b.ini", std::string("\0\xff[\r\n=\n[\n]]=[\0k=v", 16) + std::string(3, '\0'));
  EXPECT_EQ(win32::GetPrivateProfileString("s", "k", "d", binary), "d");
  // Writing to such a file must still succeed, and the added section must be found again behind
  // the odd bytes.
  ASSERT_TRUE(win32::WritePrivateProfileString("s", "k", "v", binary));
  EXPECT_EQ(win32::GetPrivateProfileString("s", "k", "d", binary), "v");
}

} // namespace
