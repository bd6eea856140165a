// The command-line application against our manager and the sources: its exit codes and its
// messages when there is nothing to save or a TWAIN call fails.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/TwainHarness.h"

namespace {

std::vector<std::string> App(const std::filesystem::path& output,
                             const std::vector<std::string>& options = {})
{
  std::vector<std::string> argv = {VELOR_TWAIN_APP, "--output", output.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

TEST(TwainApplication, ReportsWhenTheSourceAcquiresNothing)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  const std::filesystem::path output = harness.Folder() / "out";
  std::filesystem::create_directories(output);
  std::string log;
  EXPECT_EQ(RunCommand(App(output), &log), 2) << log;
  EXPECT_NE(log.find("the source acquired no image and asks to be closed"), std::string::npos)
      << log;
  EXPECT_TRUE(std::filesystem::is_empty(output));
}

TEST(TwainApplication, ExplainsEachFailure)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  const std::filesystem::path output = harness.Folder() / "out";
  std::filesystem::create_directories(output);
  struct Case
  {
    std::vector<std::string> options;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"--source", "No Such Source"},
       1,
       "no TWAIN source named \"No Such Source\" in the manager's folder"},
      {{"--manager", "/nonexistent/libtwaindsm.so"}, 1, "cannot load the TWAIN manager"},
      {{"--transfer", "file"}, 1, "usage: twainapp"},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(RunCommand(App(output, c.options), &log), c.exitCode) << c.options.at(0) << "\n"
                                                                    << log;
    EXPECT_NE(log.find(c.message), std::string::npos) << c.options.at(0) << "\n" << log;
  }
  // A folder that cannot be made (a file stands where its parent should be): the image is
  // transferred, then the save fails.
  harness.StageImage(2, 1, 1, 255, {1, 2});
  std::ofstream(output / "file") << "not a folder";
  std::string log;
  EXPECT_EQ(RunCommand(App(output / "file" / "folder"), &log), 1) << log;
  EXPECT_NE(log.find("cannot save"), std::string::npos) << log;
}

TEST(TwainApplication, SourceFindsTheManagerUnderItsInstalledVersionedName)
{
  // Installed managers carry a versioned file name in a library folder of their own; the source
  // must reach the one the application loaded, not look for a file beside itself.
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  const std::filesystem::path library = harness.Folder() / "lib" / "libtwaindsm.so.2.4.0";
  std::filesystem::create_directories(library.parent_path());
  std::filesystem::copy_file(VELOR_TWAIN_DSM, library);
  harness.StageImage(2, 1, 1, 255, {1, 2});
  const std::filesystem::path output = harness.Folder() / "out";
  std::filesystem::create_directories(output);
  std::string log;
  EXPECT_EQ(RunCommand(App(output, {"--manager", library.string()}), &log), 0) << log;
  EXPECT_NE(log.find("1 image(s) saved"), std::string::npos) << log;
}

TEST(TwainApplication, StopsWhenTheSourcesPendingCountNeverFalls)
{
  // A broken source would otherwise have it write files until the disk is full.
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  harness.StageImage(2, 1, 1, 255, {1, 2});
  harness.StageImage(2, 1, 1, 255, {3, 4});
  const std::filesystem::path output = harness.Folder() / "out";
  std::filesystem::create_directories(output);
  setenv("VELOR_TEST_ENDLESS_SOURCE", "1", 1);
  std::string log;
  const int status = RunCommand(App(output), &log);
  unsetenv("VELOR_TEST_ENDLESS_SOURCE");
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find("stopped after 3 images: the source's pending count stays at 2"),
            std::string::npos)
      << log;
  // The first transfer's count is compared with the application's own guess, not the source's.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output),
                          std::filesystem::directory_iterator()),
            3);
}

} // namespace
