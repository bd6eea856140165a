// The patient table's commands, one scenario on one table: every step is a command with its
// parameters and conditions, the error it must leave (1 for none) and what it must give.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundations/dataadapters/xbase/DataCommandCallbackHandler.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataCommand.h"
#include "foundations/dataadapters/xbase/tests/XbaseTestSupport.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Must differ from the DataCommandKind values the steps use, since the loop tells the two apart by
// this number alone.
constexpr int32_t kCreate = -2; // not a command: the step creates the table
constexpr int32_t kOk = 1;

// One row of the scenario. For a select the result is compared even when an error is expected, so
// an empty one then means that no record may be handed over; for an insert it counts only on
// success.
struct Step
{
  const char* what;
  int32_t kind;
  // May be empty: an insert then has no parameter group at all and must leave error 41.
  Values parameters;
  // An update or delete names its patient here by NUMERO, and without any condition must fail with
  // 67 or 49. A select takes name prefixes instead, or nothing to read everyone.
  Values conditions;
  int32_t error;
  // Insert: the new NUMERO. Select: the NUMERO values read, in name order, joined by blanks.
  std::string result;
};

// Collects the NUMERO of every record the select hands over.
class NumeroCollector : public DataCommandCallbackHandler
{
public:
  // Appends to one string, with a blank before every number but the first: D0000002 followed by
  // D0000001 gives "D0000002 D0000001". A group without NUMERO adds "?", which shows up as a
  // mismatch and avoids dereferencing end().
  bool OnRecord(DataCommand::ParameterMap& group) override
  {
    const auto found = group.find("NUMERO");
    numeros_ +=
        (numeros_.empty() ? "" : " ") + (found == group.end() ? "?" : found->second->GetValue());
    // The scenario expects selects to go on to further records after this answer.
    return true;
  }
  const std::string& Numeros() const { return numeros_; }

private:
  std::string numeros_;
};

// One character more than the 40 of the family name.
const std::string k41 = std::string(41, 'x');

