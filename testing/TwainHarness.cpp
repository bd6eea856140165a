/*
 * Loads a TWAIN source manager and a private copy of a source module, then drives them as
 * applications would: open the manager, open the source, register a callback, enable, transfer,
 * disable, close. Calls normally go through the manager's DSM_Entry, while Direct enters the
 * source itself. Messages come back through RecordMessage into process-wide maps keyed by the
 * application's identity Id, and the waiting methods watch those maps under one lock. Images for
 * the source to acquire are staged as files in a folder named by an environment variable.
 */
#include "testing/TwainHarness.h"
#include "testing/RunProgram.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// The source sends its messages from its acquisition thread: the record is shared with the
// test's thread.
std::mutex theMessageLock;
std::condition_variable theMessageArrived;
// Messages per application Id in order of arrival. Entries are only appended while a harness
// lives, so an index into the list stays meaningful to WaitForMessage.
std::map<TW_UINT32, std::vector<TW_UINT16>> theDeliveredMessages;
std::map<TW_UINT32, TwainHarness::MessageHandler> theMessageHandlers;
// Handlers still at work, per application: a wait for a message ends only after them.
std::map<TW_UINT32, int> theRunningHandlers;

// The callback handed to the manager by RegisterCallback. Only DG_CONTROL / DAT_NULL messages with
// a destination are recorded; others are answered with success and dropped.
TW_UINT16 RecordMessage(TW_IDENTITY* /*origin*/, TW_IDENTITY* destination, TW_UINT32 dataGroup,
                        TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF /*data*/)
{
  if (destination == nullptr || dataGroup != DG_CONTROL || dataArgumentType != DAT_NULL) {
    return TWRC_SUCCESS;
  }
  // The handler is copied under the lock and run without it: the mutex is not recursive, so a
  // handler that calls MessagesFor or Enable would otherwise deadlock.
  TwainHarness::MessageHandler handler;
  {
    std::lock_guard<std::mutex> guard(theMessageLock);
    theDeliveredMessages[destination->Id].push_back(message);
    const auto found = theMessageHandlers.find(destination->Id);
    if (found != theMessageHandlers.end()) {
      handler = found->second;
      // Counted in the same locked step that records the message, so a waiter cannot see the
      // message and miss that its handler is still to run.
      ++theRunningHandlers[destination->Id];
    }
  }
  // The application's own work, which may call the source again, runs before the test hears of
  // the message.
  if (handler) {
    handler(message);
  }
  // Told under the lock: the source's thread may be detached, and only the lock orders its
  // last touch of the condition before the condition's end.
  std::lock_guard<std::mutex> guard(theMessageLock);
  if (handler) {
    --theRunningHandlers[destination->Id];
  }
  theMessageArrived.notify_all();
  return TWRC_SUCCESS;
}

// Long enough for any staged acquisition under the sanitizers, short enough to end a test
// whose source never answers.
constexpr auto kMessageWait = std::chrono::seconds(30);

// Takes the array by reference so that sizeof gives the field's size and not a pointer's. Longer
// text is cut, and the last byte stays zero as the terminator.
void SetText(TW_STR32& field, const char* text)
{
  std::memset(field, 0, sizeof field);
  std::strncpy(field, text, sizeof field - 1);
}

