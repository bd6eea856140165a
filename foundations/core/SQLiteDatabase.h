// A connection of the SQLite wrapper. No failure throws: every operation answers false, 0 or
// null and leaves its description as the last error text (SQLite::getLastError).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundations/core/SQLiteDatabaseException.h"
#include "foundations/core/SQLitePreparedStmt.h"
#include "foundations/core/SQLiteQuery.h"

namespace SQLite {
class Database
{
public:
  Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  virtual ~Database();

  // UTF-8; a drive path ("c:\x.db") names the file below the system root.
  void setFileName(const std::string& name) { fileName_ = name; }
  const std::string& getFileName() const { return fileName_; }
  bool isOpen() const { return open_ && connection_ != nullptr; }

  bool open();
  // False while statements of the connection are still alive; the connection then stays open.
  bool close();
  bool setBusyTimeout(int32_t milliseconds);

  // The prepared statement of the whole text, or null.
  StatementHandle prepare(const std::string& sql);
  // Prepares and steps once: out is a cursor on the first row, or at the end.
  bool executeQuery(const std::string& sql, Query& out);
  // The first column of the first row as an integer; 0 on failure.
  int32_t executeScalarQuery(const std::string& sql);
  PreparedStmt prepareStatement(const std::string& sql);
  int32_t lastInsertRowId();

private:
  struct ConnectionCloser
  {
    void operator()(sqlite3* connection) const;
  };

  std::string fileName_;
  bool open_ = false;
  std::unique_ptr<sqlite3, ConnectionCloser> connection_;
};
} // namespace SQLite
