// The patient table adapter on patient rows: inserting gives the rows their numbers, filling
// reads every member back, updates and deletes follow the row states; the number after D9999999,
// texts the code page can't hold, exclusive access between processes and the factory hook.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "foundations/dataadapters/xbase/RegisterCodebaseAdapter.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataCommand.h"
#include "foundations/dataadapters/xbase/tests/XbaseTestSupport.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test {
namespace {

class SolvexCodebaseAdapter : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(table_.Create()); }

  PatientTable table_;
  SolvexCodebaseDataAdapter adapter_{table_.Folder()};
};

TEST_F(SolvexCodebaseAdapter, InsertedRowsTakeTheirNumbersAndFillReadsEveryMember)
{
  PatientDataSet written;
  PatientDataRow* dupont = PatientTable::AddRow(
      written, {"Dupont", "H\xC3\xA9l\xC3\xA8ne", "19700215", "", "first line\nsecond"});
  dupont->OtherPatientIDs[1].SetText("1700275123456");
  dupont->PatientsAddress[0].SetText("1 rue de la Paix");
  dupont->PatientsAddress[1].SetText("75001");
  dupont->PatientsAddress[2].SetText("Paris");
  dupont->PatientsTelephoneNumbers[0].SetText("0102030405");
  dupont->PatientsTelephoneNumbers[1].SetText("0607080910");
  dupont->HasPhoto.SetValue(true);
  PatientDataRow* durand =
      PatientTable::AddRow(written, {"Durand", "Paul", "19811130", "EXT-42", ""});
  ASSERT_TRUE(adapter_.Update(&written)) << adapter_.GetError().GetText();

  // An insert without external number stores the new number there too.
  EXPECT_EQ(PatientTable::Text(dupont->PatientID), "D0000001");
  EXPECT_EQ(PatientTable::Text(dupont->OtherPatientIDs.GetValueAt(0)), "D0000001");
  EXPECT_EQ(PatientTable::Text(durand->PatientID), "D0000002");
  EXPECT_EQ(PatientTable::Text(durand->OtherPatientIDs.GetValueAt(0)), "EXT-42");
  EXPECT_EQ(dupont->GetRowState(), DataRowStateUnchanged);
  EXPECT_EQ(durand->GetRowState(), DataRowStateUnchanged);
  // The table holds the system code page: é and è are one byte each.
  EXPECT_EQ(table_.Column("PRENOM"), (std::vector<std::string>{"H\xE9l\xE8ne", "Paul"}));

  PatientDataSet read;
  ASSERT_TRUE(adapter_.FillRows(&read)) << adapter_.GetError().GetText();
  const std::vector<PatientDataRow*> rows = PatientTable::Rows(read);
  ASSERT_EQ(rows.size(), 2u);
  const PatientDataRow& first = *rows[0];
  const PatientDataRow& second = *rows[1];
  struct Member
  {
    const char* name;
    std::string got;
    std::string expected;
  };
  const std::vector<Member> members = {
      {"PatientID", PatientTable::Text(first.PatientID), "D0000001"},
      {"family name", PatientTable::FamilyName(first), "Dupont"},
      {"given name",
       PatientTable::Text(
           first.PatientsName.GetAlphabeticComponent(PersonNameComponent::GivenName)),
       "H\xC3\xA9l\xC3\xA8ne"},
      {"birth date", first.PatientsBirthDate.Format(DateTimeDataType::Date), "19700215"},
      {"external number", PatientTable::Text(first.OtherPatientIDs.GetValueAt(0)), "D0000001"},
      {"social security", PatientTable::Text(first.OtherPatientIDs.GetValueAt(1)), "1700275123456"},
      {"street", PatientTable::Text(first.PatientsAddress.GetValueAt(0)), "1 rue de la Paix"},
      {"postal code", PatientTable::Text(first.PatientsAddress.GetValueAt(1)), "75001"},
      {"city", PatientTable::Text(first.PatientsAddress.GetValueAt(2)), "Paris"},
      {"phone 1", PatientTable::Text(first.PatientsTelephoneNumbers.GetValueAt(0)), "0102030405"},
      {"phone 2", PatientTable::Text(first.PatientsTelephoneNumbers.GetValueAt(1)), "0607080910"},
      {"comments", PatientTable::Text(first.PatientComments), "first line\nsecond"},
      {"photo", first.HasPhoto.GetValue() ? "yes" : "no", "yes"},
      {"second's photo", second.HasPhoto.GetValue() ? "yes" : "no", "no"},
      {"second's blank street", PatientTable::Text(second.PatientsAddress.GetValueAt(0)), "<null>"},
      {"second's comments", PatientTable::Text(second.PatientComments), "<null>"},
  };
  for (const Member& member : members)
    EXPECT_EQ(member.got, member.expected) << member.name;
  // Rows read enter the unchanged state, and a second fill replaces the first.
  EXPECT_EQ(first.GetRowState(), DataRowStateUnchanged);
  ASSERT_TRUE(adapter_.FillRows(&read));
  EXPECT_EQ(PatientTable::Rows(read).size(), 2u);
}

