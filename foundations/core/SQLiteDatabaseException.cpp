/*
 * Turns a failure into one line of text and keeps the latest one for the whole process.
 * recordError replaces the stored text under the mutex that getLastError and clearLastError also
 * take. Since threads and connections share it, a later failure overwrites an earlier one.
 */
#include "foundations/core/SQLiteDatabaseException.h"

#include <mutex>

namespace SQLite {
namespace {
std::mutex& LastErrorLock()
{
  // A local static is built on first use, and C++ makes that initialization thread-safe.
  static std::mutex lock;
  return lock;
}

std::string& LastErrorText()
{
  static std::string text;
  return text;
}
} // namespace

DatabaseException::DatabaseException(std::string context, std::string detail)
    : codeName_("no message"), context_(std::move(context)), detail_(std::move(detail)), code_(0)
{
}

DatabaseException::DatabaseException(std::string context, int32_t code, std::string detail)
    : codeName_(getCodeName(code)), context_(std::move(context)), detail_(std::move(detail)),
      code_(code)
{
}

std::string DatabaseException::getCodeName(int32_t code)
{
  // The code is the index: 5 gives SQLITE_BUSY and 26, the last entry, SQLITE_NOTADB. An extended
  // code such as 261 gives UNKNOWN.
  static const char* const names[] = {
      "SQLITE_ERROR",    "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
      "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
      "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
      "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
      "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
      "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
      "SQLITE_FORMAT",   "SQLITE_RANGE",     "SQLITE_NOTADB"};
  if (code >= 0 && code < static_cast<int32_t>(sizeof(names) / sizeof(names[0])))
    return names[code];
  if (code == 100)
    return "SQLITE_ROW";
  if (code == 101)
    return "SQLITE_DONE";
  return "UNKNOWN";
}

std::string DatabaseException::getMessage() const
{
  // Code 5 with context "closing " and detail "busy" gives "closing [5] : [SQLITE_BUSY] : busy"
  // and a line break.
  return context_ + "[" + std::to_string(code_) + "] : [" + codeName_ + "] : " + detail_ + "\n";
}

void recordError(const DatabaseException& failure)
{
  const std::string message = failure.getMessage();
  std::lock_guard<std::mutex> guard(LastErrorLock());
  LastErrorText() = message;
}

std::string getLastError()
{
  std::lock_guard<std::mutex> guard(LastErrorLock());
  // The copy is made before the guard is released, so the caller's text cannot change under it.
  return LastErrorText();
}

void clearLastError()
{
  std::lock_guard<std::mutex> guard(LastErrorLock());
  LastErrorText().clear();
}
} // namespace SQLite
