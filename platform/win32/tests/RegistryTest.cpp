/*
 * Exercises the registry calls, which keep each root key as a text file of its own in the
 * "registry" folder of a temporary system root. Tests either go in through the calls and inspect
 * the file, or write a file by hand and inspect what the calls make of it. The file is the state
 * shared between processes, so some tests fork children that write or read the same hive. Others
 * check the refusals: bad paths, malformed text, a full hive or an unusable folder must give their
 * own status and leave stored data alone.
 */
#include "platform/win32/Registry.h"

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/win32/MessageBox.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

using win32::RegistryRoot;
using win32::RegistryStatus;

// The helpers read through the public calls or straight from the hive file. They turn a failure
// into a marker value, so a test can compare results in one line.
class RegistryTest : public ::testing::Test
{
protected:
  // Returns the raw bytes, without going through the parser, so that tests see what was really
  // saved.
  std::string HiveText(RegistryRoot root)
  {
    return velor::testing::ReadFileBytes(win32::RegistryHivePath(root));
  }

  uint32_t Dword(RegistryRoot root, const char* key, const char* name)
  {
    win32::RegistryValue value;
    // A missing value and a value of another type give the same marker, so no test may store
    // 0xDEADBEEF and expect to tell it apart.
    if (win32::RegistryQueryValue(root, key, name, value) != RegistryStatus::Ok || !value.IsDword())
      return 0xDEADBEEF;
    return value.Dword();
  }

  std::string Text(RegistryRoot root, const char* key, const char* name)
  {
    win32::RegistryValue value;
    // The type is not checked here, so this also returns the bytes of a binary value, which the
    // test of hand-written files uses for "Bin".
    if (win32::RegistryQueryValue(root, key, name, value) != RegistryStatus::Ok)
      return "<missing>";
    return std::string(value.data.begin(), value.data.end());
  }

  velor::testing::TempSystemRoot root_;
};

// Runs body in a child process and answers its exit code.
template <typename Body>
int InChild(Body body)
{
  // The child leaves through _exit, so neither the destructor of the fixture nor the rest of the
  // test run happens a second time there. A failed EXPECT in the child would not reach the parent,
  // so body has to report through its exit code. A child ended by a signal gives -1.
  const pid_t pid = fork();
  if (pid == 0)
    _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegistryTest, HiveFileIsReadableRegedit5Text)
{
  ASSERT_EQ(win32::RegistrySetString(RegistryRoot::CurrentUser, "Software\\Solvex", "Language",
                                     "fr \"quoted\" c:\\dir"),
            RegistryStatus::Ok);
  ASSERT_EQ(win32::RegistrySetDword(RegistryRoot::CurrentUser, "Software\\Solvex",
                                    "TwainBitsPerPixel", 16),
            RegistryStatus::Ok);
  // An empty value name means the default value of the key, which the file writes as "@".
  ASSERT_EQ(win32::RegistrySetString(RegistryRoot::CurrentUser, "Software\\Solvex", "", "dflt"),
            RegistryStatus::Ok);
  // The parent key Software gets a header line although only its child was written to. Quotes and
  // backslashes inside a string are escaped with a backslash, and the number 16 is stored as eight
  // hexadecimal digits, 00000010. Values stay in the order in which they were set.
  EXPECT_EQ(HiveText(RegistryRoot::CurrentUser), "Windows Registry Editor Version 5.00\n"
                                                 "\n[HKEY_CURRENT_USER\\Software]\n"
                                                 "\n[HKEY_CURRENT_USER\\Software\\Solvex]\n"
                                                 "\"Language\"=\"fr \\\"quoted\\\" c:\\\\dir\"\n"
                                                 "\"TwainBitsPerPixel\"=dword:00000010\n"
                                                 "@=\"dflt\"\n");
  EXPECT_EQ(Text(RegistryRoot::CurrentUser, "Software\\Solvex", "Language"),
            "fr \"quoted\" c:\\dir");
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "registry" / "HKEY_CURRENT_USER.reg"));
}