// A fresh temporary folder for one harness.
std::filesystem::path MakeTestFolder(const std::string& tag)
{
  // The process id separates test programs running in parallel, the counter separates harnesses
  // within one: velor-twain-harness-4711-0, then -1. A folder left by an earlier process with the
  // same id is removed first.
  static std::atomic<int> counter{0};
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("velor-twain-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

} // namespace

// Gives -1 for a program that did not start, timed out or ended by a signal. The output is handed
// over in those cases too, and it includes standard error, since the default options merge the
// two.
int RunCommand(const std::vector<std::string>& argv, std::string* output)
{
  const velor::testing::ProgramResult result = velor::testing::RunProgram(argv);
  if (output != nullptr) {
    *output = result.output;
  }
  return result.started && !result.timedOut ? result.exitCode : -1;
}

TwainHarness::TwainHarness(const std::filesystem::path& modulePath,
                           const std::filesystem::path& managerPath)
{
  folder_ = MakeTestFolder("harness");
  sourceFolder_ = folder_ / "sources";
  acquireFolder_ = folder_ / "acquire";
  std::filesystem::create_directories(sourceFolder_);
  std::filesystem::create_directories(acquireFolder_);
  std::filesystem::create_directories(folder_ / "root");
  installed_ = sourceFolder_ / modulePath.filename();
  const std::filesystem::path& installed = installed_;
  // A copy, not a link: a module that cannot be unloaded (thread-local data of the platform
  // loader keeps it) would otherwise carry its state from one test into the next.
  std::filesystem::copy_file(modulePath, installed);
  // Set before the modules are loaded, so that even code that runs at load time finds these
  // folders. The variables are process-wide: a second harness redirects them for both.
  setenv("VELOR_TWAIN_DS_DIR", sourceFolder_.c_str(), 1);
  setenv("VELOR_TEST_ACQUIRE_DIR", acquireFolder_.c_str(), 1);
  setenv("VELOR_SYSTEM_ROOT", (folder_ / "root").c_str(), 1);

  managerPath_ = managerPath;
  manager_ = dlopen(managerPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (manager_ == nullptr) {
    throw std::runtime_error(std::string("cannot load the manager: ") + dlerror());
  }
  dsmEntry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(manager_, "DSM_Entry"));
  source_ = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dsmEntry_ == nullptr || source_ == nullptr) {
    throw std::runtime_error("cannot load the manager's entry or the source");
  }
  dsEntry_ = reinterpret_cast<DSENTRYPROC>(dlsym(source_, "DS_Entry"));
  // The probe is optional: in a module that does not export it the pointer is null and SourceState
  // answers -1.
  stateProbe_ = reinterpret_cast<int (*)()>(dlsym(source_, "TestSourceState"));
}

