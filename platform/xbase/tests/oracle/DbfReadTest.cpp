// The patient table we write, read back by dbfread: version byte, field layout, texts in the
// Windows code page, dates, memos over several blocks and deleted records.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/xbase/Table.h"
#include "platform/xbase/tests/PatientsLayout.h"

namespace xbase::test {
namespace {

std::string RunCommand(const std::string& command)
{
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe)
    return out;
  std::array<char, 4096> chunk{};
  size_t n = 0;
  while ((n = fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
    out.append(chunk.data(), n);
  return out;
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(DbfReadTest, PatientTableAndMemoReadByDbfread)
{
  TempFolder folder;
  Engine engine;
  const std::string path = (folder.Path() / "PATIENTS").string();
  {
    auto table = Table::Create(engine, path, PatientFields(), PatientTags());
    ASSERT_NE(table, nullptr);
    auto add = [&](std::vector<std::pair<const char*, std::string>> values) {
      ASSERT_EQ(table->AppendStart(), kSuccess);
      table->Blank();
      for (const auto& [name, value] : values)
        ASSERT_EQ(Field::Init(*table, name)->Assign(value), kSuccess) << name;
      ASSERT_EQ(table->Append(), kSuccess);
    };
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
    add({{"NUMERO", "M0000001"}, {"NOM", "Martin"}, {"PRENOM", "Luc"}, {"EXTNUM", "M0000001"}});
    ASSERT_EQ(table->Select("CRITERE_NU"), kSuccess);
    ASSERT_EQ(table->Seek("M0000001"), kSuccess);
    ASSERT_EQ(table->DeleteRec(), kSuccess);
    ASSERT_EQ(table->Close(), kSuccess);
  }
  const std::vector<std::string> lines =
      Lines(RunCommand(std::string(VELOR_PYTHON) + " " + VELOR_TEST_DIR + "/oracle/dbf_facts.py " +
                       (folder.Path() / "PATIENTS.dbf").string()));
  const std::string blank = "NOMKJ=''|PRENOMKJ=''|";
  const std::vector<std::string> expected = {
      "VERSION 131",
      "FIELD NUMERO C 8 0",
      "FIELD NOM C 40 0",
      "FIELD PRENOM C 30 0",
      "FIELD NOMKJ C 16 0",
      "FIELD PRENOMKJ C 16 0",
      "FIELD DATE D 8 0",
      "FIELD SECU C 31 0",
      "FIELD RUE C 32 0",
      "FIELD CODE C 10 0",
      "FIELD VILLE C 25 0",
      "FIELD TEL1 C 20 0",
      "FIELD TEL2 C 20 0",
      "FIELD INFO M 10 0",
      "FIELD PHOTO C 1 0",
      "FIELD EXTNUM C 16 0",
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
  };
  EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace xbase::test