TEST_F(SolvexCodebaseAdapter, UpdateWritesModifiedRowsAndDeletesDeletedOnes)
{
  PatientDataSet set;
  PatientTable::AddRow(set, {"Dupont", "Jean", "19700215", "", "a note"});
  PatientTable::AddRow(set, {"Durand", "Paul", "19811130", "", ""});
  ASSERT_TRUE(adapter_.Update(&set));

  PatientDataSet read;
  ASSERT_TRUE(adapter_.FillRows(&read));
  std::vector<PatientDataRow*> rows = PatientTable::Rows(read);
  ASSERT_EQ(rows.size(), 2u);
  PatientDataRow* dupont = rows[0];
  PatientDataRow* durand = rows[1];
  ASSERT_EQ(PatientTable::FamilyName(*dupont), "Dupont");
  dupont->PatientsAddress[2].SetText("Lyon");
  dupont->PatientComments.Clear(); // a null member empties its field
  dupont->SetRowState(DataRowStateModified);
  durand->SetRowState(DataRowStateDeleted);
  ASSERT_TRUE(adapter_.Update(&read)) << adapter_.GetError().GetText();
  EXPECT_EQ(dupont->GetRowState(), DataRowStateUnchanged);
  EXPECT_EQ(durand->GetRowState(), DataRowStateDetached);

  EXPECT_EQ(table_.Column("VILLE"), (std::vector<std::string>{"Lyon"}));
  EXPECT_EQ(table_.Column("INFO"), (std::vector<std::string>{""}));
  EXPECT_EQ(table_.Column("NUMERO", true), (std::vector<std::string>{"D0000001", "D0000002"}));
  PatientDataSet again;
  ASSERT_TRUE(adapter_.FillRows(&again));
  ASSERT_EQ(PatientTable::Rows(again).size(), 1u);

  // A modified row whose change would make it a second Dupont Jean of that date fails.
  PatientDataSet other;
  PatientTable::AddRow(other, {"Dupont", "Jean", "19800101", "", ""});
  ASSERT_TRUE(adapter_.Update(&other));
  PatientDataRow* second = PatientTable::Rows(other)[0];
  second->PatientsBirthDate.Parse("19700215", DateTimeDataType::Date);
  second->SetRowState(DataRowStateModified);
  EXPECT_FALSE(adapter_.UpdateRow(second));
  EXPECT_EQ(adapter_.GetError().GetCode(), 69);
  EXPECT_EQ(second->GetRowState(), DataRowStateModified);

  // Only patient data sets and patient rows are written.
  EXPECT_FALSE(adapter_.Update(nullptr));
  StudyDataRow* study = set.NewStudyRow();
  EXPECT_FALSE(adapter_.UpdateRow(study));
}

TEST_F(SolvexCodebaseAdapter, NamesNotStartingWithAnAsciiLetterGetARandomLetter)
{
  PatientDataSet set;
  PatientDataRow* digit = PatientTable::AddRow(set, {"2Pac", "Tupac", "19710616", "", ""});
  PatientDataRow* accented =
      PatientTable::AddRow(set, {"\xC3\x89mile", "Zola", "18400402", "", ""});
  ASSERT_TRUE(adapter_.Update(&set)) << adapter_.GetError().GetText();
  const std::regex number("[A-Z]0000001|[A-Z]0000002");
  EXPECT_TRUE(std::regex_match(PatientTable::Text(digit->PatientID), number));
  EXPECT_TRUE(std::regex_match(PatientTable::Text(accented->PatientID), number));
}

