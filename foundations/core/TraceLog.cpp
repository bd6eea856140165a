/*
 * Turns printf-style trace calls into messages and passes them to the registered outputters and
 * the debugger. A Formatter builds the text, takes the manager's lock and calls Dispatch, which
 * filters by the id's level mask, writes to the outputters and remembers errors. The single
 * Manager is created on first use and never again once destroyed; later trace calls still format
 * their text and reach the debugger. Methods lock again while their caller already holds the lock,
 * so the manager's mutex must allow re-entry by the same thread.
 */
#include "foundations/core/TraceLog.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "foundations/core/Outputter.h"
#include "foundations/core/OutputterDebugger.h"
#include "platform/win32/MessageBox.h"

namespace TraceLog {

namespace {

// Masks live beside the manager, not inside it, so filtering works without an instance.
std::array<std::atomic<int32_t>, kIdCount> gLevelMasks{};

// Owns the manager; changed under gManagerCreation, together with gManagerFast.
std::unique_ptr<Manager> gManager;
std::atomic<Manager*> gManagerFast{nullptr}; // read without the creation lock
// Set once and never cleared, which keeps Instance() from building a second manager during
// shutdown.
std::atomic<bool> gManagerDestroyed{false};
std::mutex gManagerCreation;

struct NamedValue
{
  int32_t value;
  std::string name;
};

// Built on first call rather than at load, so a trace made during another file's static
// initialisation finds it ready.
const std::array<NamedValue, 7>& LevelTable()
{
  static const std::array<NamedValue, 7> table = {{
      {NONE, Capitalize("NONE")},
      {USER, Capitalize("USER")},
      {WARNING, Capitalize("WARNING")},
      {ERROR, Capitalize("ERROR")},
      {INFORMATION, Capitalize("INFORMATION")},
      {DEBUG, Capitalize("DEBUG")},
      {ALL, Capitalize("ALL")},
  }};
  return table;
}

// The position in the table is the id, so the entries must stay in the order of the id values.
const std::array<std::string, kIdCount>& IdTable()
{
  static const std::array<std::string, kIdCount> table = {
      Capitalize("NONE"),    Capitalize("TRACE"),     Capitalize("BUFFERTOOLS"),
      Capitalize("VXIMAGE"), Capitalize("VXVOLUME"),  Capitalize("VXBUFFER2DTOOLS"),
      Capitalize("DICOM"),   Capitalize("PLX3000"),   Capitalize("PANO"),
      Capitalize("VARIAN"),  Capitalize("ACQVARIAN"),
  };
  return table;
}

// Looks for an exact value: a combination of level bits without an entry of its own gives null.
const NamedValue* FindLevel(int32_t level)
{
  for (const NamedValue& entry : LevelTable())
    if (entry.value == level)
      return &entry;
  return nullptr;
}

bool IsValidId(int32_t id)
{
  return id >= 0 && id < kIdCount;
}

// A message box nobody sees (the default handler) still leaves its text in the trace.
void TraceMessageBox(const std::string& text, const std::string& caption)
{
  VX_TRACE(USER)("Message box \"%s\": %s", caption.c_str(), text.c_str());
}

// Defined after the globals above, so it is constructed after them and destroyed before them; its
// destructor can still use the manager and the creation lock.
struct StartUp
{
  StartUp()
  {
    ResetLevelMasks();
    win32::SetMessageBoxLog(&TraceMessageBox);
  }
  // Module unload: no trace call made after this point may create a new manager.
  ~StartUp()
  {
    win32::SetMessageBoxLog(nullptr);
    Manager::DestroyInstance();
  }
} gStartUp;

} // namespace

Message::Message(std::string file, int32_t line, int32_t id, int32_t level)
    : file(std::move(file)), line(line), id(id), level(level)
{
}

// A null file becomes the empty text, since a std::string must not be built from a null pointer.
Formatter::Formatter(const char* file, int32_t line, int32_t id, int32_t level)
    : message_(file ? file : "", line, id, level)
{
}

// Returns the text as sent, truncation note included, even when the filter rejects the message or
// the manager is gone.
std::string Formatter::operator()(const char* format, ...)
{
  char buffer[kFormatBufferSize];
  // Leaves an empty text when format is null.
  buffer[0] = 0;
  buffer[kFormatBufferSize - 1] = 0;
  bool truncated = false;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    // The result is the length the whole output would have had, which is how truncation is
    // noticed; a failure gives a negative number and does not count as truncated.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Output of 4096 characters or more keeps its first 4095.
    truncated = written >= kFormatBufferSize;
    buffer[kFormatBufferSize - 1] = 0;
  }

