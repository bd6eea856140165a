// Generated UIDs against pydicom's UID rules and dciodvfy.
#include <gtest/gtest.h>

#include <unordered_set>

#include "foundations/datamodule/tests/oracle/OracleSupport.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
namespace {
using velor::datamodule::oracle::RunCommand;
using velor::datamodule::oracle::RunOracle;
using velor::datamodule::oracle::TemporaryFolder;

// 100,000 UIDs in all.
// The lines of dciodvfy's report about UI values of a file holding the UIDs.
std::string UIProblems(const TemporaryFolder& folder, const std::string& name,
                       const std::string& uids)
{
  const std::string file = (folder.Path() / (name + ".dcm")).string();
  int status = -1;
  RunOracle({"uidfile", folder.Write(name + ".txt", uids), file}, &status);
  EXPECT_EQ(status, 0);
  const std::string report = RunCommand({"dciodvfy", "-new", file}, &status, true);
  std::string problems;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line))
    if (line.find("[UI]") != std::string::npos ||
        (line.find("UID(") != std::string::npos && line.find("Missing") == std::string::npos))
      problems += line + "\n";
  return problems;
}

constexpr int kPerKind = 10000;

TEST(UIDOracle, GeneratedUIDsAreUniqueShortAndValid)
{
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  const int kinds[] = {UIDKind::Generic,         UIDKind::Instance,
                       UIDKind::Series,          UIDKind::Study,
                       UIDKind::ProgramUID,      UIDKind::Destination,
                       UIDKind::TransferRequest, UIDKind::ImplantManufacturer,
                       UIDKind::ImplantBrand,    UIDKind::ImplantModel};
  std::unordered_set<std::string> seen;
  std::string all;
  // dciodvfy takes about 0.4 ms per value: the file holds the first 1,000 of each kind.
  std::string sample;
  for (int kind : kinds)
    for (int i = 0; i < kPerKind; ++i) {
      const std::string uid = GenerateUID(kind, "");
      ASSERT_LE(uid.size(), 64u) << uid;
      ASSERT_TRUE(seen.insert(uid).second) << uid;
      all += uid + "\n";
      if (i < 1000)
        sample += uid + "\n";
    }
  const std::string implementation = GenerateUID(UIDKind::Implementation, "7.0.0.0");
  all += implementation + "\n";
  sample += implementation + "\n";

  TemporaryFolder folder;
  int status = -1;
  EXPECT_EQ(RunOracle({"uids", folder.Write("uids.txt", all)}, &status), "");
  EXPECT_EQ(status, 0);

  // A file holding the sample in one multi-valued UI element, and one with a faulty UID to show
  // that the check sees the element.
  EXPECT_EQ(UIProblems(folder, "uids", sample), "");
  EXPECT_NE(UIProblems(folder, "control", "1.02.3\n" + implementation + "\n"), "");
}
} // namespace
} // namespace VemraDental::DataModule
