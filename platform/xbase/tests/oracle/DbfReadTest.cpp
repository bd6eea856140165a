// The patient table we write, read back by dbfread: version byte, field layout, texts in the
// Windows code page, dates, memos over several blocks and deleted records.
#include <gtest/gtest.h>

#include "platform/xbase/Table.h"
#include "platform/xbase/tests/PatientsLayout.h"

namespace xbase::test {
namespace {

// Writes three records through Table, closes it, then compares every line that dbfread reports
// with a literal list, so a change to the layout, the encoding or the record order shows up here.
TEST(DbfReadTest, PatientTableAndMemoReadByDbfread)
{
  TempFolder folder;
  Engine engine;
  // Given without an extension; the table is read back below as PATIENTS.dbf.
  const std::string path = (folder.Path() / "PATIENTS").string();
  {
    auto table = Table::Create(engine, path, PatientFields(), PatientTags());
    ASSERT_NE(table, nullptr);
    // An ASSERT that fails in here leaves only the lambda, not the test, so the next record is
    // still tried.
    auto add = [&](std::vector<std::pair<const char*, std::string>> values) {
      ASSERT_EQ(table->AppendStart(), kSuccess);
      // Blanks the whole record first, so fields that a call doesn't name read back as '' or None
      // instead of holding earlier data.
      table->Blank();
      for (const auto& [name, value] : values)
        ASSERT_EQ(Field::Init(*table, name)->Assign(value), kSuccess) << name;
      ASSERT_EQ(table->Append(), kSuccess);
    };
    // The accents go in as single code page bytes and are expected back as UTF-8: E9 becomes C3
    // A9, E8 becomes C3 A8.
    add({{"NUMERO", "D0000001"},
         {"NOM", "Dupont"},
         {"PRENOM", "H\xE9l\xE8ne"},
         {"DATE", "19700215"},
         {"RUE", "1 rue de la Paix"},
         {"CODE", "75001"},
         {"VILLE", "Paris"},
         {"INFO", "first line\r\nsecond line"},
         {"PHOTO", "B"},
         {"EXTNUM", "D0000001"}});
    add({{"NUMERO", "D0000002"},
         {"NOM", "Durand"},
         {"PRENOM", "Paul"},
         {"DATE", "19811130"},
         {"INFO", std::string(700, 'm')},
         {"EXTNUM", "EXT-42"}});
    // Has neither DATE nor INFO: an empty date and an empty memo both come back as None, while
    // empty text comes back as ''.
    add({{"NUMERO", "M0000001"}, {"NOM", "Martin"}, {"PRENOM", "Luc"}, {"EXTNUM", "M0000001"}});
    // The tag has to be selected first, since Seek looks the key up in it and DeleteRec then acts
    // on the record found.
    ASSERT_EQ(table->Select("CRITERE_NU"), kSuccess);
    ASSERT_EQ(table->Seek("M0000001"), kSuccess);
    ASSERT_EQ(table->DeleteRec(), kSuccess);
    // Closed before dbfread opens the files from another program.
    ASSERT_EQ(table->Close(), kSuccess);
  }
  velor::testing::ProgramResult result;
  const std::vector<std::string> lines =
      DbfFacts((folder.Path() / "PATIENTS.dbf").string(), result);
  ASSERT_TRUE(result.Succeeded()) << result.errors;
  const std::string blank = "NOMKJ=''|PRENOMKJ=''|";
  std::vector<std::string> expected = PatientLayoutFacts();
  // Values appear as Python prints them: 19700215 becomes datetime.date(1970, 2, 15), and a line
  // break becomes the four characters \r\n. The deleted record keeps its values and is marked DEL.
  expected.insert(
      expected.end(),
      {
          "REC NUMERO='D0000001'|NOM='Dupont'|PRENOM='H\xC3\xA9l\xC3\xA8ne'|" + blank +
              "DATE=datetime.date(1970, 2, 15)|SECU=''|RUE='1 rue de la Paix'|CODE='75001'|"
              "VILLE='Paris'|TEL1=''|TEL2=''|INFO='first line\\r\\nsecond line'|PHOTO='B'|"
              "EXTNUM='D0000001'",
          "REC NUMERO='D0000002'|NOM='Durand'|PRENOM='Paul'|" + blank +
              "DATE=datetime.date(1981, 11, 30)|SECU=''|RUE=''|CODE=''|VILLE=''|TEL1=''|TEL2=''|"
              "INFO='" +
              std::string(700, 'm') + "'|PHOTO=''|EXTNUM='EXT-42'",
          "DEL NUMERO='M0000001'|NOM='Martin'|PRENOM='Luc'|" + blank +
              "DATE=None|SECU=''|RUE=''|CODE=''|VILLE=''|TEL1=''|TEL2=''|INFO=None|PHOTO=''|"
              "EXTNUM='M0000001'",
      });
  EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace xbase::test
