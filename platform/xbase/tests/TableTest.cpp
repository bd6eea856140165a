// The table engine on the patient layout: tag order, seeks and skips, unique tags, deletion,
// reopening, locking and malformed files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/xbase/Table.h"
#include "platform/xbase/tests/PatientsLayout.h"

namespace xbase::test {
namespace {

// Character fields are stored filled up with spaces, so a full-width key or an expected field text
// needs the same padding. Text longer than the width is cut.
std::string Pad(std::string text, size_t width)
{
  text.resize(width, ' ');
  return text;
}

// googletest builds a new fixture for each test, so tests share neither folder nor engine. Tables
// are locals of the test bodies and are therefore closed before the folder is removed.
class TableTest : public ::testing::Test
{
protected:
  std::string TablePath() const { return (folder_.Path() / "PATIENTS").string(); }

  std::unique_ptr<Table> CreatePatients()
  {
    std::unique_ptr<Table> table =
        Table::Create(engine_, TablePath(), PatientFields(), PatientTags());
    // An ASSERT cannot be used in a function that returns a value, so this only records the
    // failure and callers check the pointer for null.
    EXPECT_EQ(engine_.ErrorCode(), kSuccess);
    return table;
  }

  // Appends one record and returns Append's code unchecked, because some tests expect kUnique.
  // Without an extnum the NUMERO is used: CRITERE_EX is unique, so a second blank EXTNUM would be
  // refused.
  static int Add(Table& table, const std::string& numero, const std::string& nom,
                 const std::string& prenom, const std::string& extnum = "",
                 const std::string& info = "")
  {
    EXPECT_EQ(table.AppendStart(), kSuccess);
    table.Blank();
    EXPECT_EQ(Field::Init(table, "NUMERO")->Assign(numero), kSuccess);
    EXPECT_EQ(Field::Init(table, "NOM")->Assign(nom), kSuccess);
    EXPECT_EQ(Field::Init(table, "PRENOM")->Assign(prenom), kSuccess);
    EXPECT_EQ(Field::Init(table, "EXTNUM")->Assign(extnum.empty() ? numero : extnum), kSuccess);
    EXPECT_EQ(Field::Init(table, "DATE")->Assign("19700101"), kSuccess);
    if (!info.empty()) {
      EXPECT_EQ(Field::Init(table, "INFO")->Assign(info), kSuccess);
    }
    return table.Append();
  }

  static std::string Numero(Table& table)
  {
    // The fallback "?" turns a missing current record into a plain mismatch in the caller's
    // comparison.
    return Field::Init(table, "NUMERO")->Text().value_or("?").substr(0, 8);
  }

  // The NUMERO values in the selected tag's order.
  static std::vector<std::string> Walk(Table& table)
  {
    std::vector<std::string> order;
    // Any code but kSuccess ends the walk, so an empty tag gives an empty list. The position is
    // lost: callers must move again before using the current record.
    for (int code = table.Top(); code == kSuccess; code = table.Skip(1))
      order.push_back(Numero(table));
    return order;
  }