// After D9999999 there is no number of that letter left: the next one would repeat D9999999,
// and the unique tag on the internal numbers refuses it instead of storing a duplicate.
TEST_F(SolvexCodebaseAdapter, NoDuplicateNumberAfterTheLastOfALetter)
{
  ASSERT_TRUE(table_.AppendRaw({{"NUMERO", "D9999998"},
                                {"NOM", "Dubois"},
                                {"PRENOM", "A"},
                                {"DATE", "19500101"},
                                {"EXTNUM", "D9999998"}}));
  ASSERT_TRUE(table_.AppendRaw({{"NUMERO", "D9999999"},
                                {"NOM", "Dubois"},
                                {"PRENOM", "B"},
                                {"DATE", "19500101"},
                                {"EXTNUM", "D9999999"}}));
  PatientDataSet set;
  PatientDataRow* dupont = PatientTable::AddRow(set, {"Dupont", "Jean", "19700215", "EXT-1", ""});
  EXPECT_FALSE(adapter_.Update(&set));
  EXPECT_EQ(adapter_.GetError().GetCode(), 48);
  EXPECT_EQ(adapter_.GetError().GetNativeCode(), xbase::kUnique);
  EXPECT_TRUE(dupont->PatientID.IsNull());
  EXPECT_EQ(dupont->GetRowState(), DataRowStateAdded);
  EXPECT_EQ(table_.Column("NUMERO", true), (std::vector<std::string>{"D9999998", "D9999999"}));
  // Other letters go on as before.
  PatientTable::AddRow(set, {"Martin", "Luc", "19700215", "", ""});
  dupont->SetRowState(DataRowStateUnchanged);
  ASSERT_TRUE(adapter_.Update(&set));
  EXPECT_EQ(table_.Column("NUMERO"),
            (std::vector<std::string>{"D9999998", "D9999999", "M0000001"}));
}

// A text the code page can't hold fails the write with the field's error; a byte the code page
// does not define fails the read. Neither ever becomes the conversion's message.
TEST_F(SolvexCodebaseAdapter, FailedConversionsFailTheCommand)
{
  struct Case
  {
    const char* what;
    PatientValues values;
    int32_t error;
  };
  const std::vector<Case> cases = {
      {"family name outside the code page", {"\xC5\x81ukasz", "Jan", "19700215", "", ""}, 27},
      {"given name outside the code page", {"Nowak", "\xC5\x81ukasz", "19700215", "", ""}, 28},
      {"external number outside the code page",
       {"Nowak", "Jan", "19700215", "\xE2\x82\xAC\xE2\x84\xA2\xC5\x81", ""},
       40},
      {"comments outside the code page", {"Nowak", "Jan", "19700215", "", "\xD0\x96"}, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatientDataSet set;
    PatientDataRow* row = PatientTable::AddRow(set, c.values);
    EXPECT_FALSE(adapter_.UpdateRow(row));
    EXPECT_EQ(adapter_.GetError().GetCode(), c.error);
    EXPECT_TRUE(row->PatientID.IsNull());
  }
  EXPECT_TRUE(table_.Column("NUMERO", true).empty());

  // Bytes that are not UTF-8 given straight to the command fail it the same way.
  SolvexCodebaseDataCommand insert(DataCommandKind::Insert);
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"NOM", "Dupont\xFF"}, {"PRENOM", "Jean"}, {"DATE", "19700215"}})
    insert.AddParameter(
        std::make_unique<CodebaseDataCommandParameter>("PATIENTS", name, value, false));
  EXPECT_FALSE(insert.Execute(&adapter_.Connection()));
  EXPECT_EQ(insert.GetError().GetCode(), 27);
  EXPECT_TRUE(table_.Column("NUMERO", true).empty());

  // 0x81 has no character in code page 1252.
  ASSERT_TRUE(table_.AppendRaw({{"NUMERO", "D0000001"},
                                {"NOM", "Dupont"},
                                {"PRENOM", "Jean"},
                                {"DATE", "19700215"},
                                {"EXTNUM", "D0000001"}}));
  ASSERT_TRUE(table_.AppendRaw({{"NUMERO", "E0000001"},
                                {"NOM", "E\x81tienne"},
                                {"PRENOM", "Marc"},
                                {"DATE", "19700215"},
                                {"EXTNUM", "E0000001"}}));
  PatientDataSet read;
  EXPECT_FALSE(adapter_.FillRows(&read));
  EXPECT_EQ(adapter_.GetError().GetCode(), 20);
  // The record read before the bad one stays; no row carries a conversion message.
  const std::vector<PatientDataRow*> rows = PatientTable::Rows(read);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(PatientTable::FamilyName(*rows[0]), "Dupont");
}

