/*
 * Exercises the in-memory package map and its zip form on disk: map rules, saving, loading, and
 * behaviour under write faults and damaged input. Packages are saved into a temporary folder, then
 * read back by the same code or by a Python script that acts as an independent judge of the
 * format. Saving is expected to keep the former file as ".old" and to leave no ".new" behind. The
 * write limit used to provoke faults stays set until it is put back to -1, which the fixture also
 * does after each of its tests.
 */
#include "foundations/core/ZipMap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "foundations/core/StringUtils.h"
#include "foundations/core/ZipFile.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

using namespace velor::core;

namespace {
std::string Hex(const std::string& bytes)
{
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

// Runs the Python script and returns its output. A timeout is reported as status -1, so checking
// for status 0 covers both a failed and a hanging script.
std::string Oracle(const std::vector<std::string>& arguments, int* status = nullptr)
{
  const velor::testing::ProgramResult result =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/zip_oracle.py", arguments);
  if (status != nullptr)
    *status = result.timedOut ? -1 : result.exitCode;
  return result.output;
}

// A package with what matters: zero bytes, an empty entry, names out of order, a folder name
// and a name outside ASCII.
ZipMap SamplePackage()
{
  ZipMap package;
  package.Add("z-last.xml", "<data/>");
  package.Add("Images/001.raw", std::string("\0\1\2\0\0\xff", 6));
  package.Add("A-first.txt", "first");
  package.Add("empty", "");
  package.Add("r\xc3\xb6ntgen.txt", std::string(5000, 'x'));
  return package;
}

// The names are compared first, because Get also succeeds for a missing name and would hide the
// gap. A failed ASSERT here leaves only this helper; the calling test goes on.
void ExpectSamePackage(const PackageMap& actual, const PackageMap& expected)
{
  std::vector<std::string> names, expectedNames;
  actual.GetNames(names);
  expected.GetNames(expectedNames);
  ASSERT_EQ(names, expectedNames);
  for (const std::string& name : names) {
    std::string content, expectedContent;
    actual.Get(name, content);
    expected.Get(name, expectedContent);
    EXPECT_EQ(content, expectedContent) << name;
  }
}

class ZipMapTest : public ::testing::Test
{
protected:
  // A test that stops early at an ASSERT would otherwise leave its write limit in force for the
  // next one.
  void TearDown() override { ZipSetWriteLimitForTesting(-1); }

  velor::testing::TempSystemRoot folder_;
};

TEST(PackageMapTest, MapOperations)
{
  ZipMap package;
  EXPECT_TRUE(package.Add("b", "1"));
  EXPECT_TRUE(package.Add("a", "2"));
  // Adding a name that is already there reports success but keeps the first content, as the Get of
  // "b" below shows.
  EXPECT_TRUE(package.Add("b", "changed"));
  EXPECT_TRUE(package.Add("B", "3"));
  std::string content = "untouched";
  // Get returns true for an unknown name and leaves the output as it was, so only Contains tells
  // whether an entry exists.
  EXPECT_TRUE(package.Get("missing", content));
  EXPECT_EQ(content, "untouched");
  EXPECT_TRUE(package.Get("b", content));
  EXPECT_EQ(content, "1");
  EXPECT_TRUE(package.Contains("B"));
  EXPECT_FALSE(package.Contains("c"));
  std::vector<std::string> names = {"stale"};
  EXPECT_TRUE(package.GetNames(names));
  // The old list is replaced, not extended. Order is by byte value, so "B" (0x42) comes before "a"
  // (0x61).
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));

  // Logs the walk as a string: "<" for Begin, the entry names, ">" for End. The comma in Begin and
  // End appends to the log first and then returns the preset result.
  struct Recorder : PackageMap::CallbackHandler
  {
    bool Begin() override { return calls += "<", beginResult; }
    bool Entry(const std::string& name, const std::string&) override
    {
      calls += name;
      return name != stopAt;
    }
    bool End() override { return calls += ">", endResult; }
    std::string calls, stopAt;
    bool beginResult = true, endResult = true;
  };
  Recorder all;
  EXPECT_TRUE(package.ForEach(all));
  EXPECT_EQ(all.calls, "<Bab>");
  Recorder stopped;
  stopped.stopAt = "a";
  EXPECT_FALSE(package.ForEach(stopped));
  // An entry that returns false ends the walk at once: "b" is not visited and End is not called.
  EXPECT_EQ(stopped.calls, "<Ba>");
  Recorder refused;
  refused.beginResult = false;
  EXPECT_FALSE(package.ForEach(refused));
  // When Begin refuses, neither the entries nor End are reached.
  EXPECT_EQ(refused.calls, "<");
  Recorder failedEnd;
  // All entries are visited here, so the failure can come from End alone.
  failedEnd.endResult = false;
  EXPECT_FALSE(package.ForEach(failedEnd));
}