  TempFolder folder_;
  Engine engine_;
};

TEST_F(TableTest, TagsOrderKeysAndFilterDeletedRecords)
{
  auto table = CreatePatients();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Alias(), "PATIENTS");
  ASSERT_EQ(Add(*table, "D0000002", "Durand", "Paul"), kSuccess);
  ASSERT_EQ(Add(*table, "D0000001", "Dupont", "Marie"), kSuccess);
  ASSERT_EQ(Add(*table, "A0000001", "Dupont", "Anne"), kSuccess);
  ASSERT_EQ(Add(*table, "XY000001", "Martin", "Luc"), kSuccess);

  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"D0000002", "D0000001", "A0000001",
                                                    "XY000001"})); // record order
  ASSERT_EQ(table->Select("critere_no"), kSuccess);
  // The key is NOM+PRENOM, so the two Duponts are ordered by first name, Anne before Marie, ahead
  // of Durand and Martin.
  EXPECT_EQ(Walk(*table),
            (std::vector<std::string>{"A0000001", "D0000001", "D0000002", "XY000001"}));
  // The number tag holds only numbers whose second character is a digit.
  ASSERT_EQ(table->Select("CRITERE_NU"), kSuccess);
  // XY000001 is missing because its second character 'Y' is not below 'A', while the '0' of the
  // others is.
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"A0000001", "D0000001", "D0000002"}));

  // A deleted record leaves every tag once written, and stays out after reopening.
  ASSERT_EQ(table->Seek("D0000001"), kSuccess);
  ASSERT_EQ(table->DeleteRec(), kSuccess);
  ASSERT_EQ(table->Flush(), kSuccess);
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"A0000001", "D0000002"}));
  // Closing explicitly lets the test check the code, which the destructor could not return.
  ASSERT_EQ(table->Close(), kSuccess);
  table.reset();

  table = Table::Open(engine_, TablePath());
  ASSERT_NE(table, nullptr);
  // Deleting only marks a record, so the count still includes it.
  EXPECT_EQ(table->RecordCount(), 4u);
  ASSERT_EQ(table->Select("CRITERE_NO"), kSuccess);
  // XY000001 is listed here because this tag's filter looks at the deletion mark alone.
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"A0000001", "D0000002", "XY000001"}));
  ASSERT_EQ(table->Select(""), kSuccess);
  ASSERT_EQ(table->Top(), kSuccess);
  // D0000001 was appended second, so one step from the top in record order reaches it.
  ASSERT_EQ(table->Skip(1), kSuccess);
  EXPECT_TRUE(table->Deleted()); // record order still shows it, marked
}

// One seek and its expected outcome. The key is a std::string because some keys are built with
// Pad.
struct SeekCase
{
  const char* tag;
  std::string key;
  int code;
  const char* numero; // the record positioned on, "" at end of file
};

TEST_F(TableTest, SeekResults)
{
  auto table = CreatePatients();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(Add(*table, "D0000001", "Dupont", "Marie"), kSuccess);
  ASSERT_EQ(Add(*table, "D0000002", "Durand", "Paul"), kSuccess);
  ASSERT_EQ(Add(*table, "D0000003", "Dupont", "Marie"), kSuccess);
  ASSERT_EQ(Add(*table, "M0000001", "Martin", "Luc"), kSuccess);
  // kSuccess means the entry found starts with the key, kAfter that only a greater one was found,
  // kEof that none follows. "Dupond" sorts before "Dupont", so it lands on the first Dupont; of
  // the two equal Dupont Marie keys the lower record number, D0000001, comes first.
  const SeekCase cases[] = {
      {"CRITERE_NO", Pad("Dupont", 40) + Pad("Marie", 30), kSuccess, "D0000001"},
      {"CRITERE_NO", "Dup", kSuccess, "D0000001"},  // a partial key matches its start
      {"CRITERE_NO", "Dupond", kAfter, "D0000001"}, // next greater key
      {"CRITERE_NO", "Dz", kAfter, "M0000001"},
      {"CRITERE_NO", "Zola", kEof, ""},
      {"CRITERE_NU", "D0000002", kSuccess, "D0000002"},
      {"CRITERE_NU", "D9999999", kAfter, "M0000001"},
      {"CRITERE_NU", "Z9999999", kEof, ""},
      {"CRITERE_EX", Pad("M0000001", 16), kSuccess, "M0000001"},
  };
  for (const SeekCase& c : cases) {
    // The parentheses make a std::string first; adding two plain character pointers would not
    // compile.
    SCOPED_TRACE(c.tag + (" " + c.key));
    // Selecting and seeking anew keeps each case independent of where the previous one stopped.
    ASSERT_EQ(table->Select(c.tag), kSuccess);
    EXPECT_EQ(table->Seek(c.key), c.code);
    EXPECT_EQ(table->Eof(), std::string(c.numero).empty());
    if (!table->Eof()) {
      EXPECT_EQ(Numero(*table), c.numero);
    }
  }

  // Walking equal keys: the two Dupont Marie records, then the next key.
  const std::string key = Pad("Dupont", 40) + Pad("Marie", 30);
  ASSERT_EQ(table->Select("CRITERE_NO"), kSuccess);
  ASSERT_EQ(table->Seek(key), kSuccess);
  EXPECT_EQ(table->SeekNext(key), kSuccess);
  EXPECT_EQ(Numero(*table), "D0000003");
  // SeekNext moves even when the key no longer matches: the table now stands on Durand Paul.
  EXPECT_EQ(table->SeekNext(key), kAfter);
  EXPECT_EQ(Numero(*table), "D0000002");

  // From end of file one step back reaches the last entry; before the first sets bof.
  ASSERT_EQ(table->Select("CRITERE_NU"), kSuccess);
  ASSERT_EQ(table->Seek("Z9999999"), kEof);
  EXPECT_EQ(table->Skip(-1), kSuccess);
  EXPECT_FALSE(table->Bof());
  EXPECT_EQ(Numero(*table), "M0000001");
  ASSERT_EQ(table->Top(), kSuccess);
  // Stepping before the first entry reports kBof but stays on that entry, so its fields can still
  // be read.
  EXPECT_EQ(table->Skip(-1), kBof);
  EXPECT_TRUE(table->Bof());
  EXPECT_EQ(Numero(*table), "D0000001");
  // The tag has four entries, so ten steps run past the last one.
  EXPECT_EQ(table->Skip(10), kEof);
  EXPECT_TRUE(table->Eof());

  // An empty tag: no entry at all.
  TempFolder other;
  // The empty table gets its own folder, since Create refuses a path where a table already exists.
  Engine engine;
  auto empty =
      Table::Create(engine, (other.Path() / "PATIENTS").string(), PatientFields(), PatientTags());
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(empty->Select("CRITERE_NU"), kSuccess);
  // A tag without entries answers kNoEntry, unlike a seek past the last key, which answers kEof.
  EXPECT_EQ(empty->Seek("D9999999"), kNoEntry);
  EXPECT_EQ(empty->Top(), kEof);
  EXPECT_EQ(empty->Skip(-1), kBof);
  EXPECT_TRUE(empty->Bof());
  // Repeated after Top and Skip to show that the answer does not depend on the bof and eof state
  // they leave.
  EXPECT_EQ(empty->Seek("D"), kNoEntry);
}