TEST_F(RegistryTest, KeysAndValuesIgnoreCase)
{
  ASSERT_EQ(
      win32::RegistrySetDword(RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX", "Port", 3),
      RegistryStatus::Ok);
  EXPECT_EQ(Dword(RegistryRoot::LocalMachine, "software\\classes\\Solvex", "PORT"), 3u);
  // A write under another spelling changes the same key and value.
  ASSERT_EQ(
      win32::RegistrySetDword(RegistryRoot::LocalMachine, "SOFTWARE\\classes\\solvex", "port", 4),
      RegistryStatus::Ok);
  EXPECT_EQ(Dword(RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX", "Port"), 4u);
  // Listing the names proves that the second write replaced the value. Had it added another one,
  // both "Port" and "port" would be here.
  std::vector<std::string> names;
  ASSERT_EQ(
      win32::RegistryEnumValues(RegistryRoot::LocalMachine, "software\\CLASSES\\solvex", names),
      RegistryStatus::Ok);
  EXPECT_EQ(names, std::vector<std::string>{"Port"}); // first spelling kept
  // Creating a deep key creates its parents too, so SOFTWARE exists without having been named
  // alone.
  EXPECT_TRUE(win32::RegistryKeyExists(RegistryRoot::LocalMachine, "SOFTWARE"));
  EXPECT_FALSE(win32::RegistryKeyExists(RegistryRoot::CurrentUser, "Software\\Classes"));
}

TEST_F(RegistryTest, HivesAreSeparate)
{
  ASSERT_EQ(win32::RegistrySetDword(RegistryRoot::Users, ".DEFAULT\\Software\\Solvex", "A", 1),
            RegistryStatus::Ok);
  // The same path is then looked for in the other two hives, where it must not appear.
  EXPECT_EQ(Dword(RegistryRoot::Users, ".default\\software\\solvex", "a"), 1u);
  EXPECT_FALSE(win32::RegistryKeyExists(RegistryRoot::CurrentUser, ".DEFAULT"));
  EXPECT_FALSE(win32::RegistryKeyExists(RegistryRoot::LocalMachine, ".DEFAULT"));
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "registry" / "HKEY_USERS.reg"));
}

TEST_F(RegistryTest, EnumerateCreateAndDeleteKeys)
{
  const RegistryRoot hkcu = RegistryRoot::CurrentUser;
  ASSERT_EQ(win32::RegistryCreateKey(hkcu, "Software\\Solvex\\PANO\\FILTER"), RegistryStatus::Ok);
  ASSERT_EQ(win32::RegistryCreateKey(hkcu, "Software\\Solvex\\CEPH"), RegistryStatus::Ok);
  // This name begins with the whole of "Solvex". It catches code that compares paths as plain text
  // prefixes instead of level by level.
  ASSERT_EQ(win32::RegistryCreateKey(hkcu, "Software\\Solvex Other"), RegistryStatus::Ok);
  ASSERT_EQ(win32::RegistrySetDword(hkcu, "Software\\Solvex\\PANO", "Level", 2),
            RegistryStatus::Ok);

  // The vector is reused, and each successful call replaces its content. Only direct children are
  // listed, so FILTER never shows up, and the names come sorted: CEPH was created after PANO but
  // stands before it.
  std::vector<std::string> names;
  ASSERT_EQ(win32::RegistryEnumKeys(hkcu, "Software", names), RegistryStatus::Ok);
  EXPECT_EQ(names, (std::vector<std::string>{"Solvex", "Solvex Other"}));
  ASSERT_EQ(win32::RegistryEnumKeys(hkcu, "software\\solvex", names), RegistryStatus::Ok);
  EXPECT_EQ(names, (std::vector<std::string>{"CEPH", "PANO"}));
  // The empty path stands for the root key itself, which can be listed but, as the last line of
  // this test shows, not deleted.
  ASSERT_EQ(win32::RegistryEnumKeys(hkcu, "", names), RegistryStatus::Ok);
  EXPECT_EQ(names, std::vector<std::string>{"Software"});
  EXPECT_EQ(win32::RegistryEnumKeys(hkcu, "Software\\Nothing", names), RegistryStatus::KeyNotFound);

  // Deleting a key removes everything below it, nothing beside it.
  ASSERT_EQ(win32::RegistryDeleteKey(hkcu, "SOFTWARE\\SOLVEX\\pano"), RegistryStatus::Ok);
  EXPECT_FALSE(win32::RegistryKeyExists(hkcu, "Software\\Solvex\\PANO\\FILTER"));
  EXPECT_FALSE(win32::RegistryKeyExists(hkcu, "Software\\Solvex\\PANO"));
  EXPECT_TRUE(win32::RegistryKeyExists(hkcu, "Software\\Solvex\\CEPH"));
  EXPECT_TRUE(win32::RegistryKeyExists(hkcu, "Software\\Solvex Other"));
  // The key went with the delete above, so a second delete reports it as missing and does not
  // count as a success.
  EXPECT_EQ(win32::RegistryDeleteKey(hkcu, "Software\\Solvex\\PANO"), RegistryStatus::KeyNotFound);
  EXPECT_EQ(win32::RegistryDeleteKey(hkcu, ""), RegistryStatus::InvalidArgument);
}

TEST_F(RegistryTest, DeleteValueAndMissingNames)
{
  const RegistryRoot hklm = RegistryRoot::LocalMachine;
  ASSERT_EQ(win32::RegistrySetString(hklm, "K", "Name", "x"), RegistryStatus::Ok);
  win32::RegistryValue value;
  EXPECT_EQ(win32::RegistryQueryValue(hklm, "K", "Other", value), RegistryStatus::ValueNotFound);
  EXPECT_EQ(win32::RegistryQueryValue(hklm, "Missing", "Name", value), RegistryStatus::KeyNotFound);
  // The path in the C++ literal is K\\Bad, with an empty level between the two backslashes. That
  // is an invalid path, not a key that happens to be missing.
  EXPECT_EQ(win32::RegistryQueryValue(hklm, "K\\\\Bad", "Name", value),
            RegistryStatus::InvalidArgument);
  EXPECT_EQ(win32::RegistryDeleteValue(hklm, "k", "NAME"), RegistryStatus::Ok);
  EXPECT_EQ(win32::RegistryQueryValue(hklm, "K", "Name", value), RegistryStatus::ValueNotFound);
  EXPECT_EQ(win32::RegistryDeleteValue(hklm, "K", "Name"), RegistryStatus::ValueNotFound);
  // Removing the last value does not remove the key.
  EXPECT_TRUE(win32::RegistryKeyExists(hklm, "K"));
}

TEST_F(RegistryTest, BufferQueryReportsTypeSizeAndMoreData)
{
  ASSERT_EQ(win32::RegistrySetString(RegistryRoot::CurrentUser, "K", "T", "abcdef"),
            RegistryStatus::Ok);
  uint32_t type = 0;
  uint32_t size = 0;
  // With a null buffer the call only reports type and size, so a caller can ask first and allocate
  // afterwards. The size is 6 for "abcdef": no terminator is stored or counted.
  EXPECT_EQ(win32::RegistryQueryValue(RegistryRoot::CurrentUser, "K", "T", &type, nullptr, &size),
            RegistryStatus::Ok);
  EXPECT_EQ(type, win32::REG_SZ);
  EXPECT_EQ(size, 6u);
  char buffer[8] = "-------";
  // One byte too few. The call must refuse and not copy a part, so the dashes have to survive.
  size = 5;
  EXPECT_EQ(win32::RegistryQueryValue(RegistryRoot::CurrentUser, "K", "T", &type, buffer, &size),
            RegistryStatus::MoreData);
  EXPECT_STREQ(buffer, "-------"); // nothing copied
  // The size is set again before each call because it is both input and output. At exactly 6 bytes
  // the copy fits, and the seventh character stays a dash, which shows that no terminator is
  // added.
  size = 6;
  EXPECT_EQ(win32::RegistryQueryValue(RegistryRoot::CurrentUser, "K", "T", &type, buffer, &size),
            RegistryStatus::Ok);
  EXPECT_STREQ(buffer, "abcdef-");
}

TEST_F(RegistryTest, ValuesOfEveryFormRoundTripThroughTheFile)
{
  const struct
  {
    const char* name;
    uint32_t type;
    // A std::string with an explicit length where needed, since the "lines" case has a zero byte
    // in the middle: 15 bytes, of which a C string would keep 10.
    std::string bytes;
  } cases[] = {
      {"plain", win32::REG_SZ, "text with ; and = and [brackets]"},
      {"escapes", win32::REG_SZ, "back\\slash \"quote\""},
      {"lines", win32::REG_SZ, std::string("two\r\nlines\0zero", 15)},
      {"empty", win32::REG_SZ, ""},
      {"utf8", win32::REG_SZ, "D\xc3\xbcrr"},
      {"binary", win32::REG_BINARY, std::string(100, '\x7f')},
      {"expand", win32::REG_EXPAND_SZ, "%TEMP%"},
      {"qword", win32::REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
  };
  // All values are written before the first is read back, so the early ones must also survive the
  // later saves of the same file.
  for (const auto& c : cases) {
    win32::RegistryValue value;
    value.type = c.type;
    value.data.assign(c.bytes.begin(), c.bytes.end());
    ASSERT_EQ(win32::RegistrySetValue(RegistryRoot::CurrentUser, "Forms", c.name, value),
              RegistryStatus::Ok)
        << c.name;
  }
  for (const auto& c : cases) {
    win32::RegistryValue value;
    ASSERT_EQ(win32::RegistryQueryValue(RegistryRoot::CurrentUser, "Forms", c.name, value),
              RegistryStatus::Ok)
        << c.name;
    EXPECT_EQ(value.type, c.type) << c.name;
    EXPECT_EQ(std::string(value.data.begin(), value.data.end()), c.bytes) << c.name;
  }
  // Every line of the file stays a line: the line breaks of a value are written as bytes.
  const std::string text = HiveText(RegistryRoot::CurrentUser);
  // The number in brackets is the value type. It is needed here because plain "hex:" means binary,
  // and without it the text would come back with the wrong type.
  EXPECT_NE(text.find("\"lines\"=hex(1):74,77,6f,0d,0a,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"binary\"=hex:7f,"), std::string::npos);
}

TEST_F(RegistryTest, FilesWrittenByHandAreRead)
{
  // Comments, blank lines, CR LF, "@", continued hex lines and a REGEDIT4 header.
  velor::testing::WriteFileBytes(win32::RegistryHivePath(RegistryRoot::LocalMachine),
                                 "REGEDIT4\r\n"
                                 "; settings of the machine\r\n"
                                 "\r\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Classes\\SOLVEX]\r\n"
                                 "@=\"default\"\r\n"
                                 "\"Bin\"=hex:01,02,\\\r\n"
                                 "  03,04\r\n"
                                 "\"Count\"=dword:7fffffff\r\n"
                                 "  \"Indented\" = \"yes\"  \r\n");
  // Only the deepest key has a header in this file, and the queries spell it in another case than
  // the file does.
  EXPECT_EQ(Text(RegistryRoot::LocalMachine, "Software\\Classes\\Solvex", ""), "default");
  // The backslash at the end of the first hex line joins the indented next line to it, so four
  // bytes come back and not two.
  EXPECT_EQ(Text(RegistryRoot::LocalMachine, "Software\\Classes\\Solvex", "Bin"),
            "\x01\x02\x03\x04");
  EXPECT_EQ(Dword(RegistryRoot::LocalMachine, "Software\\Classes\\Solvex", "Count"), 0x7fffffffu);
  // Blanks before the name, around the equals sign and after the closing quote are not part of the
  // name or the value.
  EXPECT_EQ(Text(RegistryRoot::LocalMachine, "Software\\Classes\\Solvex", "Indented"), "yes");
}

TEST_F(RegistryTest, Utf16FilesExportedByWindowsAreRead)
{
  // Windows writes its exports in UTF-16LE with a byte-order mark; the iconv command makes one.
  const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Solvex]\r\n"
                           "\"Name\"=\"D\xc3\xbcrr \xe6\x97\xa5 \xf0\x9f\xa6\xb7\"\r\n";
  // The name holds characters of two, three and four bytes in UTF-8. The last one needs a
  // surrogate pair in UTF-16, so the reader must join two units into one character.
  const std::filesystem::path utf8 = root_.Path() / "export.utf8";
  velor::testing::WriteFileBytes(utf8, text);
  // Naming the byte order as UTF-16LE makes iconv leave out the byte-order mark, so the two mark
  // bytes are put in front by hand below. The test needs the iconv command on the machine.
  const velor::testing::ProgramResult utf16 =
      velor::testing::RunProgram({"iconv", "-f", "UTF-8", "-t", "UTF-16LE", utf8.string()},
                                 velor::testing::ProgramOptions().SeparateErrors());
  ASSERT_TRUE(utf16.Succeeded()) << utf16.errors;
  velor::testing::WriteFileBytes(win32::RegistryHivePath(RegistryRoot::CurrentUser),
                                 "\xff\xfe" + utf16.output);
  EXPECT_EQ(Text(RegistryRoot::CurrentUser, "Software\\Solvex", "Name"),
            "D\xc3\xbcrr \xe6\x97\xa5 \xf0\x9f\xa6\xb7");
}

TEST_F(RegistryTest, MalformedFilesFailClearlyAndAreNeverOverwritten)
{
  const struct
  {
    const char* text;
    // Only a part of the message, searched for in the last error. Some entries include the line
    // number to check that lines are counted from 1.
    const char* reason;
  } cases[] = {
      {"not a registry file\n", "line 1: not a registry file"},
      {"Windows Registry Editor Version 5.00\n\"v\"=\"x\"\n", "line 2: value before the first key"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K\n", "line 2: missing ']'"},
      {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\K]\n", "line 2: key outside"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\a\\\\b]\n", "empty name"},
      {"Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\K]\n", "key deletions"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=\"open\n",
       "closing quote"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=\"a\\n\"\n", "escape"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=dword:123456789\n",
       "1 to 8"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=dword:xyz\n", "dword"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=hex:1g\n", "separated"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=hex(zz):00\n", "type"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=-\n", "deletions"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"\n", "missing '='"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\nname=1\n", "a line must be"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=\"a\"\0\n", "zero byte"},
      {"\xff\xfe\x41", "bad UTF-16"},
  };
  const std::filesystem::path hive = win32::RegistryHivePath(RegistryRoot::CurrentUser);
  for (const auto& c : cases) {
    // strlen stops at the zero byte, so the case about that byte would lose its end. Its reason
    // contains "zero", and the 2 added bytes are the zero and the line feed after it.
    const std::string bytes(c.text, std::strlen(c.text) + (std::strstr(c.reason, "zero") ? 2 : 0));
    velor::testing::WriteFileBytes(hive, bytes);
    win32::RegistryValue value;
    // The query fails whatever value it asks for, because the whole file is parsed before anything
    // is looked up.
    EXPECT_EQ(win32::RegistryQueryValue(RegistryRoot::CurrentUser, "", "v", value),
              RegistryStatus::Malformed)
        << c.text;
    EXPECT_NE(win32::RegistryLastError().find(c.reason), std::string::npos)
        << win32::RegistryLastError();
    EXPECT_NE(win32::RegistryLastError().find("HKEY_CURRENT_USER.reg"), std::string::npos);
    // A write has to read the hive first. If it took a malformed file for an empty hive, saving
    // would wipe out whatever the user could still repair by hand, so it must refuse and leave the
    // bytes as they are.
    EXPECT_EQ(win32::RegistrySetDword(RegistryRoot::CurrentUser, "K", "v", 1),
              RegistryStatus::Malformed);
    EXPECT_EQ(velor::testing::ReadFileBytes(hive), bytes)
        << "a malformed hive must be left as it is";
  }
}

// Windows' limits (255 characters a name, 512 levels) bound what one key line can create; a
// path the file may not hold is never written either.
TEST_F(RegistryTest, KeyPathsBeyondTheLimitsAreRefused)
{
  // Repeats the name count times with backslashes between: levels(3, "k") gives k\k\k.
  const auto levels = [](size_t count, const std::string& name) {
    std::string path = name;
    for (size_t i = 1; i < count; ++i)
      path += "\\" + name;
    return path;
  };
  const struct
  {
    std::string path;
    const char* reason; // null: accepted
  } cases[] = {
      {levels(512, "k"), nullptr},
      {levels(513, "k"), "deeper than 512 levels"},
      {"Software\\" + std::string(255, 'n'), nullptr},
      {"Software\\" + std::string(256, 'n') + "\\x", "longer than 255 characters"},
  };
  const std::filesystem::path hive = win32::RegistryHivePath(RegistryRoot::CurrentUser);
  for (const auto& c : cases) {
    velor::testing::WriteFileBytes(hive, "REGEDIT4\n[HKEY_CURRENT_USER\\" + c.path +
                                             "]\n\"v\"=dword:00000001\n");
    // The file is read whole, so any query sees whether it parses.
    win32::RegistryValue value;
    // The value sits under the tested key, not in the root. A file that parses therefore answers
    // ValueNotFound and one that does not answers Malformed, which tells the two outcomes apart.
    const RegistryStatus read =
        win32::RegistryQueryValue(RegistryRoot::CurrentUser, "", "v", value);
    // Copied now because the write below may replace the last error.
    const std::string error = win32::RegistryLastError();
    // Without this the write would meet the malformed file and answer Malformed, and the check of
    // the path given to the call would not be seen.
    std::filesystem::remove(hive);
    const RegistryStatus written =
        win32::RegistrySetDword(RegistryRoot::CurrentUser, c.path, "v", 2);
    if (c.reason == nullptr) {
      EXPECT_EQ(read, RegistryStatus::ValueNotFound) << c.path.size();
      EXPECT_EQ(written, RegistryStatus::Ok) << c.path.size();
      // The file that held 1 is gone, so a 2 can only come from the write just made.
      EXPECT_EQ(Dword(RegistryRoot::CurrentUser, c.path.c_str(), "v"), 2u);
      continue;
    }
    EXPECT_EQ(read, RegistryStatus::Malformed) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(written, RegistryStatus::InvalidArgument) << c.reason;
    EXPECT_EQ(win32::RegistryCreateKey(RegistryRoot::CurrentUser, c.path),
              RegistryStatus::InvalidArgument);
  }
}

// A key name holding a control character is one no registry call creates: refused as an
// invalid name, and the hive with every value already in it stays readable and writable.
TEST_F(RegistryTest, KeyNamesWithControlCharactersAreRefusedAndLoseNothing)
{
  const RegistryRoot hkcu = RegistryRoot::CurrentUser;
  ASSERT_EQ(win32::RegistrySetDword(hkcu, "Software\\Velor", "Kept", 7), RegistryStatus::Ok);
  const std::string before = HiveText(hkcu);
  // The first two names carry a length; for the zero byte this is essential, as the literal alone
  // would make an empty string. The others put the character at the start, in the middle or at the
  // end, or use it alone.
  const std::string names[] = {
      std::string("\x01", 1), std::string("\0", 1), "a\x1f", "\t", "x\ry", "\x7f", "n\x01m", "\n"};
  for (const std::string& name : names) {
    const std::string path = "Software\\Velor\\" + name;
    EXPECT_EQ(win32::RegistryCreateKey(hkcu, path), RegistryStatus::InvalidArgument) << path;
    EXPECT_EQ(win32::RegistrySetDword(hkcu, path, "v", 1), RegistryStatus::InvalidArgument);
    // The bad name is now a middle level of the path, so checking the last level alone would not
    // be enough.
    EXPECT_EQ(win32::RegistrySetString(hkcu, path + "\\deeper", "v", "x"),
              RegistryStatus::InvalidArgument);
    EXPECT_FALSE(win32::RegistryKeyExists(hkcu, path));
    EXPECT_EQ(HiveText(hkcu), before) << "nothing written for a refused name";
  }
  // A further write loads and saves the hive again, so it would fail or lose "Kept" if one of the
  // refused names had reached the file.
  EXPECT_EQ(win32::RegistrySetDword(hkcu, "Software\\Velor", "Later", 8), RegistryStatus::Ok);
  EXPECT_EQ(Dword(hkcu, "Software\\Velor", "Kept"), 7u);
  EXPECT_EQ(Dword(hkcu, "Software\\Velor", "Later"), 8u);
}

TEST_F(RegistryTest, AHiveFileWithAControlCharacterInAKeyNameKeepsEveryOtherValue)
{
  const RegistryRoot hkcu = RegistryRoot::CurrentUser;
  const std::filesystem::path hive = win32::RegistryHivePath(hkcu);
  // The 32 bytes that once made the hive unreadable after the next write.
  velor::testing::WriteFileBytes(hive, std::string("REGEDIT4\n[HKEY_CURRENT_USER\\a\\\x01]", 32));
  win32::RegistryValue missing;
  // The line is left out as a whole: not even its valid parent "a" is created.
  EXPECT_EQ(win32::RegistryQueryValue(hkcu, "a", "v", missing), RegistryStatus::KeyNotFound);
  ASSERT_EQ(win32::RegistrySetDword(hkcu, "a", "v", 1), RegistryStatus::Ok);
  // The second write has to read back what the first one saved, which is the step that shows the
  // saved file is still readable.
  ASSERT_EQ(win32::RegistrySetDword(hkcu, "a", "w", 2), RegistryStatus::Ok);
  EXPECT_EQ(Dword(hkcu, "a", "v"), 1u);
  EXPECT_EQ(Dword(hkcu, "a", "w"), 2u);
  std::vector<std::string> keys;
  ASSERT_EQ(win32::RegistryEnumKeys(hkcu, "a", keys), RegistryStatus::Ok);
  EXPECT_EQ(keys, std::vector<std::string>{});

  // Valid keys before and after such a key, values under it, a child of it.
  velor::testing::WriteFileBytes(hive, "Windows Registry Editor Version 5.00\n"
                                       "[HKEY_CURRENT_USER\\Software\\Solvex]\n"
                                       "\"TwainBitsPerPixel\"=dword:00000010\n"
                                       "[HKEY_CURRENT_USER\\Software\\Solvex\\\x01]\n"
                                       "\"Hidden\"=dword:00000001\n"
                                       "\"TwainBitsPerPixel\"=dword:00000008\n"
                                       "[HKEY_CURRENT_USER\\Software\\Solvex\\\x01\\Child]\n"
                                       "\"Deeper\"=\"x\"\n"
                                       "[HKEY_CURRENT_USER\\Software\\Solvex\\Tab\there]\n"
                                       "[HKEY_CURRENT_USER\\Software\\Solvex\\PANO\\Filter]\n"
                                       "\"Contrast\"=dword:00000002\n"
                                       "\"Name\"=\"pano\"\n");
  // The values under a key left out go with it: none lands in the key read before it.
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex", "TwainBitsPerPixel"), 16u);
  // Both values stood under headers that were left out. "TwainBitsPerPixel" appears there too,
  // with 8, so the 16 read above also shows that it did not overwrite the valid one.
  for (const char* name : {"Hidden", "Deeper"})
    EXPECT_EQ(win32::RegistryQueryValue(hkcu, "Software\\Solvex", name, missing),
              RegistryStatus::ValueNotFound)
        << name;
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex\\PANO\\Filter", "Contrast"), 2u);
  EXPECT_EQ(Text(hkcu, "Software\\Solvex\\PANO\\Filter", "Name"), "pano");
  // The two writes, one to a key that was loaded and one to a new key, make the hive save itself
  // from what was kept in memory.
  ASSERT_EQ(win32::RegistrySetDword(hkcu, "Software\\Solvex\\PANO\\Filter", "Contrast", 3),
            RegistryStatus::Ok);
  ASSERT_EQ(win32::RegistrySetString(hkcu, "Software\\Solvex\\CEPH", "Name", "ceph"),
            RegistryStatus::Ok);
  // The save kept every value and left the unusable keys out.
  const std::string saved = HiveText(hkcu);
  // Searching the raw text shows that the unusable names are gone from the file itself and not
  // merely hidden by the reader.
  EXPECT_EQ(saved.find('\x01'), std::string::npos) << saved;
  EXPECT_EQ(saved.find('\t'), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Hidden"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Deeper"), std::string::npos) << saved;
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex", "TwainBitsPerPixel"), 16u);
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex\\PANO\\Filter", "Contrast"), 3u);
  EXPECT_EQ(Text(hkcu, "Software\\Solvex\\PANO\\Filter", "Name"), "pano");
  EXPECT_EQ(Text(hkcu, "Software\\Solvex\\CEPH", "Name"), "ceph");
  ASSERT_EQ(win32::RegistryEnumKeys(hkcu, "Software\\Solvex", keys), RegistryStatus::Ok);
  EXPECT_EQ(keys, (std::vector<std::string>{"CEPH", "PANO"}));
}

