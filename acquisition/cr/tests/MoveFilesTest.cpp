/*
 * Checks on real files in a temporary root how moves treat names: MoveFilesCallback with a name
 * already taken at the target, and MoveFilesByPattern with names that do and do not match. Source
 * and target folders are both looked at, so a moved file must have left as well as arrived.
 */
#include "acquisition/cr/MoveFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "acquisition/cr/ExternalAcquisitionProcessInterface.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using velor::acquisition::FileUtils;
using velor::acquisition::MoveFilesCallback;

TEST(MoveFilesTest, ATakenNameGetsUnderscoresBeforeItsExtension)
{
  velor::testing::TempSystemRoot root;
  root.Write("in/a.dcm", "new");
  root.Write("out/a.dcm", "1");
  root.Write("out/a_.dcm", "2");
  FileUtils::DefaultFileFilter all;
  // true asks for renaming: a.dcm and a_.dcm are taken, so the file becomes a__.dcm. With false
  // below, a taken name fails the move.
  MoveFilesCallback renaming(root / "out", true);
  EXPECT_TRUE(renaming.OnFile(root / "in", "a.dcm", all));
  EXPECT_TRUE(fs::exists(root / "out/a__.dcm"));
  EXPECT_FALSE(fs::exists(root / "in/a.dcm"));

  root.Write("in/b.dcm", "b");
  root.Write("out/b.dcm", "old");
  MoveFilesCallback strict(root / "out", false);
  EXPECT_FALSE(strict.OnFile(root / "in", "b.dcm", all));
  EXPECT_TRUE(fs::exists(root / "in/b.dcm")); // stays where it was
}

TEST(MoveFilesTest, MoveByPatternTakesOnlyMatchingNamesInAnyCase)
{
  velor::testing::TempSystemRoot root;
  for (const char* name : {"Ready/x.dcm", "Ready/Y.DCM", "Ready/notes.txt", "Ready/cr.raw",
                           "Ready/cr2.RAW", "Ready/raw.cr"})
    root.Write(name, "x");
  // MoveFilesByPattern is reached through the interface class, so the steps are filled in only to
  // make an object of it.
  struct Interface : velor::acquisition::ExternalAcquisitionProcessInterface
  {
    bool GetApplicationPathName(std::string&) override { return false; }
    bool GetTempDir(std::string&) override { return false; }
    bool BuildCommandLine(std::string&, const VemraDental::DataModule::PatientDataRow*) override
    {
      return false;
    }
    bool CollectImages(const std::string&, uint32_t) override { return false; }
    bool PrepareImageFolder(const std::string&) override { return false; }
  } mover;
  EXPECT_TRUE(mover.MoveFilesByPattern(root / "Ready", root / "Ready/../ReadySav", ".*\\.dcm"));
  EXPECT_TRUE(mover.MoveFilesByPattern(root / "Ready", root / "RawSav", "cr.*\\.raw"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root / "Ready"))
    left.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting makes the comparison hold.
  std::sort(left.begin(), left.end());
  // raw.cr has the pattern's parts in the wrong order and stays.
  EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "raw.cr"}));
  EXPECT_TRUE(fs::exists(root / "ReadySav/Y.DCM"));
  EXPECT_TRUE(fs::exists(root / "RawSav/cr2.RAW"));
  // The target's parent must exist.
  EXPECT_FALSE(mover.MoveFilesByPattern(root / "Ready", root / "no/such/Sav", ".*"));
}

} // namespace