TEST_F(TableTest, UniqueTagRefusesDuplicateAppend)
{
  auto table = CreatePatients();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(Add(*table, "D0000001", "Dupont", "Marie", "EXT1"), kSuccess);
  // NUMERO is new here, so the refusal can only come from the unique CRITERE_EX.
  EXPECT_EQ(Add(*table, "D0000002", "Dupond", "Jean", "EXT1"), kUnique); // same EXTNUM
  // Now EXTNUM is new and CRITERE_NU refuses. Its filter admits the number because '0' is below
  // 'A'.
  EXPECT_EQ(Add(*table, "D0000001", "Durand", "Paul", "EXT2"), kUnique); // same NUMERO
  EXPECT_EQ(table->RecordCount(), 1u);
  // Numbers outside the number tag's filter may repeat; deleted records free their keys.
  EXPECT_EQ(Add(*table, "DX000001", "Durand", "Paul", "EXT3"), kSuccess);
  // 'X' is not below 'A', so neither DX000001 record enters CRITERE_NU and only their EXTNUM
  // values have to differ.
  EXPECT_EQ(Add(*table, "DX000001", "Durand", "Pia", "EXT4"), kSuccess);
  ASSERT_EQ(table->Select("CRITERE_EX"), kSuccess);
  ASSERT_EQ(table->Seek("EXT1"), kSuccess);
  ASSERT_EQ(table->DeleteRec(), kSuccess);
  // The deletion must be written before EXT1 leaves the tag and can be used again.
  ASSERT_EQ(table->Flush(), kSuccess);
  EXPECT_EQ(Add(*table, "D0000009", "Dupont", "Marie", "EXT1"), kSuccess);
  // One first record, two DX records and the new one; the deleted record still counts.
  EXPECT_EQ(table->RecordCount(), 4u);
  table.reset();
  // The refused records never reached the file.
  table = Table::Open(engine_, TablePath());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->RecordCount(), 4u);
}