  std::string text = buffer;
  if (truncated) {
    text += "...";
    text += " (truncated by TraceLog::Formatter::operator() when longer than ";
    text += IntToText(kFormatBufferSize);
    text += " bytes)";
  }
  message_.text = text;

  Manager* manager = Manager::Instance();
  // Held until the function returns, so the outputters and the debugger receive the records of
  // several threads in the same order. A null manager takes no lock.
  AutoLockLog lock(manager);
  if (manager != nullptr)
    manager->Dispatch(message_);
  // The debugger sink sees every record, filtered or not, also after module shutdown.
  OutputterDebugger debugger("", 0, 0);
  if (debugger.Open()) {
    debugger.Output(message_);
    debugger.Close();
  }
  return text;
}

Manager::Manager()
{
  // Creating the manager turns all levels on again, so levels disabled before the first Instance()
  // call do not stay disabled.
  ResetLevelMasks();
}

Manager::~Manager()
{
  RemoveAllOutputters();
  errorHistory_.clear();
}

// Once the manager exists, callers get it from the atomic pointer without locking. Otherwise the
// state is checked again under the creation lock, because another thread may have created or
// destroyed it meanwhile. Gives null after destruction.
Manager* Manager::Instance()
{
  if (Manager* manager = gManagerFast.load())
    return manager;
  if (gManagerDestroyed.load())
    return nullptr;
  std::lock_guard<std::mutex> creation(gManagerCreation);
  if (!gManager && !gManagerDestroyed.load()) {
    gManager.reset(new Manager());
    // Published after construction has finished, so the lock-free path cannot see a half-built
    // manager.
    gManagerFast.store(gManager.get());
    // Destroyed at exit, or when this module is unloaded, in reverse order of construction with
    // the other statics: a function-local static registers its destructor for this module, where
    // std::atexit would not be tied to the module under every runtime.
    struct Reaper
    {
      ~Reaper() { Manager::DestroyInstance(); }
    };
    // StartUp's destructor destroys the manager too; whichever comes second finds none and
    // returns.
    static Reaper reaper;
  }
  return gManager.get();
}

void Manager::DestroyInstance()
{
  std::unique_ptr<Manager> manager;
  {
    std::lock_guard<std::mutex> creation(gManagerCreation);
    gManagerDestroyed.store(true);
    gManagerFast.store(nullptr);
    // Moved to a local so that the teardown below runs without the creation lock.
    manager = std::move(gManager);
  }
  if (!manager)
    return;
  // Destroy under the manager's own lock so a trace call of another thread finishes first.
  manager->lock_.Enter();
  manager->RemoveAllOutputters();
  manager->errorHistory_.clear();
  // The lock must be released before the local pointer deletes the manager, and the mutex with it.
  // The destructor then finds the outputter list already empty.
  manager->lock_.Leave();
}

// A message stopped by the filter counts as success; false means that an outputter failed.
bool Manager::Dispatch(const Message& message)
{
  std::lock_guard<VemraDental::Mutex> guard(lock_);
  bool result = true;
  if (IsEnabled(message.id, message.level))
    result = OutputToAll(message);
  // Errors are remembered whether or not they passed the filter.
  if (message.level == ERROR) {
    // Newest first, so the entry dropped beyond the limit is the oldest. One is added at a time,
    // so removing one is enough.
    errorHistory_.insert(errorHistory_.begin(), message);
    if (errorHistory_.size() > kErrorHistorySize)
      errorHistory_.pop_back();
  }
  return result;
}

