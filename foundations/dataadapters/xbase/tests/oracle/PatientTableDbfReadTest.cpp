// The patient table written through the adapter, read back by dbfread: the exact field layout,
// the records in the Windows code page, dates, a memo over two blocks and a deleted patient.
#include <gtest/gtest.h>

#include "foundations/dataadapters/xbase/tests/XbaseTestSupport.h"
#include "platform/xbase/tests/PatientsLayout.h"
#include "testing/RunProgram.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test {
namespace {

// Sends three patients through the adapter into a table that does not exist yet, deletes one in a
// second update, and compares the dbfread output for the whole file. One vector comparison covers
// layout, record order, deletion marks and values, so an extra field or record fails as well.
TEST(PatientTableDbfRead, DbfreadReadsThePatientsWeWrite)
{
  PatientTable table;
  SolvexCodebaseDataAdapter adapter(table.Folder());
  // The table itself is never created here, only its folder, so the first Update has to make it.
  adapter.Connection().SetCreateIfMissing(true);
  std::filesystem::create_directories(table.Folder());

  PatientDataSet set;
  PatientDataRow* dupont = PatientTable::AddRow(
      set, {"Dupont", "H\xC3\xA9l\xC3\xA8ne", "19700215", "", "first line\r\nsecond line"});
  // The three address items land in RUE, CODE and VILLE, in that order.
  dupont->PatientsAddress[0].SetText("1 rue de la Paix");
  dupont->PatientsAddress[1].SetText("75001");
  dupont->PatientsAddress[2].SetText("Paris");
  dupont->HasPhoto.SetValue(true);
  PatientDataRow* durand =
      PatientTable::AddRow(set, {"Durand", "Paul", "19811130", "EXT-42", std::string(700, 'm')});
  // Index 1 is the second number: it must come out as TEL2 while TEL1 stays blank.
  durand->PatientsTelephoneNumbers[1].SetText("0607080910");
  durand->HasPhoto.SetValue(false);
  PatientDataRow* martin = PatientTable::AddRow(set, {"Martin", "Luc", "20011231", "", ""});
  ASSERT_TRUE(adapter.Update(&set)) << adapter.GetError().GetText();
  // The deletion needs a second Update, since the record must first exist in the file. It stays
  // there with its values and is listed as DEL instead of REC.
  martin->SetRowState(DataRowStateDeleted);
  ASSERT_TRUE(adapter.Update(&set)) << adapter.GetError().GetText();

  velor::testing::ProgramResult result;
  const std::vector<std::string> lines = xbase::test::DbfFacts(table.DbfPath(), result);
  // Checked before the comparison so that a reader program that did not run shows its own errors,
  // not a long mismatch.
  ASSERT_TRUE(result.Succeeded()) << result.errors;
  const std::string kanji = "NOMKJ=''|PRENOMKJ=''|";
  std::vector<std::string> expected = xbase::test::PatientLayoutFacts();
  // NUMERO is the family name's initial and a seven-digit count kept per letter: Dupont and Durand
  // get D0000001 and D0000002, Martin M0000001. EXTNUM repeats NUMERO unless the row brought its
  // own, as EXT-42 does.
  expected.insert(
      expected.end(),
      {
          "REC NUMERO='D0000001'|NOM='Dupont'|PRENOM='H\xC3\xA9l\xC3\xA8ne'|" + kanji +
              "DATE=datetime.date(1970, 2, 15)|SECU=''|RUE='1 rue de la Paix'|CODE='75001'|"
              "VILLE='Paris'|TEL1=''|TEL2=''|INFO='first line\\r\\nsecond line'|PHOTO='B'|"
              "EXTNUM='D0000001'",
          "REC NUMERO='D0000002'|NOM='Durand'|PRENOM='Paul'|" + kanji +
              "DATE=datetime.date(1981, 11, 30)|SECU=''|RUE=''|CODE=''|VILLE=''|TEL1=''|"
              "TEL2='0607080910'|INFO='" +
              std::string(700, 'm') + "'|PHOTO=''|EXTNUM='EXT-42'",
          "DEL NUMERO='M0000001'|NOM='Martin'|PRENOM='Luc'|" + kanji +
              "DATE=datetime.date(2001, 12, 31)|SECU=''|RUE=''|CODE=''|VILLE=''|TEL1=''|TEL2=''|"
              "INFO=None|PHOTO=''|EXTNUM='M0000001'",
      });
  EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test
