/*
 * Exercises path parsing, access checks, deletion and the input stream on real files in a
 * temporary folder. TempSystemRoot supplies that folder and also makes it the system root, so a
 * drive path such as c:\data\x.bin is found under its c/data. The drive path test carries this
 * mapping through the stream, the zip package, the trace file and the database, and looks at the
 * results through std::filesystem. The stream tests share a fixture and work in the order open,
 * read or seek, close.
 */
#include "foundations/core/FileUtils.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundations/core/FileInputDataStream.h"
#include "foundations/core/OutputterFileText.h"
#include "foundations/core/SQLiteDatabase.h"
#include "foundations/core/ZipMap.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

using namespace velor::core;

namespace {
using VemraDental::DataModule::FileInputDataStream;
using VemraDental::DataModule::IDataStream;

TEST(FileUtilsTest, PathRootsAndParents)
{
  // The root length counts characters from the start of the path. A drive alone gives 2, a drive
  // with its separator 3. For \\server\share it is 8, two separators plus the six letters of the
  // server name, so the separator before the share is left out. A server name with nothing after
  // it gives npos.
  const struct
  {
    const char* path;
    size_t root;
  } roots[] = {
      {"", 0},
      {"a", 0},
      {"C:", 2},
      {"C:x", 2},
      {"C:\\x", 3},
      {"\\", 1},
      {"\\x", 1},
      {"\\\\", 2},
      {"\\\\server\\share", 8},
      {"/usr/lib", 1},
      {"//server/share", 8},
      {"\\\\server", std::string::npos},
  };
  for (const auto& c : roots)
    EXPECT_EQ(GetPathRootLength(c.path), c.root) << c.path;

  const struct
  {
    const char* path;
    const char* trimmed;
    const char* parent;
  } cases[] = {
      {"C:\\dir\\\\", "C:\\dir", "C:\\dir\\"},
      {"C:\\", "C:\\", ""},
      {"C:\\dir\\file.txt", "C:\\dir\\file.txt", "C:\\dir"},
      {"C:\\file.txt", "C:\\file.txt", "C:\\"},
      {"name", "name", ""},
      {"/", "/", ""},
      {"/tmp/x/", "/tmp/x", "/tmp/x"},
      {"/tmp/x", "/tmp/x", "/tmp"},
      {"\\\\server\\share\\f", "\\\\server\\share\\f", "\\\\server\\share"},
      {"\\\\server", "\\\\server", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveTrailingSeparators(c.path), c.trimmed) << c.path;
    EXPECT_EQ(GetParentPath(c.path), c.parent) << c.path;
  }
  EXPECT_TRUE(EndsWithPathSeparator("a/"));
  EXPECT_TRUE(EndsWithPathSeparator("a\\"));
  EXPECT_FALSE(EndsWithPathSeparator(""));
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_FALSE(IsPathSeparator(':'));
}

TEST(FileUtilsTest, ExistenceAccessAndRemoval)
{
  velor::testing::TempSystemRoot folder;
  const std::string file = folder.Write("data.bin", "1234");
  const std::string dir = folder.Path().string();

  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(FileExists(dir));
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_TRUE(DirectoryExists(dir + "/"));
  EXPECT_FALSE(FileExists(folder.File("missing")));
  EXPECT_FALSE(FileExists(""));
  // Not UTF-8: the path has no wide form, so every test says no.
  EXPECT_FALSE(FileExists(dir + "/\xff"));

  EXPECT_TRUE(IsFileWritable(file));
  EXPECT_TRUE(IsPathAccessible(file, FileAccessRead));
  EXPECT_TRUE(IsPathAccessible(dir, FileAccessRead | FileAccessWrite));
  EXPECT_FALSE(IsFileWritable(folder.File("missing")));
  // A pipe nobody writes to answers at once instead of waiting for a writer.
  const std::string fifo = folder.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(IsPathAccessible(fifo, FileAccessRead));

  const std::string unicode = folder.Write("r\xc3\xb6ntgen.dcm", "x");
  EXPECT_TRUE(FileExists(unicode));
  EXPECT_TRUE(RemoveFile(unicode));
  EXPECT_FALSE(FileExists(unicode));
  EXPECT_FALSE(RemoveFile(unicode));

  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(DeleteFile(file));

  int32_t major = 0, minor = 0;
  EXPECT_EQ(GetOsVersion(&major, &minor), 2);
  EXPECT_GE(major, 5);
  EXPECT_EQ(GetOsVersion(), 2);
}

TEST(FileUtilsTest, DeleteFileTracesTheWindowsErrorCode)
{
  velor::testing::TempSystemRoot folder;
  const std::string file = folder.Write("x.bin", "1");
  const std::string sub = folder.File("sub");
  std::filesystem::create_directory(sub);
  // The order of the cases matters: the first deletes the file, so the second meets a missing one
  // and reports Windows error 2. The blank after the code belongs to the expected text.
  const struct
  {
    std::string path;
    bool deleted;
    std::string text;
    int32_t level;
  } cases[] = {
      {file, true, "DeleteFile " + file, TraceLog::INFORMATION},
      {file, false, "DeleteFile " + file + " failed with last error = 2 ", TraceLog::ERROR},
      // A folder is no file: Windows refuses it with access denied.
      {sub, false, "DeleteFile " + sub + " failed with last error = 5 ", TraceLog::ERROR},
  };
  velor::testing::TraceCapture trace;
  for (const auto& c : cases) {
    trace.Clear();
    EXPECT_EQ(DeleteFile(c.path), c.deleted) << c.text;
    ASSERT_EQ(trace.Messages().size(), 1u) << c.text;
    EXPECT_EQ(trace.Messages()[0].text, c.text);
    EXPECT_EQ(trace.Messages()[0].level, c.level) << c.text;
  }
  // The C function remove would take an empty folder, so its survival is checked too.
  EXPECT_TRUE(std::filesystem::is_directory(sub));
}

// Paths kept in Windows form ("c:\dir\file") name files below the system root in every file
// function of the library, so settings written on Windows keep working.
TEST(FileUtilsTest, DrivePathsNameFilesBelowTheSystemRoot)
{
  velor::testing::TempSystemRoot folder;
  std::filesystem::create_directories(folder.Path() / "c" / "data");
  const std::filesystem::path data = folder.Path() / "c" / "data";
  // Either case of the drive letter and mixed separators must reach the same file. Each pass
  // removes it at the end, so it is written again for the next spelling.
  for (const char* path : {"c:\\data\\x.bin", "C:/data/x.bin", "C:\\data/x.bin"}) {
    folder.Write("c/data/x.bin", "DICM");
    EXPECT_TRUE(FileExists(path)) << path;
    EXPECT_TRUE(IsFileWritable(path)) << path;
    FileInputDataStream stream(path);
    ASSERT_TRUE(stream.Open()) << path;
    char magic[4];
    ASSERT_TRUE(stream.Read(magic, 4)) << path;
    EXPECT_EQ(std::string(magic, 4), "DICM");
    stream.Close();
    EXPECT_TRUE(RemoveFile(path)) << path;
    EXPECT_FALSE(std::filesystem::exists(data / "x.bin")) << path;
  }
  EXPECT_TRUE(DirectoryExists("c:\\data\\"));
  folder.Write("c/data/y.bin", "1");
  EXPECT_TRUE(DeleteFile("C:\\data\\y.bin"));
  EXPECT_FALSE(std::filesystem::exists(data / "y.bin"));

  ZipMap package;
  package.Add("a.txt", "A");
  ASSERT_TRUE(package.Save("c:\\data\\pkg.zip"));
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "pkg.zip"));
  ZipMap loaded;
  ASSERT_TRUE(loaded.Load("C:\\data\\pkg.zip"));
  EXPECT_TRUE(loaded.Contains("a.txt"));

  TraceLog::OutputterFileText trace("c:\\data\\trace.csv", 0, 0);
  ASSERT_TRUE(trace.Open());
  EXPECT_TRUE(trace.WriteLine("x\n"));
  trace.Close();
  EXPECT_EQ(velor::testing::ReadFileBytes((data / "trace.csv").string()), "x\r\n");

  SQLite::Database database;
  database.setFileName("c:\\data\\patients.db");
  ASSERT_TRUE(database.open());
  EXPECT_TRUE(database.close());
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "patients.db"));
}