TEST_F(TableTest, FieldsAndMemos)
{
  auto table = CreatePatients();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Field::Init(*table, "UNKNOWN"), nullptr);
  Field* nom = Field::Init(*table, "nom");
  ASSERT_NE(nom, nullptr);
  EXPECT_EQ(nom->Type(), 'C');
  EXPECT_EQ(nom->Width(), 40);
  EXPECT_EQ(Field::Init(*table, "INFO")->Type(), 'M');
  EXPECT_EQ(Field::Init(*table, "DATE")->Width(), 8);
  // The table is still empty, so a field has no text at all, which differs from an empty text.
  EXPECT_FALSE(nom->Text().has_value()); // no current record

  // Three blocks of 512 bytes hold 1536, two only 1024, so the text also ends partway through its
  // last block.
  const std::string longMemo(1500, 'x'); // spans three blocks
  ASSERT_EQ(Add(*table, "D0000001", "Dupont", "Marie", "", "allergic\r\nto latex"), kSuccess);
  ASSERT_EQ(Add(*table, "D0000002", "Durand", "Paul", "", longMemo), kSuccess);
  ASSERT_EQ(Add(*table, "D0000003", "Martin", "Luc"), kSuccess);
  ASSERT_EQ(table->AppendStart(), kSuccess);
  // NOM is 40 wide: text that is too long is refused, not cut.
  EXPECT_EQ(Field::Init(*table, "NOM")->Assign(std::string(41, 'a')), kErrorField);
  EXPECT_EQ(Field::Init(*table, "DATE")->Assign("197001011"), kErrorField);
  // The byte 0x1A ends a memo text in the file, so a memo may not contain it. The literal is split
  // because "\x1Ab" would be read as one longer hex escape.
  EXPECT_EQ(Field::Init(*table, "INFO")
                ->Assign("a\x1A"
                         "b"),
            kErrorField);
  table.reset();

  table = Table::Open(engine_, TablePath());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Top(), kSuccess);
  // Field pointers belong to their table, so they are fetched again after a reopen. Within one
  // table the same pointer follows the current record, as the reads after each Skip show.
  Field* info = Field::Init(*table, "INFO");
  EXPECT_EQ(info->Text(), "allergic\r\nto latex");
  EXPECT_EQ(Field::Init(*table, "NOM")->Text(), Pad("Dupont", 40));
  ASSERT_EQ(table->Skip(1), kSuccess);
  EXPECT_EQ(info->Text(), longMemo);
  ASSERT_EQ(table->Skip(1), kSuccess);
  // A record that was given no memo reads as an empty text, not as a failed read.
  EXPECT_EQ(info->Text(), "");
  // Changing a memo of an existing record, and a field, is written when the record is left.
  ASSERT_EQ(info->Assign("new text"), kSuccess);
  ASSERT_EQ(Field::Init(*table, "PRENOM")->Assign("Luca"), kSuccess);
  // Top leaves the third record, which is what triggers the writing of both changes.
  ASSERT_EQ(table->Top(), kSuccess);
  table.reset();
  table = Table::Open(engine_, TablePath());
  ASSERT_NE(table, nullptr);
  // Counts from the first record, where the table stands after opening, so this reaches the third.
  ASSERT_EQ(table->Skip(2), kSuccess);
  EXPECT_EQ(Field::Init(*table, "INFO")->Text(), "new text");
  EXPECT_EQ(Field::Init(*table, "PRENOM")->Text(), Pad("Luca", 30));
}