TEST_F(ZipMapTest, SavedPackageReadsBackInPythonZipfile)
{
  ZipMap package = SamplePackage();
  const std::string path = folder_.File("package.zip");
  ASSERT_TRUE(package.Save(path));

  int status = -1;
  const std::string listing = Oracle({"list", path}, &status);
  ASSERT_EQ(status, 0) << listing;
  std::vector<std::string> lines;
  StringSplit(StringTrimRight(listing, "\n"), "\n", lines);
  std::vector<std::string> names;
  package.GetNames(names);
  // The script prints one line per entry and then a line with the result of testzip, hence the one
  // extra.
  ASSERT_EQ(lines.size(), names.size() + 1) << listing;
  for (size_t i = 0; i < names.size(); ++i) {
    std::vector<std::string> fields;
    StringSplit(lines[i], "\t", fields);
    ASSERT_EQ(fields.size(), 8u) << lines[i];
    // Names arrive as hex digits, so bytes outside ASCII cannot upset the line and tab splitting.
    EXPECT_EQ(fields[0], Hex(names[i])) << "entries in byte order of their names";
    EXPECT_EQ(fields[1], "0") << "stored";
    // DOS date 0x0020 is day 0 of January 1980; time 0 is midnight.
    EXPECT_EQ(fields[2], "1980-01-00 00:00:00");
    std::string content;
    package.Get(names[i], content);
    EXPECT_EQ(fields[4], std::to_string(content.size()));
    EXPECT_EQ(fields[5], "") << "no extra fields, so no zip64 ones";
    EXPECT_EQ(fields[6], "0") << "no attributes";
    EXPECT_EQ(fields[7], "True") << "CRC matches the data";
  }
  // Python's testzip returns None when it finds no entry with a bad CRC or header.
  EXPECT_EQ(lines.back(), "testzip None");

  ZipMap loaded;
  ASSERT_TRUE(loaded.Load(path));
  ExpectSamePackage(loaded, package);
  std::vector<std::string> listed;
  ASSERT_TRUE(ZipListEntries(path, listed));
  EXPECT_EQ(listed, names);
  uint64_t size = 0;
  ASSERT_TRUE(ZipEntrySize(path, "a-FIRST.TXT", size)) << "case-insensitive by default";
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(ZipEntrySize(path, "a-FIRST.TXT", size, true));
}

TEST_F(ZipMapTest, ReadsPackagesOfOtherWriters)
{
  const std::string path = folder_.File("python.zip");
  int status = -1;
  Oracle({"make", path}, &status);
  ASSERT_EQ(status, 0);
  ZipMap package;
  ASSERT_TRUE(package.Load(path));
  EXPECT_EQ(package.Size(), 3u);
  std::string content;
  package.Get("deflated.txt", content);
  EXPECT_EQ(content.size(), 3000u);
  EXPECT_EQ(content.substr(0, 6), "abcabc");
  package.Get("twice", content);
  EXPECT_EQ(content, "first") << "the directory's first entry of a name wins";

  // The longest name the reader takes, and one byte more, which is refused at saving.
  ZipMap longNames;
  longNames.Add(std::string(255, 'n'), "fits");
  const std::string longPath = folder_.File("long.zip");
  ASSERT_TRUE(longNames.Save(longPath));
  ZipMap reread;
  ASSERT_TRUE(reread.Load(longPath));
  ExpectSamePackage(reread, longNames);
  ZipMap tooLong = longNames;
  tooLong.Add(std::string(256, 'n'), "too long");
  EXPECT_FALSE(tooLong.Save(longPath));
  // The refused save aimed at this same path, so reading it again shows that the earlier archive
  // was not replaced.
  ASSERT_TRUE(reread.Load(longPath));
  ExpectSamePackage(reread, longNames);

  // Names differing only in case keep their own contents.
  ZipMap cased;
  // The size lookup ignores case by default, but loading must not: otherwise both names could end
  // up with the same content.
  cased.Add("Name", "upper");
  cased.Add("name", "lower");
  const std::string casedPath = folder_.File("cased.zip");
  ASSERT_TRUE(cased.Save(casedPath));
  ZipMap reloaded;
  ASSERT_TRUE(reloaded.Load(casedPath));
  ExpectSamePackage(reloaded, cased);
}

