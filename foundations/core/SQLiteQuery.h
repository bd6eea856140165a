// A forward-only result cursor of the SQLite wrapper.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {
struct StatementFinalizer
{
  void operator()(sqlite3_stmt* statement) const;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

class Query
{
public:
  Query() = default;
  // A cursor on statement; with owner set it finalizes the statement. The statement has been
  // stepped once: atEnd tells whether that step found a row.
  Query(sqlite3_stmt* statement, sqlite3* connection, bool atEnd, bool owner);
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  // Moving hands the statement over; the source is left without one.
  Query(Query&& other) noexcept;
  Query& operator=(Query&& other) noexcept;
  virtual ~Query();

  int32_t getIntValue(int32_t column);
  int64_t getInt64Value(int32_t column);
  // The empty text for SQL NULL.
  std::string getStringValue(int32_t column);
  bool isNullValue(int32_t column);
  // Steps to the next row; true at a row and at the end (then isAtEnd), false on failure.
  bool nextRecord();

  bool isAtEnd() const { return atEnd_; }
  int32_t getColumnCount() const { return columnCount_; }

private:
  // True when column is readable on the current row; records the failure otherwise.
  bool checkColumn(int32_t column, const char* context);
  void finalize();

  sqlite3_stmt* statement_ = nullptr;
  sqlite3* connection_ = nullptr;
  int32_t columnCount_ = 0;
  bool atEnd_ = true;
  bool owner_ = true;
};
} // namespace SQLite
