/*
 * Checks the collection of data errors: how single errors turn into text, how a severity mask
 * selects them, when a log file is written or removed, and what is traced. Whether a log is
 * written depends on an environment variable, which is state of the whole process, so the file
 * tests use a fixture that clears it before and after each test and gives each test its own
 * directory. Trace output is caught by a subclass instead of being read from a stream.
 */
#include "foundations/datamodule/dataset/DataErrors.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace VemraDental::DataModule;

namespace {
class CapturingErrors : public DataErrors
{
public:
  // Mutable because TraceMessage is const and still has to record the text.
  mutable std::vector<std::string> messages;

protected:
  void TraceMessage(const std::string& text) const override { messages.push_back(text); }
};

std::string ReadFile(const std::filesystem::path& path)
{
  // Binary mode keeps line ends as they were written. A file that cannot be opened reads as an
  // empty string, so its absence has to be checked with exists.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next call looks at it.
  std::ofstream(path, std::ios::binary) << text;
}

class DataErrorsLogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Process id and test name together keep parallel runs and other tests out of this directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("dataerrors_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    log_ = dir_ / "image.dcm.log";
    // A variable inherited from the shell would switch logging on and break the checks that expect
    // no log.
    unsetenv(DataErrors::kLogVariable);
  }
  void TearDown() override
  {
    unsetenv(DataErrors::kLogVariable);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::filesystem::path log_;
};

TEST(DataErrorTest, Texts)
{
  struct Case
  {
    int32_t severity;
    int32_t kind;
    const char* text;
  };
  // Severities 1, 2 and 4 are single bits with a name; a mix such as 3, or another bit such as 8,
  // has none and gives "Unknown". Kinds outside 1 to 7 do the same.
  const Case cases[] = {
      {0, 0, "Unknown\tUnknown"},
      {1, 1, "Error\tAttributeMissing"},
      {2, 2, "Warning\tAttributeMissingEmptyUsed"},
      {4, 3, "Info\tAttributeMissingDefaultUsed"},
      {3, 4, "Unknown\tWrongValue"},
      {8, 5, "Unknown\tIncompatibleValue"},
      {1, 6, "Error\tNotImplementedYet"},
      {1, 7, "Error\tBadArgument"},
      {1, 8, "Error\tUnknown"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DataError(c.severity, c.kind).ToString("\t"), c.text);
}

TEST(DataErrorsTest, HasErrorsByMask)
{
  DataErrors none;
  EXPECT_FALSE(none.HasErrors(7));
  DataErrors only8;
  EXPECT_FALSE(only8.Add(nullptr));
  only8.Add(new DataError(8, 1));
  EXPECT_TRUE(only8.HasErrors(8));
  // 8 and 7 share no bit, yet the result is true: a mask of 7 asks for errors of whatever
  // severity. Other masks compare bits, so 1 and 2 do not match 8 or 16.
  EXPECT_TRUE(only8.HasErrors(7)) << "the usual bits count every error";
  DataErrors usual;
  usual.Add(new DataError(1, 1));
  usual.Add(new DataError(2, 1));
  EXPECT_FALSE(usual.HasErrors(8));
  EXPECT_FALSE(usual.HasErrors(16));
  // The first separator ends each error, the last one included, and the second stands between
  // severity and kind.
  EXPECT_EQ(usual.Format("|", ","), "Error,AttributeMissing|Warning,AttributeMissing|");
  EXPECT_EQ(none.Format("|", ","), "");
}

TEST_F(DataErrorsLogTest, LogWrittenOnlyWhenTheVariableIsDefined)
{
  DataErrors errors;
  errors.Add(new DataError(DataError::Error, DataError::WrongValue));
  errors.Add(new DataError(DataError::Warning, DataError::AttributeMissingDefaultUsed));

  WriteFile(log_, "old");
  EXPECT_FALSE(errors.SaveLog(log_.string(), "\n", "\t"));
  EXPECT_EQ(ReadFile(log_), "old") << "without the variable an old log stays";

  setenv(DataErrors::kLogVariable, "", 1); // empty counts as defined
  EXPECT_TRUE(errors.SaveLog(log_.string(), "\n", "\t"));
  // The new log replaces the old content instead of being appended to it.
  EXPECT_EQ(ReadFile(log_), "Error\tWrongValue\nWarning\tAttributeMissingDefaultUsed\n");

  unsetenv(DataErrors::kLogVariable); // read again on every call
  EXPECT_FALSE(errors.WriteLog(log_.string(), "\n", "\t"));

  setenv(DataErrors::kLogVariable, "1", 1);
  // The variable is set again, so the failure can only come from the path: the parent directory
  // does not exist and is not created.
  EXPECT_FALSE(errors.WriteLog((dir_ / "missing" / "x.log").string(), "\n", "\t"));
}

TEST_F(DataErrorsLogTest, CleanSaveRemovesAnOldLog)
{
  DataErrors clean;
  WriteFile(log_, "old");
  // Without errors the old log is removed although the variable is not set, so no outdated log
  // stays beside good data. The second call shows that having nothing to remove also counts as
  // success.
  EXPECT_TRUE(clean.SaveLog(log_.string(), "\n", "\t"));
  EXPECT_FALSE(std::filesystem::exists(log_));
  EXPECT_TRUE(clean.SaveLog(log_.string(), "\n", "\t"));
}

TEST(DataErrorsTest, TraceMessages)
{
  CapturingErrors empty;
  // Without errors nothing is sent, not even the frame lines.
  EXPECT_TRUE(empty.Trace("a.dcm", "\t"));
  EXPECT_TRUE(empty.messages.empty());

  CapturingErrors errors;
  errors.Add(new DataError(4, 6));
  errors.Add(new DataError(1, 7));
  EXPECT_TRUE(errors.Trace("/x/a.dcm", "\t"));
  const std::string rule = std::string(164, '-') + "\n";
  // Two errors make seven messages: blank line, rule, heading, one line per error in the order
  // added, rule, blank line. The separator also starts each error line, which indents it.
  EXPECT_EQ(errors.messages, (std::vector<std::string>{"\n", rule, "Data errors for '/x/a.dcm'\n",
                                                       "\tInfo\tNotImplementedYet\n",
                                                       "\tError\tBadArgument\n", rule, "\n"}));
}
} // namespace