// The order matters, as each step works on what the earlier ones left. Numbers count per first
// letter of the family name, and a refused insert uses none up: Dupont gets D0000001, DURAND
// D0000002, the repeated Dupont fails with 42, and the next Dupont still gets D0000003. Deleting
// M0000001 frees both its number and EXT-7, so Eve Martin takes M0000001 and Anne Moreau, refused
// earlier with 43, can then be stored as M0000002 with EXT-7.
const std::vector<Step> kScenario = {
    {"select from a missing table", DataCommandKind::Select, {}, {}, 13, ""},
    {"insert into a missing table",
     DataCommandKind::Insert,
     {{"NOM", "Dupont"}, {"PRENOM", "Jean"}, {"DATE", "19700215"}},
     {},
     13,
     ""},
    {"update in a missing table",
     DataCommandKind::Update,
     {{"VILLE", "Lyon"}},
     {{"NUMERO", "D0000001"}},
     13,
     ""},
    {"delete from a missing table", DataCommandKind::Delete, {}, {{"NUMERO", "D0000001"}}, 13, ""},
    {"create the table", kCreate, {}, {}, kOk, ""},
    {"select from the empty table", DataCommandKind::Select, {}, {}, kOk, ""},
    {"first Dupont",
     DataCommandKind::Insert,
     {{"NOM", "Dupont"}, {"PRENOM", "Jean"}, {"DATE", "19700215"}},
     {},
     kOk,
     "D0000001"},
    {"then DURAND",
     DataCommandKind::Insert,
     {{"NOM", "DURAND"}, {"PRENOM", "Paul"}, {"DATE", "19811130"}},
     {},
     kOk,
     "D0000002"},
    {"same name and birth date",
     DataCommandKind::Insert,
     {{"NOM", "Dupont"}, {"PRENOM", "Jean"}, {"DATE", "19700215"}},
     {},
     42,
     ""},
    {"same name, another birth date",
     DataCommandKind::Insert,
     {{"NOM", "Dupont"}, {"PRENOM", "Jean"}, {"DATE", "19800101"}},
     {},
     kOk,
     "D0000003"},
    {"lower-case name, its letter upper-cased",
     DataCommandKind::Insert,
     {{"NOM", "martin"}, {"PRENOM", "Luc"}, {"DATE", "19900101"}, {"EXTNUM", "EXT-7"}},
     {},
     kOk,
     "M0000001"},
    {"external number taken",
     DataCommandKind::Insert,
     {{"NOM", "Moreau"}, {"PRENOM", "Anne"}, {"DATE", "19900101"}, {"EXTNUM", "EXT-7"}},
     {},
     43,
     ""},
    {"family name of 41 characters",
     DataCommandKind::Insert,
     {{"NOM", k41}, {"PRENOM", "Anne"}, {"DATE", "19900101"}},
     {},
     27,
     ""},
    {"no given name",
     DataCommandKind::Insert,
     {{"NOM", "Moreau"}, {"DATE", "19900101"}},
     {},
     28,
     ""},
    {"birth date of 7 characters",
     DataCommandKind::Insert,
     {{"NOM", "Moreau"}, {"PRENOM", "Anne"}, {"DATE", "1990010"}},
     {},
     29,
     ""},
    {"phone of 21 characters",
     DataCommandKind::Insert,
     {{"NOM", "Moreau"}, {"PRENOM", "Anne"}, {"DATE", "19900101"}, {"TEL1", std::string(21, '1')}},
     {},
     36,
     ""},
    {"insert without a parameter group", DataCommandKind::Insert, {}, {}, 41, ""},
    {"update of the numbers only",
     DataCommandKind::Update,
     {{"NUMERO", "X0000001"}, {"EXTNUM", "EXT-9"}},
     {{"NUMERO", "D0000002"}},
     66,
     ""},
    {"update onto another patient",
     DataCommandKind::Update,
     {{"NOM", "Dupont"}, {"PRENOM", "Jean"}, {"DATE", "19700215"}},
     {{"NUMERO", "D0000002"}},
     69,
     ""},
    {"update to an empty family name",
     DataCommandKind::Update,
     {{"NOM", " "}},
     {{"NUMERO", "D0000002"}},
     53,
     ""},
    {"update keeping the own name and date",
     DataCommandKind::Update,
     {{"NOM", "DURAND"}, {"VILLE", "Lyon"}},
     {{"NUMERO", "D0000002"}},
     kOk,
     ""},
    {"update of an unknown number",
     DataCommandKind::Update,
     {{"VILLE", "Lyon"}},
     {{"NUMERO", "Z0000009"}},
     68,
     ""},
    {"update with an empty number",
     DataCommandKind::Update,
     {{"VILLE", "Lyon"}},
     {{"NUMERO", ""}},
     52,
     ""},
    {"update without conditions", DataCommandKind::Update, {{"VILLE", "Lyon"}}, {}, 67, ""},
    {"delete with a number of 9 characters",
     DataCommandKind::Delete,
     {},
     {{"NUMERO", "D00000010"}},
     50,
     ""},
    {"delete of an unknown number", DataCommandKind::Delete, {}, {{"NUMERO", "D0000099"}}, 51, ""},
    {"delete without conditions", DataCommandKind::Delete, {}, {}, 49, ""},
    {"delete Martin", DataCommandKind::Delete, {}, {{"NUMERO", "M0000001"}}, kOk, ""},
    {"deleted numbers are free again",
     DataCommandKind::Insert,
     {{"NOM", "Martin"}, {"PRENOM", "Eve"}, {"DATE", "19950505"}},
     {},
     kOk,
     "M0000001"},
    {"his external number too",
     DataCommandKind::Insert,
     {{"NOM", "Moreau"}, {"PRENOM", "Anne"}, {"DATE", "19900101"}, {"EXTNUM", "EXT-7"}},
     {},
     kOk,
     "M0000002"},
    {"select by the name prefix du, any case",
     DataCommandKind::Select,
     {},
     {{"NOM", "du"}},
     kOk,
     "D0000002 D0000001 D0000003"},
    {"select by family and given name",
     DataCommandKind::Select,
     {},
     {{"NOM", "DUP"}, {"PRENOM", "je"}},
     kOk,
     "D0000001 D0000003"},
    // Keys compare by their bytes: upper-case DURAND sorts before Dupont.
    {"select everyone, in name order",
     DataCommandKind::Select,
     {},
     {},
     kOk,
     "D0000002 D0000001 D0000003 M0000001 M0000002"},
};