// Each key of a file line holds its whole path, so deep keys cost the square of their depth: a
// hive holds at most 256 KiB of key paths. A line past that is left out with its values and a
// trace; what came before and after it stays readable, and a save keeps it.
TEST_F(RegistryTest, KeyPathsPastWhatAHiveHoldsAreLeftOutWithATrace)
{
  const RegistryRoot hkcu = RegistryRoot::CurrentUser;
  std::vector<std::string> traced;
  // The handler holds a reference to the local vector, so the previous one must be put back before
  // this test ends. Only EXPECT checks stand in between, as a failing ASSERT would return early
  // and leave the handler in place.
  const win32::DebugOutputHandler previous =
      win32::SetDebugOutputHandler([&](const std::string& text) { traced.push_back(text); });
  // 512 levels of one letter: 262,144 bytes of paths, the whole bound by themselves.
  std::string deep = "d";
  // The path at level n has 2n - 1 characters: 1, 3, 5 and so on up to 1,023. Their sum over 512
  // levels is 512 * 512 = 262,144. The keys read before this line already take some room, so it no
  // longer fits.
  for (int i = 1; i < 512; ++i)
    deep += "\\d";
  velor::testing::WriteFileBytes(win32::RegistryHivePath(hkcu),
                                 "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Solvex]\n"
                                 "\"Kept\"=dword:00000001\n"
                                 "[HKEY_CURRENT_USER\\" +
                                     deep +
                                     "]\n\"Lost\"=dword:00000002\n"
                                     "[HKEY_CURRENT_USER\\Software\\Solvex\\After]\n"
                                     "\"Later\"=dword:00000003\n");
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex", "Kept"), 1u);
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex\\After", "Later"), 3u);
  // The line is refused as a whole. Its first levels would still have fitted, but they are not
  // created either.
  EXPECT_FALSE(win32::RegistryKeyExists(hkcu, "d"));
  win32::RegistryValue value;
  EXPECT_EQ(win32::RegistryQueryValue(hkcu, "Software\\Solvex", "Lost", value),
            RegistryStatus::ValueNotFound);
  win32::SetDebugOutputHandler(previous);
  // One trace after four lookups: the text is not reported again for each query.
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("line 4: key left out, key paths beyond the 256 KiB"), std::string::npos)
      << traced[0];

  // Through the calls too: refused, the file left as it was.
  ASSERT_EQ(win32::RegistrySetDword(hkcu, "Software\\Solvex", "Saved", 4), RegistryStatus::Ok);
  const std::string saved = HiveText(hkcu);
  EXPECT_EQ(saved.find("Lost"), std::string::npos);
  // The deep key alone would need hundreds of thousands of bytes of header lines, so a small file
  // shows that no part of it was saved.
  EXPECT_LT(saved.size(), 4096u);
  // With 512 levels the path is valid in itself, so the answer is HiveFull and not
  // InvalidArgument.
  EXPECT_EQ(win32::RegistrySetDword(hkcu, deep, "v", 1), RegistryStatus::HiveFull);
  EXPECT_EQ(win32::RegistryCreateKey(hkcu, deep), RegistryStatus::HiveFull);
  EXPECT_EQ(HiveText(hkcu), saved);
  // Room comes back as keys go.
  ASSERT_EQ(win32::RegistryDeleteKey(hkcu, "Software"), RegistryStatus::Ok);
  // In the emptied hive the same path fills the bound exactly and is accepted. The single byte for
  // "e" is then one too many.
  EXPECT_EQ(win32::RegistryCreateKey(hkcu, deep), RegistryStatus::Ok);
  EXPECT_EQ(win32::RegistryCreateKey(hkcu, "e"), RegistryStatus::HiveFull);
}

