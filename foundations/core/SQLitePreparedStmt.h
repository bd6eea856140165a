// A prepared statement of the SQLite wrapper. Values are always bound as parameters (numbered
// from 1), never pasted into the SQL text.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/core/SQLiteQuery.h"

namespace SQLite {
class PreparedStmt
{
public:
  PreparedStmt() = default;
  // Takes the statement (null when preparing failed) of connection.
  PreparedStmt(sqlite3* connection, StatementHandle statement);
  PreparedStmt(PreparedStmt&&) noexcept = default;
  PreparedStmt& operator=(PreparedStmt&&) noexcept = default;
  virtual ~PreparedStmt() = default;

  bool isValid() const { return statement_ != nullptr; }
  int32_t getParameterCount() const { return parameterCount_; }

  bool setStringParameter(int32_t index, const std::string& text);
  bool setIntegerParameter(int32_t index, int32_t value);
  bool setInt64Parameter(int32_t index, int64_t value);
  bool setNullParameter(int32_t index);

  // Runs a statement that returns no row; changes receives the connection's change count.
  bool execute(int32_t& changes);
  // Runs a query with the bound parameters: out becomes a cursor on the first row (or at the
  // end). The cursor borrows the statement: it must not outlive this object, and binding or
  // running the statement again restarts it.
  bool executeQuery(Query& out);
  // Makes the statement ready to run again; the bound values stay.
  bool reset();
  bool clearBindings();

private:
  bool checkIndex(int32_t index, const char* context);
  bool checkRunnable(const char* context);
  // Checks the index, then binds through call; failures are recorded under the two contexts.
  template <typename BindCall>
  bool bind(int32_t index, const char* checkContext, const char* libraryContext, BindCall call);

  StatementHandle statement_;
  sqlite3* connection_ = nullptr;
  int32_t parameterCount_ = 0;
};
} // namespace SQLite