TEST(FileUtilsTest, WidePaths)
{
  // The result is UTF-16: the bytes C3 B6 become one unit, while the four-byte character at the
  // end needs a surrogate pair.
  EXPECT_EQ(Utf8PathToWide("c:\\r\xc3\xb6ntgen\\\xf0\x9f\x98\x80"),
            u"c:\\r\u00f6ntgen\\\U0001F600");
  // A lead byte without its continuation makes the whole conversion come back empty, not
  // shortened.
  EXPECT_EQ(Utf8PathToWide("bad\xc3"), u"");
}

class FileInputDataStreamTest : public ::testing::Test
{
protected:
  velor::testing::TempSystemRoot folder_;
};

TEST_F(FileInputDataStreamTest, ReadsSeeksAndSkips)
{
  const std::string file = folder_.Write("stream.bin", std::string("0123456789", 10));
  FileInputDataStream stream(file);
  IDataStream& s = stream;
  char buffer[16] = {};
  EXPECT_FALSE(s.Read(buffer, 1)) << "closed until opened";
  ASSERT_TRUE(s.Open());
  // The position is 3 after this read, 5 after the skip and 4 after the step back, so the next two
  // bytes are 4 and 5.
  EXPECT_TRUE(s.Read(buffer, 3));
  EXPECT_EQ(std::string(buffer, 3), "012");
  EXPECT_EQ(s.Tell(), 3);
  EXPECT_TRUE(s.Skip(2));
  EXPECT_TRUE(s.SeekRelative(-1));
  EXPECT_EQ(s.Tell(), 4);
  EXPECT_TRUE(s.Read(buffer, 2));
  EXPECT_EQ(std::string(buffer, 2), "45");
  EXPECT_TRUE(s.Seek(8));
  EXPECT_FALSE(s.AtEnd());
  EXPECT_TRUE(s.Read(buffer, 2));
  EXPECT_FALSE(s.Write(buffer, 1));
  // The position is 10 here, so going back 100 would pass the start of the file and is refused.
  EXPECT_FALSE(s.Skip(-100));

  // Reopening starts over with a clean state.
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Tell(), 0);
  // A length of zero succeeds without moving data; a negative one is refused.
  EXPECT_TRUE(s.Read(buffer, 0));
  EXPECT_FALSE(s.Read(buffer, -1));
}

