/*
 * Binds values to a compiled statement and runs it, either to completion through execute or as a
 * cursor through executeQuery. The setters share bind, which lets checkIndex refuse a missing
 * statement or too high an index and then records any failure the library reports. The statement
 * is owned here but the connection is only borrowed, so it must stay open while this object is in
 * use.
 */
#include "foundations/core/SQLitePreparedStmt.h"

#include <sqlite3.h>

#include "foundations/core/SQLiteDatabaseException.h"

namespace SQLite {
namespace {
void RecordLibraryFailure(const char* context, int result, sqlite3* connection)
{
  recordError(
      DatabaseException(context, result, connection != nullptr ? sqlite3_errmsg(connection) : ""));
}
} // namespace

// Members initialize in declaration order, so statement_ is filled before the count is read from
// it; the argument is already empty by then. The count is the highest parameter number: "?1, ?3"
// gives 3.
PreparedStmt::PreparedStmt(sqlite3* connection, StatementHandle statement)
    : statement_(std::move(statement)), connection_(connection),
      parameterCount_(statement_ != nullptr ? sqlite3_bind_parameter_count(statement_.get()) : 0)
{
}

// Success has a side effect: the statement is rewound, which ends the reading of a cursor still
// borrowing it. Values bound to other parameters survive.
bool PreparedStmt::checkIndex(int32_t index, const char* context)
{
  if (statement_ == nullptr) {
    recordError(DatabaseException(context, "bad statement"));
    return false;
  }
  // Index 0 and below go to the library, which answers SQLITE_RANGE.
  if (index > parameterCount_) {
    recordError(DatabaseException(context, "bad index"));
    return false;
  }
  // A statement left standing in its rows by executeQuery takes new values only after a reset.
  sqlite3_reset(statement_.get());
  return true;
}

template <typename BindCall>
bool PreparedStmt::bind(int32_t index, const char* checkContext, const char* libraryContext,
                        BindCall call)
{
  if (!checkIndex(index, checkContext))
    return false;
  // Each setter passes its own library call, so the checks and error handling around it exist
  // once.
  const int result = call(statement_.get());
  if (result != SQLITE_OK) {
    RecordLibraryFailure(libraryContext, result, connection_);
    return false;
  }
  return true;
}

bool PreparedStmt::setStringParameter(int32_t index, const std::string& text)
{
  static const char context[] = " setting string parameter ";
  // The text up to its first zero byte, copied by the library.
  return bind(index, context, context, [&](sqlite3_stmt* statement) {
    return sqlite3_bind_text(statement, index, text.c_str(), -1, SQLITE_TRANSIENT);
  });
}

bool PreparedStmt::setIntegerParameter(int32_t index, int32_t value)
{
  // The wrapper's own refusals name this setter without the surrounding blanks.
  return bind(index, "setting integer parameter", " setting integer parameter ",
              [&](sqlite3_stmt* statement) { return sqlite3_bind_int(statement, index, value); });
}

bool PreparedStmt::setInt64Parameter(int32_t index, int64_t value)
{
  static const char context[] = " setting int64 parameter ";
  return bind(index, context, context,
              [&](sqlite3_stmt* statement) { return sqlite3_bind_int64(statement, index, value); });
}

bool PreparedStmt::setNullParameter(int32_t index)
{
  static const char context[] = " setting null parameter ";
  return bind(index, context, context,
              [&](sqlite3_stmt* statement) { return sqlite3_bind_null(statement, index); });
}

// A statement runs only on a connection and when it was prepared.
bool PreparedStmt::checkRunnable(const char* context)
{
  // The connection is tested first, so a statement prepared on a database that is not open reports
  // "bad database" rather than "bad statement".
  if (connection_ == nullptr) {
    recordError(DatabaseException(context, "bad database"));
    return false;
  }
  if (statement_ == nullptr) {
    recordError(DatabaseException(context, "bad statement"));
    return false;
  }
  return true;
}

bool PreparedStmt::execute(int32_t& changes)
{
  static const char context[] = " executing statement ";
  if (!checkRunnable(context))
    return false;
  const int result = sqlite3_step(statement_.get());
  // A row counts as failure too: a SELECT that finds one is recorded with code 100, SQLITE_ROW.
  // changes is then left as it was.
  if (result != SQLITE_DONE) {
    RecordLibraryFailure(context, result, connection_);
    sqlite3_reset(statement_.get());
    return false;
  }
  // The count belongs to the connection's latest INSERT, UPDATE or DELETE, so a statement such as
  // CREATE TABLE leaves an earlier count showing.
  changes = sqlite3_changes(connection_);
  // Without this rewind the statement would stay active after its run; the bound values are kept
  // for the next one.
  sqlite3_reset(statement_.get());
  return true;
}

bool PreparedStmt::executeQuery(Query& out)
{
  static const char context[] = " executing prepared query ";
  if (!checkRunnable(context))
    return false;
  // Rewinding first makes a repeated call start at the first row, even if an earlier cursor
  // stopped halfway.
  sqlite3_reset(statement_.get());
  const int result = sqlite3_step(statement_.get());
  if (result != SQLITE_ROW && result != SQLITE_DONE) {
    RecordLibraryFailure(context, result, connection_);
    sqlite3_reset(statement_.get());
    return false;
  }
  // The final false marks the cursor as a borrower, so destroying it leaves the statement alive
  // for further runs.
  out = Query(statement_.get(), connection_, result == SQLITE_DONE, false);
  return true;
}

bool PreparedStmt::reset()
{
  if (statement_ == nullptr) {
    recordError(DatabaseException(" resetting statement ", "bad statement"));
    return false;
  }
  // sqlite3_reset repeats the error of the last step rather than reporting one of its own, so its
  // result is not taken as a failure here.
  sqlite3_reset(statement_.get());
  return true;
}

bool PreparedStmt::clearBindings()
{
  if (statement_ == nullptr) {
    recordError(DatabaseException(" clearing parameters ", "bad statement"));
    return false;
  }
  // The parameters become NULL again. A failure the library reports here answers false without
  // recording an error.
  return sqlite3_clear_bindings(statement_.get()) == SQLITE_OK;
}
} // namespace SQLite