TEST_F(ZipMapTest, SavingKeepsThePreviousPackage)
{
  const std::string path = folder_.File("package.zip");
  ZipMap first;
  first.Add("version", "1");
  ASSERT_TRUE(first.Save(path));
  // There was no earlier file to move aside, so the first save makes no ".old" copy.
  EXPECT_FALSE(PathExists(path + ".old"));
  ZipMap second;
  second.Add("version", "2");
  ASSERT_TRUE(second.Save(path));

  ZipMap loaded;
  ASSERT_TRUE(loaded.Load(path));
  ExpectSamePackage(loaded, second);
  ASSERT_TRUE(loaded.Load(path + ".old"));
  ExpectSamePackage(loaded, first);
  EXPECT_FALSE(PathExists(path + ".new"));

  // An empty package writes no file; the previous one is then the ".old" copy.
  ZipMap empty;
  EXPECT_TRUE(empty.Save(path));
  EXPECT_FALSE(PathExists(path));
  ASSERT_TRUE(loaded.Load(path + ".old"));
  ExpectSamePackage(loaded, second);
  EXPECT_FALSE(loaded.Load(path));
  // The map still held an entry from the load before, so this shows that a failed Load empties it.
  EXPECT_EQ(loaded.Size(), 0u);
}

TEST_F(ZipMapTest, FailedSaveLeavesThePreviousPackageIntact)
{
  const std::string path = folder_.File("package.zip");
  ZipMap previous = SamplePackage();
  ASSERT_TRUE(previous.Save(path));
  ZipMap older;
  // The ".old" file gets content of its own, so a failed save that had already moved the package
  // aside would show up as a changed copy.
  older.Add("older", "o");
  ASSERT_TRUE(older.Save(path + ".old"));
  const std::string previousBytes = velor::testing::ReadFileBytes(path);
  const std::string olderBytes = velor::testing::ReadFileBytes(path + ".old");

  ZipMap next;
  next.Add("big", std::string(100000, 'b'));
  next.Add("small", "s");
  // A write error at several depths: inside the first entry's data, in its directory record,
  // in the second entry. (minizip leaks a record when an entry's very first header cannot be
  // written, so the faults start after it.)
  for (int64_t limit : {5000, 100040, 100100, 100200, 100250}) {
    ZipSetWriteLimitForTesting(limit);
    EXPECT_FALSE(next.Save(path)) << limit;
    ZipSetWriteLimitForTesting(-1);
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole archives.
    EXPECT_TRUE(velor::testing::ReadFileBytes(path) == previousBytes) << limit;
    EXPECT_TRUE(velor::testing::ReadFileBytes(path + ".old") == olderBytes) << limit;
    EXPECT_FALSE(PathExists(path + ".new")) << limit;
    ZipMap loaded;
    ASSERT_TRUE(loaded.Load(path)) << limit;
    ExpectSamePackage(loaded, previous);
  }

  // The previous package cannot be moved aside: a folder holds the ".old" name.
  std::filesystem::remove(path + ".old");
  // The inner folder keeps ".old" from being empty, so a plain remove cannot clear it out of the
  // way.
  std::filesystem::create_directories(path + ".old/inside");
  EXPECT_FALSE(next.Save(path));
  EXPECT_TRUE(velor::testing::ReadFileBytes(path) == previousBytes);
  EXPECT_FALSE(PathExists(path + ".new"));
  // Without this the final save would be blocked in the same way.
  std::filesystem::remove_all(path + ".old");

  // A folder that cannot be written to (root may write anyway, so only where it matters).
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(folder_.Path().c_str(), 0555), 0);
    EXPECT_FALSE(next.Save(path));
    chmod(folder_.Path().c_str(), 0755);
    EXPECT_TRUE(velor::testing::ReadFileBytes(path) == previousBytes);
  }
  // The same package saves once the obstacles are gone, so the failures above came from the faults
  // and not from its content.
  ASSERT_TRUE(next.Save(path));
  ZipMap loaded;
  ASSERT_TRUE(loaded.Load(path));
  ExpectSamePackage(loaded, next);
}

