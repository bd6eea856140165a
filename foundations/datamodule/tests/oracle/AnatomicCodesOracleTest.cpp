// Every tooth and anatomic region row against pydicom's SRT -> SNOMED CT mapping: the code must
// be a known SRT code and the meaning one of the concept's names. The few rows pydicom names
// otherwise, or does not map, are listed with the reason and must stay exactly these.
#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/tests/oracle/OracleSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace VemraDental::DataModule {
namespace {

using velor::datamodule::oracle::Lines;
using velor::datamodule::oracle::RunCommand;
using velor::datamodule::oracle::TemporaryFolder;

struct Row
{
  std::string code;
  std::string meaning;
};

// Names of the DICOM region context group that SNOMED CT words differently, and the spelling the
// stored files carry.
const std::map<std::string, std::string> NamedOtherwise = {
    {"T-D8200", "Upper arm"},
    {"T-63000", "Gallbladder"},
    {"T-D9400", "Lower leg"},
    {"T-D0801", "Eye region"},
    {"R-FAB58", "Pelvis and lower extremities"},
};

// Codes pydicom's mapping does not hold (retired or extension codes).
const std::set<std::string> NotMapped = {
    "T-D8300", "T-12402", "T-9200B", "T-D0146", "T-70010", "T-73800", "T-11167",
    "T-41070", "T-45526", "T-A0193", "T-41040", "T-62002", "T-D1217",
};

std::vector<Row> AllRows()
{
  std::vector<Row> rows;
  for (uint32_t value = 1; value < ToothNumber::Count; ++value)
    rows.push_back({ToothNumber::GetEntry(value).codeValue, ToothNumber::GetCodeMeaning(value)});
  for (uint32_t value = 1; value < AnatomicRegion::Count; ++value)
    rows.push_back({AnatomicRegionCodeValue(value, ""), AnatomicRegionCodeMeaning(value)});
  return rows;
}

TEST(AnatomicCodesOracle, EveryToothAndRegionRowAgreesWithPydicom)
{
  const std::vector<Row> rows = AllRows();
  ASSERT_EQ(rows.size(), 52u + 121u);
  TemporaryFolder folder;
  std::string input;
  for (const Row& row : rows)
    input += row.code + "\t" + row.meaning + "\n";
  const std::string file = folder.Write("rows.txt", input);
  int status = 0;
  const std::string output = RunCommand(
      {VELOR_PYTHON, std::string(VELOR_TEST_DIR) + "/oracle/anatomic_codes.py", file}, &status);
  ASSERT_EQ(status, 0) << output;
  const auto lines = Lines(output);
  ASSERT_EQ(lines.size(), rows.size());

  std::set<std::string> unmapped;
  std::set<std::string> differing;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& fields = lines[i];
    ASSERT_GE(fields.size(), 3u) << rows[i].code;
    EXPECT_EQ(fields[0], rows[i].code);
    if (fields[1] == "-") {
      unmapped.insert(rows[i].code);
      continue;
    }
    if (fields[2] == "1")
      continue;
    differing.insert(rows[i].code);
    const auto expected = NamedOtherwise.find(rows[i].code);
    ASSERT_NE(expected, NamedOtherwise.end())
        << rows[i].code << " '" << rows[i].meaning << "' vs " << fields[3];
    EXPECT_NE(fields[3].find(expected->second), std::string::npos) << fields[3];
  }
  EXPECT_EQ(unmapped, NotMapped);
  std::set<std::string> namedOtherwise;
  for (const auto& entry : NamedOtherwise)
    namedOtherwise.insert(entry.first);
  EXPECT_EQ(differing, namedOtherwise);
}

} // namespace
} // namespace VemraDental::DataModule
