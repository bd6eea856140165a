// The description of one failure of the SQLite wrapper, and the process-wide last error text.
#pragma once

#include <cstdint>
#include <string>

namespace SQLite {
class DatabaseException
{
public:
  // A failure the wrapper found itself: code 0, code name "no message".
  DatabaseException(std::string context, std::string detail);
  // A failure the library reported.
  DatabaseException(std::string context, int32_t code, std::string detail);
  virtual ~DatabaseException() = default;

  static std::string getCodeName(int32_t code);

  // Context, "[code] : [code name] : ", detail and a line break.
  std::string getMessage() const;
  int32_t getCode() const { return code_; }

private:
  std::string codeName_;
  std::string context_;
  std::string detail_;
  int32_t code_;
};

// Replaces the last error text with the failure's message.
void recordError(const DatabaseException& failure);
// The message of the latest failure of any connection in the process.
std::string getLastError();
void clearLastError();
} // namespace SQLite
