/*
 * Checks the database wrapper against real SQLite files. The sqlite3 command creates the main one
 * and reads it back, so the wrapper is not its own witness. Failures show as false, 0, a null
 * pointer or an invalid statement, and the reason is left in getLastError, which is not tied to a
 * connection. A connection refuses to close while a statement on it is alive, so statements have
 * to go before the database is closed.
 */
#include "foundations/core/SQLiteDatabase.h"

#include <functional>

#include <gtest/gtest.h>

#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {
const char kNotOpen[] = " unable to open database due to initialization problem";

// A database made by the sqlite3 command, not by the code under test.
class SQLiteDatabaseTest : public ::testing::Test
{
protected:
  // The rows get ids 1 to 6 in this order. Some names are near misses: 100% and 1000, or a_b and
  // axb, would be mixed up if % or _ worked as wildcards.
  void SetUp() override
  {
    path_ = folder_.File("patients.db");
    Sql("CREATE TABLE patient(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, birth TEXT);"
        "CREATE TABLE empty(x INTEGER);"
        "INSERT INTO patient(name, birth) VALUES"
        " ('O''Brien%_x', '19700101'), ('O''BrienXYx', NULL), ('100%', '19800202'),"
        " ('1000', '19900303'), ('a_b', NULL), ('axb', NULL);");
    // The error text outlives a database object, so what an earlier test left must be cleared.
    SQLite::clearLastError();
  }

  std::string Sql(const std::string& statements)
  {
    const std::string script = folder_.Write("script.sql", statements);
    const velor::testing::ProgramResult result = velor::testing::RunProgram(
        {"sqlite3", path_}, velor::testing::ProgramOptions().SeparateErrors().Input(script));
    EXPECT_TRUE(result.Succeeded()) << statements << ": " << result.errors;
    return result.output;
  }

  velor::testing::TempSystemRoot folder_;
  std::string path_;
};

TEST_F(SQLiteDatabaseTest, CodeNames)
{
  // Codes 0 and 1 give the same name, and numbers outside the known ones give UNKNOWN. A message
  // with code 0 does not use that name but says no message, as the check after the loop shows.
  const struct
  {
    int32_t code;
    const char* name;
  } cases[] = {{0, "SQLITE_ERROR"},     {1, "SQLITE_ERROR"},       {5, "SQLITE_BUSY"},
               {14, "SQLITE_CANTOPEN"}, {19, "SQLITE_CONSTRAINT"}, {26, "SQLITE_NOTADB"},
               {27, "UNKNOWN"},         {99, "UNKNOWN"},           {100, "SQLITE_ROW"},
               {101, "SQLITE_DONE"},    {102, "UNKNOWN"},          {-1, "UNKNOWN"}};
  for (const auto& c : cases)
    EXPECT_EQ(SQLite::DatabaseException::getCodeName(c.code), c.name) << c.code;
  EXPECT_EQ(SQLite::DatabaseException(" ctx ", "why").getMessage(),
            " ctx [0] : [no message] : why\n");
}

TEST_F(SQLiteDatabaseTest, ReadsRowsAndColumns)
{
  SQLite::Database db;
  EXPECT_TRUE(db.close()) << "never opened";
  db.setFileName(path_);
  ASSERT_TRUE(db.open());
  EXPECT_TRUE(db.isOpen());
  EXPECT_TRUE(db.setBusyTimeout(1000));
  EXPECT_EQ(db.executeScalarQuery("SELECT COUNT(*) FROM patient"), 6);
  EXPECT_EQ(db.executeScalarQuery("SELECT COUNT(*) FROM empty"), 0);
  EXPECT_EQ(SQLite::getLastError(), "");

  SQLite::Query query;
  ASSERT_TRUE(db.executeQuery("SELECT id, name, birth FROM patient ORDER BY id", query));
  EXPECT_EQ(query.getColumnCount(), 3);
  std::vector<std::string> names;
  // After executeQuery the query already stands on the first row, so the loop tests for the end
  // before reading and steps afterwards.
  while (!query.isAtEnd()) {
    names.push_back(query.getStringValue(1));
    // Row 2 was stored with a NULL birth. Its text reads as empty, so isNullValue is needed to
    // tell it from a stored empty text.
    if (query.getIntValue(0) == 2) {
      EXPECT_EQ(query.getStringValue(2), "");
      EXPECT_TRUE(query.isNullValue(2));
    }
    ASSERT_TRUE(query.nextRecord());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"O'Brien%_x", "O'BrienXYx", "100%", "1000", "a_b", "axb"}));
  EXPECT_EQ(SQLite::getLastError(), "") << "NULL reads as the empty text without error";
  EXPECT_EQ(query.getStringValue(0), "") << "at the end";

  SQLite::Query none;
  ASSERT_TRUE(db.executeQuery("SELECT id FROM patient WHERE 0", none));
  EXPECT_TRUE(none.isAtEnd());
  SQLite::Query moved = std::move(none);
  EXPECT_TRUE(moved.isAtEnd());
  EXPECT_EQ(moved.getColumnCount(), 1);
}