TEST_F(SolvexCodebaseAdapter, MissingOrBrokenTableFailsEveryOperationWithOpenError)
{
  SolvexCodebaseDataAdapter elsewhere(table_.Folder() + "/nothing here");
  PatientDataSet set;
  EXPECT_FALSE(elsewhere.FillRows(&set));
  EXPECT_EQ(elsewhere.GetError().GetCode(), 13);
  EXPECT_EQ(elsewhere.GetError().GetNativeCode(), xbase::kErrorOpen);
  PatientTable::AddRow(set, {"Dupont", "Jean", "19700215", "", ""});
  EXPECT_FALSE(elsewhere.Update(&set));
  EXPECT_EQ(elsewhere.GetError().GetCode(), 13);

  // A file that is no table fails the same way, with the engine's own code.
  std::filesystem::create_directories(table_.Folder() + "/broken");
  std::ofstream(table_.Folder() + "/broken/PATIENTS.dbf") << std::string(300, 'x');
  SolvexCodebaseDataAdapter broken(table_.Folder() + "/broken");
  PatientDataSet nothing;
  EXPECT_FALSE(broken.FillRows(&nothing));
  EXPECT_EQ(broken.GetError().GetCode(), 13);
  EXPECT_EQ(broken.GetError().GetNativeCode(), xbase::kErrorData);

  // Without its tag file the table opens but has no name order: the read fails rather than
  // answer that there are no patients.
  ASSERT_TRUE(table_.AppendRaw({{"NUMERO", "D0000001"},
                                {"NOM", "Dupont"},
                                {"PRENOM", "Jean"},
                                {"DATE", "19700215"},
                                {"EXTNUM", "D0000001"}}));
  std::filesystem::remove(table_.Folder() + "/PATIENTS.tag");
  EXPECT_FALSE(adapter_.FillRows(&nothing));
  EXPECT_EQ(adapter_.GetError().GetCode(), 13);
  EXPECT_EQ(adapter_.GetError().GetNativeCode(), xbase::kErrorTag);

  // With create-if-missing the first open makes the table.
  std::filesystem::create_directories(table_.Folder() + "/new");
  SolvexCodebaseDataAdapter creating(table_.Folder() + "/new\r\n");
  creating.Connection().SetCreateIfMissing(true);
  EXPECT_TRUE(creating.Update(&set)) << creating.GetError().GetText();
  EXPECT_TRUE(std::filesystem::exists(table_.Folder() + "/new/PATIENTS.dbf"));
}

// Two processes: while one holds the table exclusively, the other's commands fail cleanly with
// the open error and the lock's code, then succeed once the table is free.
TEST_F(SolvexCodebaseAdapter, SecondExclusiveOpenerFailsCleanly)
{
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SolvexCodebaseDataConnection holder(table_.Folder(), "PATIENTS", false);
    holder.SetExclusiveAccess(true);
    const char opened = holder.Open(false) ? '1' : '0';
    (void)!write(ready[1], &opened, 1);
    char go = 0;
    (void)!read(release[0], &go, 1);
    _exit(holder.Close() ? 0 : 1);
  }
  char opened = 0;
  ASSERT_EQ(read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, '1');

  PatientDataSet set;
  PatientDataRow* row = PatientTable::AddRow(set, {"Dupont", "Jean", "19700215", "", ""});
  EXPECT_FALSE(adapter_.UpdateRow(row));
  EXPECT_EQ(adapter_.GetError().GetCode(), 13);
  EXPECT_EQ(adapter_.GetError().GetNativeCode(), xbase::kErrorLock);
  PatientDataSet read;
  EXPECT_FALSE(adapter_.FillRows(&read));
  EXPECT_EQ(adapter_.GetError().GetCode(), 13);
  EXPECT_FALSE(adapter_.Connection().IsOpen());

  const char go = 'g';
  ASSERT_EQ(write(release[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]})
    close(fd);

  EXPECT_TRUE(adapter_.UpdateRow(row)) << adapter_.GetError().GetText();
  EXPECT_EQ(PatientTable::Text(row->PatientID), "D0000001");
}

std::vector<std::pair<int32_t, velor::dataadapters::AdapterConstructor>>& Registered()
{
  static std::vector<std::pair<int32_t, velor::dataadapters::AdapterConstructor>> registered;
  return registered;
}

bool Record(int32_t code, velor::dataadapters::AdapterConstructor constructor)
{
  Registered().emplace_back(code, constructor);
  return true;
}

TEST(RegisterCodebaseAdapter, RegistersTheConstructorOfTypeTwelve)
{
  EXPECT_FALSE(velor::dataadapters::RegisterCodebaseAdapter(nullptr));
  ASSERT_TRUE(velor::dataadapters::RegisterCodebaseAdapter(&Record));
  ASSERT_EQ(Registered().size(), 1u);
  EXPECT_EQ(Registered()[0].first, 12);
  std::unique_ptr<DataAdapter> adapter = Registered()[0].second("c:\\cabinet");
  EXPECT_NE(dynamic_cast<SolvexCodebaseDataAdapter*>(adapter.get()), nullptr);
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test