TwainHarness::~TwainHarness()
{
  // Each application is wound down in protocol order: disable, close the source, close the
  // manager. The results are ignored, as the source may not be enabled at all. After UnloadManager
  // the entry is null and the calls are skipped.
  for (const auto& application : applications_) {
    if (dsmEntry_ != nullptr && application->sourceOpen) {
      TW_USERINTERFACE userInterface{};
      Call(*application, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
      CloseSource(*application);
    }
    if (dsmEntry_ != nullptr)
      CloseManager(*application);
    std::lock_guard<std::mutex> guard(theMessageLock);
    // A later harness may be given the same Id by its freshly loaded manager, and must not find
    // old messages or handlers under it.
    theDeliveredMessages.erase(application->identity.Id);
    theMessageHandlers.erase(application->identity.Id);
    theRunningHandlers.erase(application->identity.Id);
  }
  // The source module stays loaded until the process ends: the platform's memory handles keep
  // a process-lifetime size table inside it, which unloading would turn into a reported leak.
  // Every harness installs its own copy of the module, so no state carries over.
  if (manager_ != nullptr) {
    dlclose(manager_);
  }
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

// Only fills in an identity; nothing is sent to the manager yet. Each application has its own heap
// allocation, so the returned reference stays valid when more are added.
TwainHarness::Application& TwainHarness::AddApplication(const char* productName)
{
  applications_.push_back(std::make_unique<Application>());
  Application* application = applications_.back().get();
  application->identity.Version.MajorNum = 2;
  application->identity.Version.Language = TWLG_USA;
  application->identity.Version.Country = TWCY_USA;
  SetText(application->identity.Version.Info, "harness");
  application->identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
  application->identity.ProtocolMinor = TWON_PROTOCOLMINOR;
  // DF_APP2 declares a TWAIN 2 application, which is what entitles it to the entry point table and
  // to callbacks.
  application->identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
  SetText(application->identity.Manufacturer, "Velor Tests");
  SetText(application->identity.ProductFamily, "Harness");
  SetText(application->identity.ProductName, productName);
  return *application;
}

TW_UINT16 TwainHarness::OpenManager(Application& application)
{
  TW_HANDLE parent = nullptr;
  const TW_UINT16 result =
      dsmEntry_(&application.identity, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
  // The memory function table is fetched once per loaded manager, on the first successful open.
  // The returned code is that of MSG_OPENDSM alone; if the table cannot be had, FreeHandle and
  // LockHandle use their fallbacks.
  if (result == TWRC_SUCCESS && entryPoint_.DSM_MemFree == nullptr) {
    entryPoint_.Size = sizeof entryPoint_;
    dsmEntry_(&application.identity, nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entryPoint_);
  }
  return result;
}

TW_UINT16 TwainHarness::CloseManager(Application& application)
{
  TW_HANDLE parent = nullptr;
  return dsmEntry_(&application.identity, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
}

// Asks for the source by product name. The identity the manager completes is kept only on success,
// and Call uses it as the destination from then on.
TW_UINT16 TwainHarness::OpenSource(Application& application)
{
  TW_IDENTITY wanted{};
  SetText(wanted.ProductName, "Velor Twain Driver");
  const TW_UINT16 result =
      dsmEntry_(&application.identity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &wanted);
  if (result == TWRC_SUCCESS) {
    application.source = wanted;
    application.sourceOpen = true;
  }
  return result;
}

TW_UINT16 TwainHarness::CloseSource(Application& application)
{
  const TW_UINT16 result = dsmEntry_(&application.identity, nullptr, DG_CONTROL, DAT_IDENTITY,
                                     MSG_CLOSEDS, &application.source);
  if (result == TWRC_SUCCESS) {
    // Cleared only on success, so after a refused close the destructor tries again.
    application.sourceOpen = false;
  }
  return result;
}

TW_UINT16 TwainHarness::RegisterCallback(Application& application)
{
  TW_CALLBACK callback{};
  callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&RecordMessage);
  const TW_UINT16 result =
      Call(application, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
  // Once set, the flag survives a later failed registration. Enable reads it to decide whether a
  // message can be waited for.
  application.callback = application.callback || result == TWRC_SUCCESS;
  return result;
}

TW_UINT16 TwainHarness::Call(Application& application, TW_UINT32 dataGroup,
                             TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data)
{
  return dsmEntry_(&application.identity, &application.source, dataGroup, dataArgumentType, message,
                   data);
}

// A null destination addresses the manager itself, where Call names the application's source.
TW_UINT16 TwainHarness::Manager(Application& application, TW_UINT32 dataGroup,
                                TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data)
{
  return dsmEntry_(&application.identity, nullptr, dataGroup, dataArgumentType, message, data);
}

TW_UINT16 TwainHarness::SetTransferMechanism(Application& application, TW_UINT16 mechanism)
{
  TW_ONEVALUE value{};
  value.ItemType = TWTY_UINT16;
  value.Item = mechanism;
  TW_CAPABILITY capability{};
  capability.Cap = ICAP_XFERMECH;
  capability.ConType = TWON_ONEVALUE;
  capability.hContainer = &value;
  return Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
}

int TwainHarness::SourceStatus(Application& application)
{
  TW_STATUS status{};
  // Preset so that a source that reports success without filling in the code shows up as 65535
  // instead of as condition code 0. A failed call gives -1.
  status.ConditionCode = 0xffff;
  if (Call(application, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) {
    return -1;
  }
  return status.ConditionCode;
}

int TwainHarness::ManagerStatus(Application& application)
{
  TW_STATUS status{};
  if (Manager(application, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) {
    return -1;
  }
  return status.ConditionCode;
}

// Skips the manager and its checks, so the caller chooses the origin identity. Not usable after
// ReleaseSourceModule, which clears the entry.
TW_UINT16 TwainHarness::Direct(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                               TW_UINT16 message, TW_MEMREF data)
{
  return dsEntry_(origin, dataGroup, dataArgumentType, message, data);
}

int TwainHarness::SourceState()
{
  return stateProbe_ != nullptr ? stateProbe_() : -1;
}

TwainHarness::Application& TwainHarness::OpenedApplication()
{
  Application& application = AddApplication();
  // Stops at the first step that fails. The application stays in the list, so the destructor still
  // winds it down.
  if (OpenManager(application) != TWRC_SUCCESS || OpenSource(application) != TWRC_SUCCESS ||
      RegisterCallback(application) != TWRC_SUCCESS) {
    throw std::runtime_error("cannot open the source through the manager");
  }
  return application;
}

TW_UINT16 TwainHarness::EnableOnly(Application& application, bool showUI)
{
  TW_USERINTERFACE userInterface{};
  userInterface.ShowUI = showUI ? 1 : 0;
  return Call(application, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface);
}

TW_UINT16 TwainHarness::Enable(Application& application, bool showUI)
{
  // Counted before enabling, because the source's thread may deliver its message before the call
  // returns. With two messages already recorded, the wait is for a third, at index 2.
  const size_t before = MessagesFor(application).size();
  const TW_UINT16 result = EnableOnly(application, showUI);
  if (result == TWRC_SUCCESS && application.callback) {
    WaitForMessage(application, before);
  }
  return result;
}

// Gives the message at index seen, once it has arrived and no handler of this application is
// running. Passing the count of messages already known therefore waits for the next one. MSG_NULL
// means that kMessageWait ran out.
TW_UINT16 TwainHarness::WaitForMessage(const Application& application, size_t seen)
{
  std::unique_lock<std::mutex> guard(theMessageLock);
  const bool arrived = theMessageArrived.wait_for(guard, kMessageWait, [&] {
    const auto found = theDeliveredMessages.find(application.identity.Id);
    return found != theDeliveredMessages.end() && found->second.size() > seen &&
           theRunningHandlers[application.identity.Id] == 0;
  });
  return arrived ? theDeliveredMessages[application.identity.Id][seen] : MSG_NULL;
}

// The way to get messages without a callback: empty events are offered to the source until it
// answers TWRC_DSEVENT, and the message it put in the event is returned. MSG_NULL also stands for
// the time-out.
TW_UINT16 TwainHarness::PollForMessage(Application& application)
{
  const auto deadline = std::chrono::steady_clock::now() + kMessageWait;
  while (std::chrono::steady_clock::now() < deadline) {
    TW_EVENT event{};
    if (Call(application, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
      return event.TWMessage;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return MSG_NULL;
}

TW_UINT16 TwainHarness::Disable(Application& application)
{
  TW_USERINTERFACE userInterface{};
  return Call(application, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
}

// Runs one image through information, native transfer and end of transfer, logging each name with
// its return code, such as "IMAGEINFO 0" for success. Later steps run whatever the earlier ones
// returned, so the log shows how the source answers calls out of order. ENDXFER is what moves the
// source on to the next image.
void TwainHarness::TransferNextNatively(Application& application, std::vector<std::string>& calls)
{
  TW_IMAGEINFO info{};
  calls.push_back("IMAGEINFO " +
                  std::to_string(Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info)));
  TW_HANDLE bitmap = nullptr;
  calls.push_back("IMAGENATIVEXFER " + std::to_string(Call(application, DG_IMAGE,
                                                           DAT_IMAGENATIVEXFER, MSG_GET, &bitmap)));
  FreeHandle(bitmap);
  TW_PENDINGXFERS pending{};
  calls.push_back("ENDXFER " + std::to_string(Call(application, DG_CONTROL, DAT_PENDINGXFERS,
                                                   MSG_ENDXFER, &pending)));
}

int TwainHarness::PendingCount(Application& application)
{
  TW_PENDINGXFERS pending{};
  // An untouched count would read 65535. A source that reports an unknown number as -1 gives the
  // same value, as the field is unsigned with 16 bits; only a failed call gives -1 here.
  pending.Count = 0xffff;
  if (Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending) != TWRC_SUCCESS) {
    return -1;
  }
  return pending.Count;
}

// Returns a copy made under the lock, since the source's thread may append at any moment.
std::vector<TW_UINT16> TwainHarness::MessagesFor(const Application& application) const
{
  std::lock_guard<std::mutex> guard(theMessageLock);
  const auto found = theDeliveredMessages.find(application.identity.Id);
  return found == theDeliveredMessages.end() ? std::vector<TW_UINT16>{} : found->second;
}

void TwainHarness::StageImage(int width, int height, int planes, int maxValue,
                              const std::vector<uint16_t>& samples, float spacing)
{
  char name[32];
  // Zero-padded numbers make name order equal staging order for the first thousand images, 000.pnm
  // to 999.pnm.
  std::snprintf(name, sizeof name, "%03d.pnm", staged_++);
  std::ofstream out(acquireFolder_ / name, std::ios::binary);
  out << (planes == 3 ? "P6" : "P5") << "\n# spacing " << spacing << "\n"
      << width << " " << height << "\n"
      << maxValue << "\n";
  for (uint16_t sample : samples) {
    // PNM stores samples above 255 as two bytes, high byte first: with maxValue 4095 the sample
    // 0x0ABC becomes 0A BC. The caller must supply width * height * planes samples, interleaved by
    // pixel for three planes, as the count is not checked.
    if (maxValue > 255) {
      out.put(static_cast<char>(sample >> 8));
    }
    out.put(static_cast<char>(sample & 0xff));
  }
}

// Does nothing until OpenManager has fetched the function table, and again after UnloadManager has
// cleared it.
void TwainHarness::FreeHandle(TW_HANDLE handle)
{
  if (entryPoint_.DSM_MemFree != nullptr) {
    entryPoint_.DSM_MemFree(handle);
  }
}

TW_MEMREF TwainHarness::LockHandle(TW_HANDLE handle)
{
  return entryPoint_.DSM_MemLock != nullptr ? entryPoint_.DSM_MemLock(handle) : handle;
}

// Replaces any earlier handler of the application. Call it after OpenManager, because the key is
// the Id that the manager assigns there.
void TwainHarness::OnMessage(const Application& application, MessageHandler handler)
{
  std::lock_guard<std::mutex> guard(theMessageLock);
  theMessageHandlers[application.identity.Id] = std::move(handler);
}

// Gives up only the harness's own reference; the module stays mapped while the manager or the
// loader holds another, which SourceModuleLoaded can tell.
void TwainHarness::ReleaseSourceModule()
{
  if (source_ != nullptr) {
    dlclose(source_);
  }
  source_ = nullptr;
  dsEntry_ = nullptr;
  stateProbe_ = nullptr;
}

void TwainHarness::UnloadManager()
{
  if (manager_ != nullptr) {
    dlclose(manager_);
  }
  manager_ = nullptr;
  dsmEntry_ = nullptr;
  // The table's functions lie in the module just released. Clearing it also makes the next
  // OpenManager fetch a new one.
  entryPoint_ = TW_ENTRYPOINT{};
}

void TwainHarness::ReloadManager()
{
  UnloadManager();
  // A source's thread holds the manager for the moment it sends a message.
  const auto deadline = std::chrono::steady_clock::now() + kMessageWait;
  // Loading while the old module is still mapped would only add a reference to it and keep its
  // state. When the wait runs out, the load goes ahead regardless.
  while (ManagerModuleLoaded() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  manager_ = dlopen(managerPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (manager_ == nullptr) {
    throw std::runtime_error(std::string("cannot load the manager: ") + dlerror());
  }
  dsmEntry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(manager_, "DSM_Entry"));
}

bool TwainHarness::ManagerModuleLoaded() const
{
  // RTLD_NOLOAD gives a handle only if the module is already loaded, but that handle counts as a
  // reference, so it has to be closed again or the check itself would keep the module in memory.
  void* handle = dlopen(managerPath_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return false;
  }
  dlclose(handle);
  return true;
}

bool TwainHarness::SourceModuleLoaded() const
{
  // Asks for the harness's own copy by its path, so copies loaded by other harnesses do not count.
  void* handle = dlopen(installed_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return false;
  }
  dlclose(handle);
  return true;
}

// Null when the source has been released or has no such symbol.
void* TwainHarness::SourceSymbol(const char* name) const
{
  return source_ != nullptr ? dlsym(source_, name) : nullptr;
}