TEST_F(SQLiteDatabaseTest, ValuesAreBoundNeverPasted)
{
  SQLite::Database db;
  db.setFileName(path_);
  ASSERT_TRUE(db.open());

  // Quote, '%' and '_' in a bound value match only themselves, with = and with instr.
  SQLite::PreparedStmt select = db.prepareStatement(
      "SELECT name FROM patient WHERE name = ?1 OR instr(name, ?2) > 0 ORDER BY id");
  ASSERT_TRUE(select.isValid());
  // Parameters are numbered from 1, while result columns are counted from 0.
  EXPECT_EQ(select.getParameterCount(), 2);
  // Each case pairs the value for = with the one for instr. The percent sign is found in rows 1
  // and 3 and the underscore in rows 1 and 5, because instr looks for the character itself. The
  // byte 01 occurs in no name, so there only equality can match.
  const struct
  {
    const char* equal;
    const char* part;
    std::vector<std::string> rows;
  } cases[] = {
      {"O'Brien%_x", "\x01", {"O'Brien%_x"}},
      {"O'Brien%", "%", {"O'Brien%_x", "100%"}},
      {"a_b", "_", {"O'Brien%_x", "a_b"}},
      {"' OR '1'='1", "' OR 1=1 --", {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(select.setStringParameter(1, c.equal));
    ASSERT_TRUE(select.setStringParameter(2, c.part));
    SQLite::Query rows;
    ASSERT_TRUE(select.executeQuery(rows)) << SQLite::getLastError();
    std::vector<std::string> found;
    while (!rows.isAtEnd()) {
      found.push_back(rows.getStringValue(0));
      ASSERT_TRUE(rows.nextRecord());
    }
    EXPECT_EQ(found, c.rows) << c.equal;
  }

  // Values written through the statement, read back by the sqlite3 command.
  SQLite::PreparedStmt insert =
      db.prepareStatement("INSERT INTO patient(id, name, birth) VALUES (?, ?, ?)");
  const std::string hostile = "x'); DROP TABLE patient; --";
  ASSERT_TRUE(insert.setInt64Parameter(1, 5000000000LL));
  ASSERT_TRUE(insert.setStringParameter(2, hostile));
  ASSERT_TRUE(insert.setNullParameter(3));
  int32_t changes = -1;
  ASSERT_TRUE(insert.execute(changes)) << SQLite::getLastError();
  EXPECT_EQ(changes, 1);
  // Only the low 32 bits of the row id come back: 5000000000 minus 4294967296 is 705032704.
  EXPECT_EQ(db.lastInsertRowId(), static_cast<int32_t>(5000000000LL & 0xFFFFFFFF));
  ASSERT_TRUE(insert.setIntegerParameter(1, 7));
  ASSERT_TRUE(insert.setStringParameter(2, "seven"));
  ASSERT_TRUE(insert.setStringParameter(3, "20000101"));
  ASSERT_TRUE(insert.execute(changes));
  // Empty statements take the place of the live ones, because close fails while a statement is
  // open.
  select = SQLite::PreparedStmt();
  insert = SQLite::PreparedStmt();
  ASSERT_TRUE(db.close());
  // quote prints NULL as a bare word and doubles the quote inside a text, which shows that the
  // value with SQL in it was stored as data.
  EXPECT_EQ(Sql("SELECT id, quote(name), quote(birth) FROM patient WHERE id > 6 ORDER BY id;"),
            "7|'seven'|'20000101'\n5000000000|'x''); DROP TABLE patient; --'|NULL\n");
}

TEST_F(SQLiteDatabaseTest, FailureTextsAndCodes)
{
  SQLite::Database db;
  db.setFileName(path_);
  ASSERT_TRUE(db.open());
  struct Case
  {
    const char* what;
    std::function<bool()> run;
    std::string message;
  };
  const Case cases[] = {
      {"constraint",
       [&] {
         // The name 1000 already stands in row 4, so the UNIQUE rule rejects the insert.
         SQLite::PreparedStmt s = db.prepareStatement("INSERT INTO patient(name) VALUES (?)");
         int32_t changes = 0;
         return s.setStringParameter(1, "1000") && s.execute(changes);
       },
       " executing statement [19] : [SQLITE_CONSTRAINT] : UNIQUE constraint failed: "
       "patient.name\n"},
      {"syntax",
       [&] {
         // executeQuery reports the bad text under code 21, while the failed prepare in the next
         // case gives code 1.
         SQLite::Query q;
         return db.executeQuery("SELEC name FROM patient", q);
       },
       " executing query <SELEC name FROM patient> [21] : [SQLITE_MISUSE] : near \"SELEC\": "
       "syntax error\n"},
      {"prepare", [&] { return db.prepare("SELECT nope FROM patient") != nullptr; },
       "preparing query <SELECT nope FROM patient> [1] : [SQLITE_ERROR] : no such column: nope\n"},
      {"no row", [&] { return db.executeScalarQuery("SELECT id FROM patient WHERE 0") != 0; },
       " executeScalarQuery <SELECT id FROM patient WHERE 0> [0] : [no message] :  No row "
       "returned \n"},
      {"select executed",
       [&] {
         // execute expects a statement that yields no rows; when one arrives the call fails with
         // code 100.
         SQLite::PreparedStmt s = db.prepareStatement("SELECT id FROM patient");
         int32_t changes = 0;
         return s.execute(changes);
       },
       " executing statement [100] : [SQLITE_ROW] : another row available\n"},
      {"bad index",
       [&] {
         SQLite::PreparedStmt s = db.prepareStatement("SELECT ?");
         // Index 2 with one parameter gets the integer setter's own text and code 0. The string
         // setter in the next case passes on SQLite's range error for index 0.
         return s.setIntegerParameter(2, 1);
       },
       "setting integer parameter[0] : [no message] : bad index\n"},
      {"index zero",
       [&] {
         SQLite::PreparedStmt s = db.prepareStatement("SELECT ?");
         return s.setStringParameter(0, "x");
       },
       " setting string parameter [25] : [SQLITE_RANGE] : column index out of range\n"},
      {"bad statement",
       [&] {
         // Preparing fails first, but the setter called on the invalid statement leaves its own
         // reason as the last one.
         SQLite::PreparedStmt s = db.prepareStatement("SELECT broken(");
         return s.setNullParameter(1);
       },
       " setting null parameter [0] : [no message] : bad statement\n"},
      {"bad column",
       [&] {
         SQLite::Query q;
         db.executeQuery("SELECT name FROM patient", q);
         return !q.getStringValue(-1).empty();
       },
       "getStringValue[0] : [no message] : bad column index\n"},
      {"no statement",
       [&] {
         SQLite::Query q;
         // An empty query gives 0 for the column, so nextRecord runs too and its text is the one
         // that remains.
         return q.getIntValue(0) != 0 || q.nextRecord();
       },
       "nextRecord[0] : [no message] : bad statement\n"},
  };
  for (const Case& c : cases) {
    SQLite::clearLastError();
    EXPECT_FALSE(c.run()) << c.what;
    EXPECT_EQ(SQLite::getLastError(), c.message) << c.what;
  }

  // A connection with a live statement does not close and stays usable.
  {
    // The statement ends with this block, which lets the close after it succeed.
    SQLite::PreparedStmt live = db.prepareStatement("SELECT 1");
    EXPECT_FALSE(db.close());
    EXPECT_EQ(SQLite::getLastError(),
              " closing database file " + path_ +
                  " [5] : [SQLITE_BUSY] : unable to close due to unfinalized statements or "
                  "unfinished backups\n");
    EXPECT_TRUE(db.isOpen());
  }
  EXPECT_TRUE(db.close());
  EXPECT_FALSE(db.isOpen());
}

TEST_F(SQLiteDatabaseTest, FailuresOfTheConnection)
{
  SQLite::Database closed;
  closed.setFileName(path_);
  EXPECT_FALSE(closed.setBusyTimeout(10));
  EXPECT_EQ(SQLite::getLastError(),
            std::string("executing setBusyTimeout [0] : [no message] : ") + kNotOpen + "\n");
  SQLite::Query q;
  EXPECT_FALSE(closed.executeQuery("SELECT 1", q));
  EXPECT_EQ(SQLite::getLastError(),
            std::string("executing query <SELECT 1> [0] : [no message] : ") + kNotOpen + "\n");
  EXPECT_EQ(closed.executeScalarQuery("SELECT 1"), 0);
  EXPECT_FALSE(closed.prepareStatement("SELECT 1").isValid());
  int32_t changes = 0;
  // A statement from a closed connection reports bad database, not the bad statement seen after a
  // failed prepare.
  EXPECT_FALSE(closed.prepareStatement("SELECT 1").execute(changes));
  EXPECT_EQ(SQLite::getLastError(), " executing statement [0] : [no message] : bad database\n");

  SQLite::Database missing;
  // SQLite can create a missing file but not the folders above it, hence code 14.
  const std::string nowhere = folder_.File("no/such/folder/x.db");
  missing.setFileName(nowhere);
  EXPECT_FALSE(missing.open());
  EXPECT_FALSE(missing.isOpen());
  EXPECT_EQ(SQLite::getLastError(), " opening database file " + nowhere +
                                        " [14] : [SQLITE_CANTOPEN] : unable to open database "
                                        "file\n");

  SQLite::Database text;
  text.setFileName(folder_.Write("notes.txt", std::string(4096, 'x')));
  ASSERT_TRUE(text.open()) << "the file is read on first use";
  // The file has no SQLite header. The scalar query answers with its usual text for a missing row
  // and code 0; the prepare below gives the reason, code 26.
  EXPECT_EQ(text.executeScalarQuery("SELECT COUNT(*) FROM sqlite_master"), 0);
  EXPECT_EQ(SQLite::getLastError(),
            " executeScalarQuery <SELECT COUNT(*) FROM sqlite_master> [0] : "
            "[no message] :  No row returned \n");
  EXPECT_EQ(text.prepare("SELECT 1 FROM t"), nullptr);
  EXPECT_EQ(SQLite::getLastError(),
            "preparing query <SELECT 1 FROM t> [26] : [SQLITE_NOTADB] : file is not a database\n");
}
} // namespace
