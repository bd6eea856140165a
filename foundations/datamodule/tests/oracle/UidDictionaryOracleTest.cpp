// The standard SOP class and transfer syntax UIDs of the vocabularies, checked against pydicom's
// UID dictionary.
#include "foundations/datamodule/vocabularies/SOPClass.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"
#include "testing/RunProgram.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace VemraDental::DataModule;

namespace {

// UID -> the kind pydicom records ("SOP Class", "Transfer Syntax", ...; empty when absent).
std::map<std::string, std::string> PydicomKinds(const std::vector<std::string>& uids)
{
  std::map<std::string, std::string> kinds;
  const velor::testing::ProgramResult run =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/uid_kinds.py", uids,
                                velor::testing::ProgramOptions().SeparateErrors());
  // The empty map returned after a failure makes the size assertion in each test stop it before
  // kinds.at() could throw.
  if (!run.Succeeded()) {
    ADD_FAILURE() << "uid_kinds.py failed: " << run.errors;
    return kinds;
  }
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    // The first tab parts the UID from its kind. A UID with nothing after the tab still gets an
    // entry, with an empty kind; a line without a tab is skipped.
    const size_t tab = line.find('\t');
    if (tab != std::string::npos)
      kinds[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return kinds;
}

TEST(UidDictionaryOracle, StandardSopClassesAreSopClasses)
{
  std::vector<std::string> uids;
  // The range is written as enum numbers, 162 in all, so a change to the numbering of SOPClass
  // must be followed here.
  for (int32_t n = 2; n <= 163; ++n)
    uids.push_back(SOPClassToUID(static_cast<SOPClass::Enum>(n), ""));
  const auto kinds = PydicomKinds(uids);
  // The map holds a UID once, so two enum values giving the same UID would make it smaller than
  // the list and fail here.
  ASSERT_EQ(kinds.size(), uids.size());
  const std::set<std::string> accepted = {"SOP Class", "Meta SOP Class"};
  for (const std::string& uid : uids)
    EXPECT_EQ(accepted.count(kinds.at(uid)), 1u) << uid << " is '" << kinds.at(uid) << "'";
}

TEST(UidDictionaryOracle, StandardTransferSyntaxesAreTransferSyntaxes)
{
  std::vector<std::string> uids;
  // Values 1 to 28 are checked; as above, the range follows the enum's numbering.
  for (int32_t n = 1; n <= 28; ++n)
    uids.push_back(TransferSyntaxToUID(static_cast<TransferSyntax::Enum>(n), ""));
  const auto kinds = PydicomKinds(uids);
  ASSERT_EQ(kinds.size(), uids.size());
  for (const std::string& uid : uids)
    EXPECT_EQ(kinds.at(uid), "Transfer Syntax") << uid;
}

// The private UIDs lie outside the standard's dictionary.
TEST(UidDictionaryOracle, PrivateUidsAreNotStandard)
{
  // These two must be unknown to pydicom, so the expected kind is empty.
  const std::string report = SOPClassToUID(SOPClass::SolvexReportSOPClass, "");
  const std::string tiff = TransferSyntaxToUID(TransferSyntax::Tiff, "");
  const auto kinds = PydicomKinds({report, tiff});
  // Shows that both were answered under different keys, so an empty kind below means absent from
  // the dictionary, not a lost line.
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds.at(report), "");
  EXPECT_EQ(kinds.at(tiff), "");
}

} // namespace
