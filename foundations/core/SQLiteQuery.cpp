/*
 * Walks the rows of a statement whose first step was already taken by the code that built the
 * cursor, so columns can be read at once and nextRecord moves on. Each column reader goes through
 * checkColumn, which guards against a missing statement, a bad index and the end of the rows. The
 * owner flag decides whether the cursor finalizes the statement or leaves that to the PreparedStmt
 * it came from.
 */
#include "foundations/core/SQLiteQuery.h"

#include <sqlite3.h>

#include "foundations/core/SQLiteDatabaseException.h"

namespace SQLite {
void StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
  sqlite3_finalize(statement);
}

Query::Query(sqlite3_stmt* statement, sqlite3* connection, bool atEnd, bool owner)
    : statement_(statement), connection_(connection),
      columnCount_(statement != nullptr ? sqlite3_column_count(statement) : 0), atEnd_(atEnd),
      owner_(owner)
{
}

Query::Query(Query&& other) noexcept
{
  *this = std::move(other);
}

Query& Query::operator=(Query&& other) noexcept
{
  // Without this test a self-move would finalize the very statement it is meant to keep.
  if (this == &other)
    return *this;
  finalize();
  statement_ = other.statement_;
  connection_ = other.connection_;
  columnCount_ = other.columnCount_;
  atEnd_ = other.atEnd_;
  owner_ = other.owner_;
  // Clearing the pointer is enough to disarm the source: finalize skips it, so the statement is
  // not freed twice, and the readers report "bad statement".
  other.statement_ = nullptr;
  return *this;
}

Query::~Query()
{
  finalize();
}

void Query::finalize()
{
  if (statement_ == nullptr || !owner_)
    return;
  // sqlite3_finalize frees the statement even when it reports the last step's failure.
  const int result = sqlite3_finalize(statement_);
  statement_ = nullptr;
  if (result != SQLITE_OK)
    recordError(DatabaseException(" closing query ", result,
                                  connection_ != nullptr ? sqlite3_errmsg(connection_) : ""));
}

bool Query::checkColumn(int32_t column, const char* context)
{
  if (statement_ == nullptr) {
    recordError(DatabaseException(context, "bad statement"));
    return false;
  }
  // Columns count from 0, unlike parameters: with 3 columns, 0 to 2 pass and 3 is refused.
  if (column < 0 || column > columnCount_ - 1) {
    recordError(DatabaseException(context, "bad column index"));
    return false;
  }
  // A cursor at its end stands on no row: its columns read as 0 and the empty text.
  return !atEnd_;
}

int32_t Query::getIntValue(int32_t column)
{
  if (!checkColumn(column, "getIntValue"))
    return 0;
  return sqlite3_column_int(statement_, column);
}

int64_t Query::getInt64Value(int32_t column)
{
  if (!checkColumn(column, "getInt64Value"))
    return 0;
  return sqlite3_column_int64(statement_, column);
}

std::string Query::getStringValue(int32_t column)
{
  if (!checkColumn(column, "getStringValue"))
    return std::string();
  // The text is fetched before its length because this call may convert the value, and the byte
  // count must describe the converted form. Using that count keeps zero bytes inside the text.
  const unsigned char* text = sqlite3_column_text(statement_, column);
  // SQL NULL arrives as a null pointer and reads as the empty text; isNullValue tells the two
  // apart.
  if (text == nullptr)
    return std::string();
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

bool Query::isNullValue(int32_t column)
{
  // A refused column and a cursor at its end count as null too.
  if (!checkColumn(column, "isNullValue"))
    return true;
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

bool Query::nextRecord()
{
  if (statement_ == nullptr) {
    recordError(DatabaseException("nextRecord", "bad statement"));
    return false;
  }
  const int result = sqlite3_step(statement_);
  // True means the step worked, not that a row is there: reaching the end also answers true, so a
  // loop must test isAtEnd.
  if (result == SQLITE_DONE) {
    atEnd_ = true;
    return true;
  }
  if (result == SQLITE_ROW) {
    atEnd_ = false;
    return true;
  }
  // A failed step leaves atEnd_ unchanged, so the false answer is the sign to stop.
  recordError(DatabaseException(" closing query ", result,
                                connection_ != nullptr ? sqlite3_errmsg(connection_) : ""));
  return false;
}
} // namespace SQLite