bool Manager::OutputToAll(const Message& message)
{
  std::lock_guard<VemraDental::Mutex> guard(lock_);
  bool result = true;
  // Output stands before && so that one failing outputter does not keep the message from the rest.
  for (const std::unique_ptr<Outputter>& outputter : outputters_)
    result = outputter->Output(message) && result;
  return result;
}

// Takes ownership in either case: an outputter that does not open is destroyed and false returned,
// so the list holds opened ones alone.
bool Manager::AddOutputter(std::unique_ptr<Outputter> outputter)
{
  if (!outputter)
    return false;
  std::lock_guard<VemraDental::Mutex> guard(lock_);
  if (!outputter->Open())
    return false;
  outputters_.push_back(std::move(outputter));
  return true;
}

bool Manager::RemoveAllOutputters()
{
  std::lock_guard<VemraDental::Mutex> guard(lock_);
  bool result = true;
  for (std::unique_ptr<Outputter>& outputter : outputters_) {
    // Close comes first in the condition, so each outputter is closed even after an earlier
    // failure.
    result = outputter->Close() && result;
    outputter.reset();
  }
  outputters_.clear();
  return result;
}

// Returns a copy, newest error first, which the caller can read without the lock.
std::vector<Message> Manager::ErrorHistory()
{
  std::lock_guard<VemraDental::Mutex> guard(lock_);
  return errorHistory_;
}

size_t Manager::OutputterCount()
{
  std::lock_guard<VemraDental::Mutex> guard(lock_);
  return outputters_.size();
}

AutoLockLog::AutoLockLog(Manager* manager) : manager_(manager)
{
  if (manager_ != nullptr)
    manager_->Lock().Enter();
}

AutoLockLog::~AutoLockLog()
{
  if (manager_ != nullptr)
    manager_->Lock().Leave();
}

void ResetLevelMasks()
{
  for (std::atomic<int32_t>& mask : gLevelMasks)
    mask.store(ALL);
}

bool IsEnabled(int32_t id, int32_t level)
{
  if (!IsValidId(id))
    return false;
  // Every bit of level must be set in the mask: with mask 5, level 4 passes, but level 6 does not,
  // as 5 & 6 is 4.
  return (gLevelMasks[id].load() & level) == level;
}

void EnableLevels(int32_t id, int32_t bits)
{
  if (IsValidId(id))
    gLevelMasks[id].fetch_or(bits);
}

void DisableLevels(int32_t id, int32_t bits)
{
  if (IsValidId(id))
    gLevelMasks[id].fetch_and(~bits);
}

std::string LevelName(int32_t level)
{
  if (const NamedValue* entry = FindLevel(level))
    return entry->name;
  return "unknown tracelog level " + IntToText(level);
}

// Gives "Level(number,Name)", or "Level(number)" for a value without a name.
std::string LevelText(int32_t level)
{
  std::string text = "Level(" + IntToText(level);
  if (FindLevel(level) != nullptr) {
    text += ',';
    text += LevelName(level);
  }
  return text + ")";
}

std::string IdName(int32_t id)
{
  if (IsValidId(id))
    return IdTable()[id];
  return "unknown tracelog id " + IntToText(id);
}

// IdText(1) gives "Id(1,Trace)", and IdText(-1) gives "Id(-1)".
std::string IdText(int32_t id)
{
  std::string text = "Id(" + IntToText(id);
  if (IsValidId(id)) {
    text += ',';
    text += IdName(id);
  }
  return text + ")";
}

// Lowers everything before raising the first character: "PLX3000" becomes "Plx3000".
std::string Capitalize(const std::string& text)
{
  std::string copy = text;
  for (char& c : copy)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!copy.empty())
    copy[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(copy[0])));
  return copy;
}

// width is a minimum, and 0 or less means no padding. The fill goes in front, before a sign too:
// width 3 with '0' turns 7 into "007" and -7 into "0-7".
std::string IntToText(int32_t value, int width, char fill)
{
  std::ostringstream stream;
  if (width > 0) {
    stream.fill(fill);
    stream.width(width);
  }
  stream << value;
  return stream.str();
}

} // namespace TraceLog
