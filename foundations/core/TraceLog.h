#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundations/core/Mutex.h"

// Process-wide (per loaded module) trace log: a trace call formats one message, the manager
// filters it by per-identifier level masks, hands it to every registered outputter, keeps the
// last ten ERROR messages and always offers it to a debugger outputter.
//
//   VX_TRACE(TraceLog::ERROR)("Cannot open %s", path.c_str());
#define VX_TRACE(level)                                                                            \
  ::TraceLog::Formatter(__FILE__, __LINE__, static_cast<int32_t>(::TraceLog::Id::NONE),            \
                        static_cast<int32_t>(level))

namespace TraceLog {

// Level bits: a message carries one, a mask any combination.
enum Level : int32_t
{
  NONE = 0,
  USER = 1,
  WARNING = 2,
  ERROR = 4,
  INFORMATION = 8,
  DEBUG = 16,
  ALL = -1,
};

// Trace identifiers (coarse channels); every trace call of the system passes NONE.
enum class Id : int32_t
{
  NONE = 0,
  TRACE = 1,
  BUFFERTOOLS = 2,
  VXIMAGE = 3,
  VXVOLUME = 4,
  VXBUFFER2DTOOLS = 5,
  DICOM = 6,
  PLX3000 = 7,
  PANO = 8,
  VARIAN = 9,
  ACQVARIAN = 10,
};

constexpr int32_t kIdCount = 11;
constexpr int32_t kFormatBufferSize = 4096;
constexpr size_t kErrorHistorySize = 10;

// One trace record; a plain copyable value.
struct Message
{
  Message() = default;
  Message(std::string file, int32_t line, int32_t id, int32_t level);

  std::string file;
  int32_t line = -1;
  int32_t id = 0;
  int32_t level = 0;
  std::string text;
};

class Outputter;
class Manager;

// The object every trace call goes through: built as a temporary and called once.
class Formatter
{
public:
  Formatter(const char* file, int32_t line, int32_t id, int32_t level);

  // Formats the message (cut at 4095 characters and marked), dispatches it and returns the text.
  std::string operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const Message& GetMessage() const { return message_; }

private:
  Message message_;
};

class Manager
{
public:
  virtual ~Manager();

  // The module's manager, created on first call; null once module shutdown destroyed it.
  static Manager* Instance();
  // What module exit runs: marks the manager destroyed, closes and deletes every outputter.
  static void DestroyInstance();

  bool Dispatch(const Message& message);
  // Opens the outputter; on success the manager owns it, otherwise it is destroyed.
  bool AddOutputter(std::unique_ptr<Outputter> outputter);
  bool RemoveAllOutputters();
  bool OutputToAll(const Message& message);

  // Copies of the last ERROR messages, newest first.
  std::vector<Message> ErrorHistory();
  size_t OutputterCount();

  VemraDental::Mutex& Lock() { return lock_; }

private:
  Manager();
  std::vector<std::unique_ptr<Outputter>> outputters_;
  VemraDental::Mutex lock_;
  std::vector<Message> errorHistory_;
};

// Scoped lock on the manager; a null manager takes no lock.
class AutoLockLog
{
public:
  explicit AutoLockLog(Manager* manager);
  AutoLockLog(const AutoLockLog&) = delete;
  AutoLockLog& operator=(const AutoLockLog&) = delete;
  virtual ~AutoLockLog();

private:
  Manager* manager_;
};

void ResetLevelMasks();
bool IsEnabled(int32_t id, int32_t level);
inline bool IsLevelEnabled(int32_t id, int32_t level)
{
  return IsEnabled(id, level);
}
void EnableLevels(int32_t id, int32_t bits);
void DisableLevels(int32_t id, int32_t bits);

std::string LevelName(int32_t level);
std::string LevelText(int32_t level);
std::string IdName(int32_t id);
std::string IdText(int32_t id);
std::string Capitalize(const std::string& text);
std::string IntToText(int32_t value, int width = 0, char fill = ' ');

} // namespace TraceLog
