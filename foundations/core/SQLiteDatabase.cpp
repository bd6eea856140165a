/*
 * Opens and closes one SQLite connection and hands out statements, cursors and single numbers from
 * it. open and close keep open_ and connection_ in step, and isOpen tests both. prepare compiles
 * the SQL; executeQuery and prepareStatement pass its statement on to a Query or a PreparedStmt,
 * and executeScalarQuery reads through such a Query. Statements handed out must be finalized
 * before close can succeed.
 */
#include "foundations/core/SQLiteDatabase.h"

#include <sqlite3.h>

#include "platform/win32/FileOps.h"

namespace SQLite {
namespace {
const char kNotOpen[] = " unable to open database due to initialization problem";
}

void Database::ConnectionCloser::operator()(sqlite3* connection) const
{
  // Last resort when close failed: the library frees the connection once its statements are
  // finalized.
  sqlite3_close_v2(connection);
}

Database::Database()
{
  // The setting is process-wide and applies to connections opened afterwards, so it is made before
  // open can run.
  sqlite3_enable_shared_cache(1);
}

Database::~Database()
{
  // If statements are still alive this records an error and keeps the handle, which
  // ConnectionCloser then disposes of.
  close();
}

bool Database::open()
{
  sqlite3* handle = nullptr;
  // A drive path names the file below the system root; ":memory:" and "" stay as they are.
  const int result = sqlite3_open(win32::NativePath(fileName_).c_str(), &handle);
  // SQLite usually hands back a handle even when opening fails. It is owned from here on, so the
  // failure path can read its message and then close it.
  connection_.reset(handle);
  open_ = result == SQLITE_OK;
  if (!open_) {
    recordError(
        DatabaseException(" opening database file " + fileName_ + " ",
                          handle != nullptr ? sqlite3_errcode(handle) : result,
                          handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result)));
    connection_.reset();
  }
  return open_;
}

bool Database::close()
{
  if (!isOpen())
    return true;
  // On success the library has freed the handle, so the pointer is released below without running
  // the deleter, which would close it a second time. On failure the connection remains usable.
  const int result = sqlite3_close(connection_.get());
  if (result != SQLITE_OK) {
    recordError(DatabaseException(" closing database file " + fileName_ + " ",
                                  sqlite3_errcode(connection_.get()),
                                  sqlite3_errmsg(connection_.get())));
    return false;
  }
  (void)connection_.release();
  open_ = false;
  return true;
}

bool Database::setBusyTimeout(int32_t milliseconds)
{
  static const char context[] = "executing setBusyTimeout ";
  if (!isOpen()) {
    recordError(DatabaseException(context, kNotOpen));
    return false;
  }
  const int result = sqlite3_busy_timeout(connection_.get(), milliseconds);
  if (result != SQLITE_OK) {
    recordError(DatabaseException(context, result, sqlite3_errmsg(connection_.get())));
    return false;
  }
  return true;
}

StatementHandle Database::prepare(const std::string& sql)
{
  const std::string context = "preparing query <" + sql + "> ";
  if (!isOpen()) {
    recordError(DatabaseException(context, kNotOpen));
    return StatementHandle();
  }
  sqlite3_stmt* statement = nullptr;
  // The tail argument is null, so SQL after the first statement is ignored. Blank or comment-only
  // text gives SQLITE_OK with a null statement, hence a null handle with no error recorded.
  const int result = sqlite3_prepare_v2(connection_.get(), sql.c_str(),
                                        static_cast<int>(sql.size()), &statement, nullptr);
  StatementHandle handle(statement);
  if (result != SQLITE_OK) {
    recordError(DatabaseException(context, sqlite3_errcode(connection_.get()),
                                  sqlite3_errmsg(connection_.get())));
    handle.reset();
  }
  return handle;
}

bool Database::executeQuery(const std::string& sql, Query& out)
{
  if (!isOpen()) {
    recordError(DatabaseException("executing query <" + sql + "> ", kNotOpen));
    return false;
  }
  StatementHandle statement = prepare(sql);
  // The first step is taken here, so the Query starts on a row or at its end. After a failed
  // prepare the statement is null, and sqlite3_step answers SQLITE_MISUSE, which leads to the
  // failure path.
  const int result = sqlite3_step(statement.get());
  if (result == SQLITE_DONE || result == SQLITE_ROW) {
    // Ownership moves to the cursor: the final true makes it finalize the statement.
    out = Query(statement.release(), connection_.get(), result == SQLITE_DONE, true);
    return true;
  }
  // The text is copied before the statement is finalized, since that call may change or free the
  // connection's message.
  const std::string message = sqlite3_errmsg(connection_.get());
  statement.reset();
  recordError(DatabaseException(" executing query <" + sql + "> ", result, message));
  return false;
}

int32_t Database::executeScalarQuery(const std::string& sql)
{
  if (!isOpen()) {
    recordError(DatabaseException("executing executeScalarQuery <" + sql + "> ", kNotOpen));
    return 0;
  }
  const std::string context = " executeScalarQuery <" + sql + "> ";
  // The local cursor finalizes its statement on return, so a scalar query leaves nothing behind
  // that would block close.
  Query query;
  executeQuery(sql, query);
  if (query.isAtEnd()) {
    recordError(DatabaseException(context, " No row returned "));
    return 0;
  }
  if (query.getColumnCount() <= 0) {
    recordError(DatabaseException(context, " No column returned "));
    return 0;
  }
  return query.getIntValue(0);
}

PreparedStmt Database::prepareStatement(const std::string& sql)
{
  // After a failed prepare the result is still an object, but isValid answers false and its
  // operations refuse to run.
  return PreparedStmt(connection_.get(), prepare(sql));
}

int32_t Database::lastInsertRowId()
{
  if (!isOpen())
    return 0;
  return static_cast<int32_t>(sqlite3_last_insert_rowid(connection_.get()));
}
} // namespace SQLite