TEST_F(RegistryTest, AnotherProcessSeesEveryWrite)
{
  const RegistryRoot hkcu = RegistryRoot::CurrentUser;
  ASSERT_EQ(win32::RegistrySetDword(hkcu, "Software\\Solvex", "Contrast", 1), RegistryStatus::Ok);
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex", "Contrast"), 1u); // read and kept by this process

  // The child changes the value under another spelling, which must still reach the same key and
  // value in the file.
  EXPECT_EQ(InChild([] {
              return win32::RegistrySetDword(RegistryRoot::CurrentUser, "SOFTWARE\\SOLVEX",
                                             "contrast", 2) == RegistryStatus::Ok
                         ? 0
                         : 1;
            }),
            0);
  // This process has already read the hive once, so it must notice that the file changed and not
  // answer 1 from what it kept.
  EXPECT_EQ(Dword(hkcu, "Software\\Solvex", "Contrast"), 2u);

  // And the other way round: the child reads what this process wrote.
  ASSERT_EQ(win32::RegistrySetString(hkcu, "Software\\Solvex", "Port", "COM3"), RegistryStatus::Ok);
  EXPECT_EQ(InChild([this] {
              return Text(RegistryRoot::CurrentUser, "software\\solvex", "port") == "COM3" ? 0 : 1;
            }),
            0);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoUpdate)
{
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 15;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    // All children are started before the first is waited for, so their writes can overlap. Each
    // write reads, changes and saves the whole hive; without a lock around these steps, one writer
    // would save over the value another had just added.
    const pid_t pid = fork();
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kValuesEach; ++i) {
        // Built by appending: "w" + a temporary makes g++ 12 warn wrongly at -O2.
        std::string name = "w";
        name += std::to_string(writer);
        name += '_';
        name += std::to_string(i);
        if (win32::RegistrySetDword(RegistryRoot::LocalMachine, "Shared", name,
                                    static_cast<uint32_t>(writer * 100 + i)) != RegistryStatus::Ok)
          ++failures;
      }
      // Ends the child inside the loop, so it never goes on to fork writers of its own. The count
      // is at most 15 and fits in an exit code.
      _exit(failures);
    }
    children.push_back(pid);
  }
  // All writers must have ended before the hive is read, or the count below could come too early.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> names;
  ASSERT_EQ(win32::RegistryEnumValues(RegistryRoot::LocalMachine, "Shared", names),
            RegistryStatus::Ok);
  // Each writer uses names of its own, from w0_0 to w3_14, so 4 * 15 = 60 values must be there. A
  // lost update would show as a smaller number.
  EXPECT_EQ(names.size(), static_cast<size_t>(kWriters * kValuesEach));
  // Writer 3 stores 3 * 100 + 14 = 314 as its last value, so the numbers are checked as well as
  // the names.
  EXPECT_EQ(Dword(RegistryRoot::LocalMachine, "Shared", "w3_14"), 314u);
  // No temporary file is left beside the hive.
  for (const auto& entry : std::filesystem::directory_iterator(root_.Path() / "registry"))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(RegistryTest, UnwritableRegistryFolderFailsWithFileError)
{
  // A file where the registry folder should be.
  velor::testing::WriteFileBytes(root_.Path() / "registry", "in the way");
  EXPECT_EQ(win32::RegistrySetDword(RegistryRoot::CurrentUser, "K", "v", 1),
            RegistryStatus::FileError);
  EXPECT_FALSE(win32::RegistryLastError().empty());
  win32::RegistryValue value;
  // Reading must fail in the same way. Answering KeyNotFound would make an unusable folder look
  // like an empty registry.
  EXPECT_EQ(win32::RegistryQueryValue(RegistryRoot::CurrentUser, "K", "v", value),
            RegistryStatus::FileError);
}

} // namespace