TEST_F(TableTest, CreateRefusesBadDefinitionsAndExistingTables)
{
  auto table = CreatePatients();
  ASSERT_NE(table, nullptr);
  table.reset();
  // The first table is already closed, so the refusal comes from the existing file and not from a
  // lock.
  EXPECT_EQ(Table::Create(engine_, TablePath(), PatientFields(), PatientTags()), nullptr);
  EXPECT_EQ(engine_.ErrorCode(), kErrorCreate);

  TempFolder other;
  const std::string path = (other.Path() / "T").string();
  std::vector<FieldDescriptor> fields = PatientFields();
  fields[0].width = 0;
  EXPECT_EQ(Table::Create(engine_, path, fields, {}), nullptr);
  EXPECT_EQ(engine_.ErrorCode(), kErrorField);
  // In turn: an unknown field, a plus without a second term, a SUBSTR start below 1 and a memo
  // field.
  for (const char* key : {"NOPE", "NOM+", "SUBSTR(NOM,0,1)", "INFO"}) {
    EXPECT_EQ(Table::Create(engine_, path, PatientFields(), {{"T", key, "", false}}), nullptr);
    EXPECT_EQ(engine_.ErrorCode(), kErrorTag);
  }
  EXPECT_EQ(Table::Create(engine_, path, PatientFields(), {{"T", "NOM", ".NOT. ALIVE()", false}}),
            nullptr);
  // Refused definitions must leave no table file behind; a leftover would also make the next
  // Create on this path fail.
  EXPECT_FALSE(std::filesystem::exists(other.Path() / "T.dbf"));
  // A Windows-style path with backslashes names the same folder.
  std::string windows = other.Path().string() + "\\T";
  EXPECT_NE(Table::Create(engine_, windows, PatientFields(), PatientTags()), nullptr);
  EXPECT_TRUE(std::filesystem::exists(other.Path() / "T.dbf"));
}