TEST(SolvexCodebaseScenario, CommandsGiveTheirNumbersAndErrors)
{
  PatientTable table;
  // Made before the table exists and without create-if-missing, so the first four steps must fail
  // with 13 and not create the file. The same connection then serves every later step.
  SolvexCodebaseDataConnection connection(table.Folder(), "PATIENTS", false);
  for (const Step& step : kScenario) {
    SCOPED_TRACE(step.what);
    if (step.kind == kCreate) {
      // Stops the whole test on failure, because all the steps after this one need the table.
      ASSERT_TRUE(table.Create());
      continue;
    }
    // A new command for each step, so no parameter, condition or error carries over from the one
    // before.
    SolvexCodebaseDataCommand command(step.kind);
    for (const auto& [name, value] : step.parameters)
      command.AddParameter(
          std::make_unique<CodebaseDataCommandParameter>("PATIENTS", name, value, name == "INFO"));
    for (const auto& [name, value] : step.conditions)
      command.AddCondition(
          std::make_unique<CodebaseDataCommandParameter>("PATIENTS", name, value, false));
    NumeroCollector collector;
    if (step.kind == DataCommandKind::Select) {
      // Given a name but no value: it asks the select for that column, which the collector then
      // finds in each group.
      command.AddParameter(
          std::make_unique<CodebaseDataCommandParameter>("PATIENTS", "NUMERO", false));
      command.SetRecordHandler(&collector);
    }
    const bool ok = command.Execute(&connection);
    // The return value and the error code must agree: true exactly when the step expects code 1.
    EXPECT_EQ(ok, step.error == kOk);
    EXPECT_EQ(command.GetError().GetCode(), step.error);
    EXPECT_EQ(command.GetError().GetText(), DataAdapterErrorText(step.error));
    if (step.kind == DataCommandKind::Insert && ok) {
      // No successful insert step passes a NUMERO, so the value found here is the one the command
      // itself added to its parameters.
      EXPECT_EQ(command.FindParameter("PATIENTS", "NUMERO")->GetValue(), step.result);
    }
    if (step.kind == DataCommandKind::Select) {
      EXPECT_EQ(collector.Numeros(), step.result);
    }
    // Every command leaves the table closed.
    EXPECT_FALSE(connection.IsOpen());
  }
  // What the scenario left in the file: the update wrote its city, the delete only marked.
  EXPECT_EQ(table.Column("VILLE"), (std::vector<std::string>{"", "Lyon", "", "", ""}));
  // With true, Column also lists records marked as deleted, in file order. M0000001 appears twice,
  // first for the deleted Luc Martin and then for Eve, who got his number. The refused inserts
  // left no record behind.
  EXPECT_EQ(table.Column("NUMERO", true),
            (std::vector<std::string>{"D0000001", "D0000002", "D0000003", "M0000001", "M0000001",
                                      "M0000002"}));
  // Inserts without an external number store their new NUMERO here, as D0000001 shows. EXT-7
  // belongs to the deleted record and to Anne Moreau's, and EXT-9 is absent because the update
  // carrying it was refused with 66.
  EXPECT_EQ(
      table.Column("EXTNUM", true),
      (std::vector<std::string>{"D0000001", "D0000002", "D0000003", "EXT-7", "M0000001", "EXT-7"}));
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test