TEST_F(FileInputDataStreamTest, ShortReadFailsAndAtEndRewinds)
{
  const std::string file = folder_.Write("short.bin", "abcdefgh");
  FileInputDataStream stream(file);
  ASSERT_TRUE(stream.Open());
  ASSERT_TRUE(stream.Seek(4));
  char buffer[16];
  EXPECT_FALSE(stream.Read(buffer, 10)) << "10 bytes asked, 4 left";

  stream.Close();
  ASSERT_TRUE(stream.Open());
  // Seeking to the size itself, 8 in a file of 8 bytes, is allowed and puts the stream at its end.
  ASSERT_TRUE(stream.Seek(8));
  // AtEnd moves the stream when it answers true, so it is more than a query: the read below starts
  // again at byte 0.
  EXPECT_TRUE(stream.AtEnd());
  // At the end the stream went back to its first byte.
  EXPECT_EQ(stream.Tell(), 0);
  ASSERT_TRUE(stream.Read(buffer, 2));
  EXPECT_EQ(std::string(buffer, 2), "ab");
}

TEST_F(FileInputDataStreamTest, MissingAndEmptyFiles)
{
  FileInputDataStream missing(folder_.File("none.bin"));
  EXPECT_FALSE(missing.Open());
  char byte;
  EXPECT_FALSE(missing.Read(&byte, 1));

  FileInputDataStream onFolder(folder_.Path().string());
  EXPECT_FALSE(onFolder.Open()) << "a folder is no stream";

  FileInputDataStream empty(folder_.Write("empty.bin", ""));
  ASSERT_TRUE(empty.Open());
  // With no bytes in the file the end is reached straight after opening.
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_FALSE(empty.Read(&byte, 1));

  FileInputDataStream unicode(folder_.Write("\xe5\xb1\xb1\xe7\x94\xb0.dcm", "DICM"));
  ASSERT_TRUE(unicode.Open());
  char magic[4];
  ASSERT_TRUE(unicode.Read(magic, 4));
  EXPECT_EQ(std::string(magic, 4), "DICM");
}
} // namespace