TEST_F(TableTest, ExclusiveOpenShutsOutOtherOpeners)
{
  // Leaves a table on disk that nobody holds locked.
  CreatePatients().reset();
  engine_.SetAccessMode(Access::Exclusive);
  auto table = Table::Open(engine_, TablePath());
  ASSERT_NE(table, nullptr);

  // Another process: both an exclusive and a shared open fail cleanly with the lock code.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit status, because assertion failures recorded in its copy of
  // the test would not reach the parent.
  if (child == 0) {
    Engine engine;
    engine.SetAccessMode(Access::Exclusive);
    // The open has to run before the code is read, which && guarantees.
    bool refused = Table::Open(engine, TablePath()) == nullptr && engine.ErrorCode() == kErrorLock;
    engine.SetAccessMode(Access::Shared);
    refused = refused && Table::Open(engine, TablePath()) == nullptr;
    // _exit skips destructors; a normal exit path through the fixture would remove the folder the
    // parent is still using.
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status is only meaningful when the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Closed, the table opens again; shared opens live side by side.
  ASSERT_EQ(table->Close(), kSuccess);
  table.reset();
  Engine shared;
  auto first = Table::Open(shared, TablePath());
  auto second = Table::Open(shared, TablePath());
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  // engine_ is still in exclusive mode, and the two shared tables, alive until the test ends, keep
  // it out.
  EXPECT_EQ(Table::Open(engine_, TablePath()), nullptr);
  EXPECT_EQ(engine_.ErrorCode(), kErrorLock);
}

// A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next open. Truncation matters because several cases shorten a file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One way to spoil the files. It gets the bytes of both by reference and changes either; a plain
// function pointer suffices because the lambdas capture nothing.
struct Damage
{
  const char* name;
  void (*apply)(std::string& dbf, std::string& dbt);
};

TEST_F(TableTest, MalformedFilesFailClearly)
{
  {
    // The inner block closes the table, so the files are complete and unlocked when they are read
    // below.
    auto table = CreatePatients();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(Add(*table, "D0000001", "Dupont", "Marie", "", "memo"), kSuccess);
  }
  const std::string dbf = ReadBytes(folder_.Path() / "PATIENTS.dbf");
  const std::string dbt = ReadBytes(folder_.Path() / "PATIENTS.dbt");
  // Offsets: header 32 bytes, 15 descriptors of 32, terminator at 512; the first record at 513.
  const Damage openFails[] = {
      {"truncated header", [](std::string& b, std::string&) { b.resize(20); }},
      {"truncated descriptors", [](std::string& b, std::string&) { b.resize(300); }},
      {"version byte", [](std::string& b, std::string&) { b[0] = 0x30; }},
      {"record count lies",
       [](std::string& b, std::string&) {
         // The count is a little-endian number in bytes 4 to 7, so 1 becomes 0x7F000000, far more
         // records than the file holds.
         b[4] = 0;
         b[7] = 0x7F;
       }},
      {"record length lies",
       [](std::string& b, std::string&) {
         // Bytes 10 and 11 now give 1 + 256 = 257, while the fields and the flag byte add up to
         // 284.
         b[10] = 1;
         b[11] = 1;
       }},
      {"header length lies",
       [](std::string& b, std::string&) {
         // Bytes 8 and 9 now give 0x7FFF, or 32767, where the real header is 513 bytes long.
         b[8] = static_cast<char>(0xFF);
         b[9] = 0x7F;
       }},
      {"no terminator", [](std::string& b, std::string&) { b[512] = 'X'; }},
      {"field width", [](std::string& b, std::string&) { b[32 + 16] = 0; }},
      {"field type", [](std::string& b, std::string&) { b[32 + 11] = 'Q'; }},
      {"memo file missing its header", [](std::string&, std::string& m) { m.resize(10); }},
      {"memo next block inside the file", [](std::string&, std::string& m) { m[0] = 1; }},
      // The next memo written would grow the file by the gap.
      {"memo next block one past the end", [](std::string&, std::string& m) { m[0] = 3; }},
      {"memo next block far past the end", [](std::string&, std::string& m) { m[3] = 0x7F; }},
  };
  // Each pass starts from the intact copies, so damages do not add up. In the memo cases the
  // header is block 0 and the one memo block 1, which makes 2 the right next block: 1 lies inside
  // the file and 3 leaves a gap.
  for (const Damage& damage : openFails) {
    SCOPED_TRACE(damage.name);
    std::string table = dbf;
    std::string memo = dbt;
    damage.apply(table, memo);
    WriteBytes(folder_.Path() / "PATIENTS.dbf", table);
    WriteBytes(folder_.Path() / "PATIENTS.dbt", memo);
    EXPECT_EQ(Table::Open(engine_, TablePath()), nullptr);
    EXPECT_LT(engine_.ErrorCode(), 0);
    // A refused open must not have grown or shortened the memo file.
    EXPECT_EQ(std::filesystem::file_size(folder_.Path() / "PATIENTS.dbt"), memo.size());
  }

  // A memo block number out of range, or not a number, fails the memo read alone.
  const size_t infoAt = 513 + 1 + 8 + 40 + 30 + 16 + 16 + 8 + 31 + 32 + 10 + 25 + 20 + 20;
  // infoAt is 770: 513 for the header, 1 for the flag and 256 for the twelve fields before INFO.
  // Each number is ten characters, INFO's width, so replacing it keeps the record's length.
  for (const char* number : {"  99999999", "4294967295", "       0x1", "         0"}) {
    SCOPED_TRACE(number);
    std::string table = dbf;
    table.replace(infoAt, 10, number);
    WriteBytes(folder_.Path() / "PATIENTS.dbf", table);
    WriteBytes(folder_.Path() / "PATIENTS.dbt", dbt);
    auto opened = Table::Open(engine_, TablePath());
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->Top(), kSuccess);
    EXPECT_FALSE(Field::Init(*opened, "INFO")->Text().has_value());
    // The other fields must stay readable when the memo is not.
    EXPECT_TRUE(Field::Init(*opened, "NOM")->Text().has_value());
  }

  // A tag file that does not fit the fields fails the open.
  WriteBytes(folder_.Path() / "PATIENTS.dbf", dbf);
  // The table file was restored first, so the tag naming an unknown field is the only thing left
  // to refuse.
  WriteBytes(folder_.Path() / "PATIENTS.tag", "T\t1\tMISSING\t\n");
  EXPECT_EQ(Table::Open(engine_, TablePath()), nullptr);
  EXPECT_EQ(engine_.ErrorCode(), kErrorTag);
  EXPECT_EQ(Table::Open(engine_, (folder_.Path() / "ABSENT").string()), nullptr);
  EXPECT_EQ(engine_.ErrorCode(), kErrorOpen);
}

} // namespace
} // namespace xbase::test