// Little-endian field writes into a saved archive.
void Put32(std::string& bytes, size_t offset, uint32_t value)
{
  // The lowest byte goes first: 0xFFFFFFF0 is stored as F0 FF FF FF.
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void Put16(std::string& bytes, size_t offset, uint16_t value)
{
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}
uint32_t Get32(const std::string& bytes, size_t offset)
{
  uint32_t value = 0;
  // Starts at the highest byte, so the byte at offset ends up lowest, which undoes Put32. The cast
  // to uint8_t stops a negative char from setting the upper bits.
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

TEST_F(ZipMapTest, TruncatedAndLyingArchivesFailCleanly)
{
  ZipMap package;
  package.Add("a.txt", std::string(300, 'a'));
  package.Add("b.txt", "bbbb");
  const std::string good = folder_.File("good.zip");
  ASSERT_TRUE(package.Save(good));
  const std::string bytes = velor::testing::ReadFileBytes(good);
  const size_t local = bytes.find("PK\3\4");
  // Entries are written in name order, so the first directory record found is that of "a.txt", the
  // same entry whose local header starts at 0. The damage below relies on these three positions.
  const size_t central = bytes.find("PK\1\2");
  const size_t end = bytes.find("PK\5\6");
  ASSERT_EQ(local, 0u);
  ASSERT_NE(central, std::string::npos);
  ASSERT_NE(end, std::string::npos);

  // Each case spoils a valid archive in one respect. Sizes, CRC and method are stored both in the
  // local header and in the directory record, so several cases change both places alike; comparing
  // the two would then not reveal the damage.
  const struct
  {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }},
      {"cut in the first header", [](std::string& b) { b.resize(20); }},
      {"cut in the data", [](std::string& b) { b.resize(200); }},
      {"cut before the end record", [&](std::string& b) { b.resize(end); }},
      {"cut in the end record", [](std::string& b) { b.resize(b.size() - 5); }},
      {"huge size", [&](std::string& b) { Put32(b, central + 24, 0xFFFFFFF0u); }},
      {"huge sizes everywhere",
       [&](std::string& b) {
         Put32(b, central + 20, 0x7FFFFFF0u);
         Put32(b, central + 24, 0x7FFFFFF0u);
         Put32(b, local + 18, 0x7FFFFFF0u);
         Put32(b, local + 22, 0x7FFFFFF0u);
       }},
      {"size one short",
       [&](std::string& b) {
         // The entry is stored uncompressed, so a size of 299 contradicts the 300 bytes that the
         // compressed size still gives.
         Put32(b, central + 24, 299);
         Put32(b, local + 22, 299);
       }},
      {"size above the data",
       [&](std::string& b) {
         // The 100 bytes beyond the data of "a.txt" still lie within the file, in the records that
         // follow, so a mere end-of-file check would not notice.
         Put32(b, central + 20, 400);
         Put32(b, central + 24, 400);
         Put32(b, local + 18, 400);
         Put32(b, local + 22, 400);
       }},
      {"wrong CRC",
       [&](std::string& b) {
         // Flipping one bit gives a wrong value whatever the right one was.
         Put32(b, central + 16, Get32(b, central + 16) ^ 1);
         Put32(b, local + 14, Get32(b, local + 14) ^ 1);
       }},
      {"long name", [&](std::string& b) { Put16(b, central + 28, 0xFFFF); }},
      {"directory elsewhere", [&](std::string& b) { Put32(b, end + 16, 0xFFFFFF00u); }},
      {"more entries than there are",
       [&](std::string& b) {
         // The archive has two entries. Both counts in the end record are raised to 9, so they
         // still agree with each other.
         Put16(b, end + 8, 9);
         Put16(b, end + 10, 9);
       }},
      {"unknown method",
       [&](std::string& b) {
         Put16(b, central + 10, 99);
         Put16(b, local + 8, 99);
       }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps the damage from adding up.
    std::string damaged = bytes;
    c.damage(damaged);
    const std::string path = folder_.Write("damaged.zip", damaged);
    ZipMap loaded;
    EXPECT_FALSE(loaded.Load(path)) << c.what;
    std::string content;
    // The entry may or may not be in the map after a failed load, but if it is, its content must
    // be whole.
    if (loaded.Contains("a.txt")) {
      loaded.Get("a.txt", content);
      EXPECT_EQ(content, std::string(300, 'a')) << c.what;
    }
  }
  ZipMap missing;
  EXPECT_FALSE(missing.Load(folder_.File("missing.zip")));
  // A folder in place of a file must fail like a missing file.
  EXPECT_FALSE(missing.Load(folder_.Path().string()));
}

TEST(ZipFileTest, PathHelpers)
{
  // All trailing backslashes go, even if nothing is left, while a forward slash stays.
  EXPECT_EQ(StripTrailingBackslashes("c:\\dir\\\\"), "c:\\dir");
  EXPECT_EQ(StripTrailingBackslashes("\\\\"), "");
  EXPECT_EQ(StripTrailingBackslashes("dir/"), "dir/");
  velor::testing::TempSystemRoot folder;
  const std::string file = folder.Write("f.txt", "x");
  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(folder.Path().string()));
  EXPECT_FALSE(PathExists(folder.File("none")));
  EXPECT_FALSE(PathExists(""));
  EXPECT_TRUE(RenameFileUtf8(file, folder.File("g.txt")));
  EXPECT_TRUE(PathExists(folder.File("g.txt")));
  EXPECT_TRUE(RemoveFileUtf8(folder.File("g.txt")));
  EXPECT_FALSE(PathExists(folder.File("g.txt")));
  EXPECT_TRUE(RemoveFileUtf8(folder.File("g.txt"))) << "always true";
}
} // namespace
