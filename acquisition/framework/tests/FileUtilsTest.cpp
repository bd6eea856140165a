/*
 * Tests the file helpers on real files below a temporary root: creating folders, deleting files,
 * walking a folder by pattern, queueing files by age and reading a module's version and date. A
 * walk matches entry names against a regular expression and passes each hit to a visitor along
 * with a filter, and it is the visitor that consults the filter. Failures are checked through the
 * return value, and for creating and deleting also through the captured trace.
 */
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "acquisition/framework/FileUtils.h"
#include "acquisition/framework/QueueFilesCallback.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

namespace velor::acquisition {
namespace {

namespace fs = std::filesystem;

class FileUtilsTest : public ::testing::Test
{
protected:
  // A file with a chosen modification time (seconds since the epoch).
  std::string FileAt(const std::string& name, time_t time)
  {
    const std::string path = root_.Write(name, "x");
    // Sets access and modification time alike. It has to follow the write, which would otherwise
    // stamp the file with the current time.
    struct utimbuf times
    {
      time, time
    };
    ::utime(path.c_str(), &times);
    return path;
  }

  velor::testing::TempSystemRoot root_;
  velor::testing::TraceCapture traces_;
};

TEST_F(FileUtilsTest, CreateDirectoryIsOwnerOnlyAndNeedsItsParent)
{
  const std::string folder = root_ / "Data";
  // The trailing backslash is dropped: the folder is found under the plain name.
  EXPECT_TRUE(FileUtils::CreateDirectory(folder + "\\"));
  ASSERT_TRUE(fs::is_directory(folder));
  struct stat status
  {
  };
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // An existing entry, even a file, counts as created.
  EXPECT_TRUE(FileUtils::CreateDirectory(folder));
  const std::string file = root_.Write("plain.txt", "x");
  EXPECT_TRUE(FileUtils::CreateDirectory(file));
  EXPECT_TRUE(fs::is_regular_file(file));

  traces_.Clear();
  // Only the last level is created, so a missing parent fails the call with error 3 and is not
  // made on the way. The trace shows the path without its trailing slash.
  EXPECT_FALSE(FileUtils::CreateDirectory(root_ / "missing/child/"));
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  const auto texts = traces_.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("/missing/child  failed with last error = 3"), std::string::npos)
      << texts.back();
}

TEST_F(FileUtilsTest, DeleteFileTracesItsOutcome)
{
  const std::string file = root_.Write("a.dat", "x");
  EXPECT_TRUE(FileUtils::DeleteFile(file));
  EXPECT_FALSE(FileUtils::DeleteFile(file));
  const auto texts = traces_.Texts();
  ASSERT_GE(texts.size(), 2u);
  // The last two traces belong to the second call: the attempt, then error 2 because the file is
  // already gone.
  EXPECT_EQ(texts[texts.size() - 2], "DeleteFile " + file);
  EXPECT_NE(texts.back().find("failed with last error = 2"), std::string::npos);
}

// Notes each name the filter accepts, and reports failure for "refuse.dat" after noting it, so a
// test can see both the failed walk and the visit.
class Collect : public FileUtils::Callback
{
public:
  bool OnFile(const std::string&, const std::string& name, FileUtils::FileFilter& filter) override
  {
    if (filter.Accept("", name)) {
      names.push_back(name);
    }
    return name != "refuse.dat";
  }
  std::vector<std::string> names;
};

TEST_F(FileUtilsTest, WalkMatchesAnywhereInTheNameWithoutRegardToCase)
{
  for (const char* name : {"a.dat", "B.DAT", "c.dat.old", "d.txt", "datafile"}) {
    root_.Write(std::string("scan/") + name, "x");
  }
  // Folders are matched like files, so this one counts among the hits.
  fs::create_directory(root_ / "scan/sub.dat");
  Collect visitor;
  EXPECT_TRUE(
      FileUtils::WalkDirectory(root_ / "scan", ".*\\.dat", visitor, nullptr, kWalkCaseInsensitive));
  // A directory walk has no fixed order. Sorting puts "B.DAT" first because capitals sort before
  // small letters.
  std::sort(visitor.names.begin(), visitor.names.end());
  EXPECT_EQ(visitor.names, (std::vector<std::string>{"B.DAT", "a.dat", "c.dat.old", "sub.dat"}));

  // An anchored pattern ties the match to the end; "." and ".." never reach the visitor.
  Collect anchored;
  EXPECT_TRUE(
      FileUtils::WalkDirectory(root_ / "scan", "\\.dat$", anchored, nullptr, kWalkCaseInsensitive));
  EXPECT_EQ(anchored.names.size(), 3u);
  Collect everything;
  // An empty pattern matches everything: the five files and the folder make six.
  EXPECT_TRUE(FileUtils::WalkDirectory(root_ / "scan", "", everything, nullptr, 0));
  EXPECT_EQ(everything.names.size(), 6u);
}

TEST_F(FileUtilsTest, WalkFailures)
{
  root_.Write("scan/refuse.dat", "x");
  root_.Write("scan/keep.dat", "x");
  Collect visitor;
  // One refusing visit fails the walk but every entry is still visited.
  EXPECT_FALSE(FileUtils::WalkDirectory(root_ / "scan", "dat", visitor, nullptr, 2));
  EXPECT_EQ(visitor.names.size(), 2u);

  Collect none;
  // An unfinished bracket is not a valid expression. It fails the walk before any visit, as does a
  // missing folder.
  EXPECT_FALSE(FileUtils::WalkDirectory(root_ / "scan", "a[", none, nullptr, 2));
  EXPECT_FALSE(FileUtils::WalkDirectory(root_ / "absent", "dat", none, nullptr, 2));
  EXPECT_TRUE(none.names.empty());
}

TEST_F(FileUtilsTest, QueueOrdersByModificationTimeWhenSorted)
{
  const std::string folder = root_.Path().string();
  FileAt("t10", 1000010);
  FileAt("t30", 1000030);
  FileAt("t20", 1000020);
  FileAt("e1", 1000050);
  FileAt("e2", 1000050);
  QueueFilesCallback sorted(true);
  FileUtils::DefaultFileFilter all;
  // "e1" and "e2" have the same time, and "e2" is queued first, so it must stay ahead of "e1":
  // equal times keep their order of arrival.
  for (const char* name : {"t10", "t30", "t20", "e2", "e1"}) {
    EXPECT_TRUE(sorted.OnFile(folder, name, all));
  }
  std::vector<std::string> order;
  for (const std::string& path : sorted.Files()) {
    order.push_back(fs::path(path).filename().string());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"t10", "t20", "t30", "e2", "e1"}));

  // Without the sort flag the newer "t30" stays in front, because it arrived first.
  QueueFilesCallback arrival;
  for (const char* name : {"t30", "t10"}) {
    arrival.OnFile(folder, name, all);
  }
  EXPECT_EQ(arrival.Files().front(), folder + "/t30");

  struct NoT : FileUtils::FileFilter
  {
    bool Accept(const std::string&, const std::string& name) override { return name[0] != 't'; }
  } filter;
  QueueFilesCallback filtered;
  // A filtered file is skipped, not failed: the call returns true and the queue stays empty.
  EXPECT_TRUE(filtered.OnFile(folder, "t10", filter));
  EXPECT_TRUE(filtered.Files().empty());
}

TEST_F(FileUtilsTest, FileVersionAndDate)
{
  std::string version = "none";
  std::string date = "none";
  const std::string module = FileAt("Plugin.so", 1236211200); // 5 March 2009, 00:00 UTC
  // The version is read from a text file beside the module, named after it with ".version" added.
  // Until that file exists the call fails and leaves the version as it was.
  EXPECT_FALSE(FileUtils::GetFileVersion(module, version, date));
  EXPECT_EQ(version, "none");
  root_.Write("Plugin.so.version", "FileVersion=1.1.0.20\n");
  EXPECT_TRUE(FileUtils::GetFileVersion(module, version, date));
  EXPECT_EQ(version, "1.1.0.20");
  // The date is the module's own modification time as day, month and two-digit year, not that of
  // the version file written just now.
  EXPECT_EQ(date, "05/03/09");
}

} // namespace
} // namespace velor::acquisition
