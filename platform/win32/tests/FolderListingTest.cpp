#include "platform/win32/FolderListing.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/win32/FileOps.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

namespace {

using Names = std::vector<std::string>;

// The names as the Linux file system hands them out.
Names ReaddirOrder(const std::filesystem::path& folder)
{
  Names names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

TEST(FileNameOrderTest, ByNameIgnoringCaseAsWindowsDisksList)
{
  const struct
  {
    const char* first;
    const char* second;
  } cases[] = {
      {"A.dat", "b.dat"},
      {"a.dat", "B.dat"},
      {"b.dat", "B2.dat"},
      // Upper case is what counts: "_" comes after every letter, not between "Z" and "a".
      {"aB.dat", "a_1.dat"},
      {"Z", "_"},
      // By name, not by number.
      {"VSJob001_1.dat", "VSJob001_10.dat"},
      {"VSJob001_10.dat", "VSJob001_2.dat"},
      {"a", "a.dat"},
      {"", "a"},
      // Latin-1 letters fold too, and sort after the ASCII ones.
      {"Zebra", "\xc3\xa4ndern"},
      {"\303\251a", "\303\211b"}, // "éa" before "Éb"
      {"\303\240a", "\303\200b"}, // "àa" before "Àb": the first folded letter
      {"\303\276a", "\303\236b"}, // "þa" before "Þb": the last
      // "÷" and "×" are no letters: "×b" (U+00D7) before "÷a" (U+00F7), not beside it.
      {"\303\227b", "\303\267a"},
      {"\303\230", "\303\267"}, // "Ø" before "÷"
      // UTF-16 order: a character beyond the first 65536 comes before U+FFFD.
      {"\xf0\x9f\x98\x80", "\xef\xbf\xbd"},
      // Names equal but for case, which Linux can hold, keep an order of their own.
      {"A.DAT", "a.dat"},
      {"\xc3\x84", "\xc3\xa4"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(win32::FileNameLess(c.first, c.second)) << c.first << " < " << c.second;
    EXPECT_FALSE(win32::FileNameLess(c.second, c.first)) << c.second << " < " << c.first;
  }
  EXPECT_FALSE(win32::FileNameLess("same", "same"));
  // Bytes that are no UTF-8 still have a place, after every Latin-1 name and never beside the
  // letter their byte value would be in Latin-1 ("\xe0" is no "à").
  EXPECT_TRUE(win32::FileNameLess("a\xff", "a\xfe") != win32::FileNameLess("a\xfe", "a\xff"));
  const struct
  {
    const char* latin1;
    const char* invalid;
  } bytes[] = {
      {"\303\240z", "\340"},  // "àz" before the lone byte E0
      {"\303\200z", "\340a"}, // "Àz" too
      {"\303\251z", "\351a"}, // "éz" before E9 "a"
      {"\303\277", "\377"},   // "ÿ" before FF
      {"\303\227z", "\327a"}, // "×z" before D7 "a"
  };
  for (const auto& c : bytes) {
    EXPECT_TRUE(win32::FileNameLess(c.latin1, c.invalid)) << c.latin1;
    EXPECT_FALSE(win32::FileNameLess(c.invalid, c.latin1)) << c.latin1;
  }
}

TEST(FolderListingTest, ListsByNameWhateverTheFileSystemOrder)
{
  velor::testing::TempSystemRoot root;
  const std::filesystem::path folder = root.Path() / "scan";
  const Names expected = {"10.dat", "9.dat",  "A.dat", "aB.dat", "a_1.dat",
                          "b.dat",  "B2.dat", "c.DAT", "sub",    "Zeta"};
  // Made in a scrambled order, so that neither a file system that keeps the order of creation
  // nor one that reverses it lists them by name.
  for (const char* name :
       {"b.dat", "Zeta", "A.dat", "c.DAT", "10.dat", "a_1.dat", "9.dat", "B2.dat", "aB.dat"})
    velor::testing::WriteFileBytes(folder / name, name);
  std::filesystem::create_directory(folder / "sub");
  const Names raw = ReaddirOrder(folder);
  ASSERT_EQ(raw.size(), expected.size());
  if (raw == expected)
    GTEST_SKIP() << "this file system already lists by name";

  Names names = {"left over"};
  ASSERT_TRUE(win32::ListFolder(folder.string(), names));
  EXPECT_EQ(names, expected) << "readdir gave another order first";
  // The same through a Windows path below the system root.
  std::filesystem::create_directories(root.Path() / "c" / "Temp");
  std::filesystem::rename(folder, root.Path() / "c" / "Temp" / "scan");
  ASSERT_TRUE(win32::ListFolder("C:\\Temp\\scan\\", names));
  EXPECT_EQ(names, expected);

  EXPECT_FALSE(win32::ListFolder((root.Path() / "missing").string(), names));
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(names.empty());
}

} // namespace
