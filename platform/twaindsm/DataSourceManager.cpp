/*
 * Routes TWAIN calls between applications and the source libraries it loads with dlopen. Entry
 * takes the lock and sorts each call into one of three ways: a message from a source, a request to
 * the manager itself, or a request passed on to an open source. Each application has its own
 * record with its source list, its sessions by source Id and its last condition code. Source
 * messages go straight to a registered callback or wait in the session until the application
 * polls. The lock is released around forwarded requests, closing a source and callbacks, since
 * these can lead back into the manager.
 */
#include "platform/twaindsm/DataSourceManager.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

// Owns one dlopen handle. Sessions share it by shared_ptr, and the last one to let go unloads the
// source. Copying is barred because two owners would each call dlclose.
struct DataSourceManager::Library
{
  Library(void* handle, DSENTRYPROC entry) : handle(handle), entry(entry) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { dlclose(handle); }

  void* handle;
  // Points into the loaded library, so it may be called only while a shared_ptr to this object is
  // held.
  DSENTRYPROC entry;
};

namespace {

// The comparison is bounded by the field's size, as a full field may have no terminator. Bytes
// behind a terminator do not count.
bool SameText(const TW_STR32& a, const TW_STR32& b)
{
  return std::strncmp(a, b, sizeof(TW_STR32)) == 0;
}

} // namespace

// Builds the function table that is handed to applications and to TWAIN 2 sources alike, so that
// both sides allocate and free from one heap. Handles are plain heap pointers, which is why
// locking returns the handle and unlocking does nothing.
TW_ENTRYPOINT DataSourceManager::EntryPoint()
{
  TW_ENTRYPOINT entryPoint{};
  entryPoint.Size = sizeof(TW_ENTRYPOINT);
  entryPoint.DSM_Entry = [](TW_IDENTITY* o, TW_IDENTITY* d, TW_UINT32 dg, TW_UINT16 dat,
                            TW_UINT16 msg, TW_MEMREF p) -> TW_UINT16 {
    return Instance().Entry(o, d, dg, dat, msg, p);
  };
  entryPoint.DSM_MemAllocate = [](TW_UINT32 size) -> TW_HANDLE {
    // calloc may return null for a size of 0; asking for one byte keeps null as the sign of
    // exhausted memory.
    return std::calloc(size == 0 ? 1 : size, 1);
  };
  entryPoint.DSM_MemFree = [](TW_HANDLE handle) { std::free(handle); };
  entryPoint.DSM_MemLock = [](TW_HANDLE handle) -> TW_MEMREF { return handle; };
  entryPoint.DSM_MemUnlock = [](TW_HANDLE) {};
  return entryPoint;
}

namespace {

// Stays null until Instance is first called, so that ending a manager that was never used does
// nothing.
DataSourceManager* theManager = nullptr;

// Runs when this library is unloaded or the process ends.
__attribute__((destructor)) void EndManager()
{
  DataSourceManager::EndInstance();
}

} // namespace

// Calls the destructor by hand, because the object lives in static storage and not on the heap.
// Instance goes on returning the same address, so nothing may use the manager after this.
void DataSourceManager::EndInstance()
{
  if (theManager != nullptr)
    theManager->~DataSourceManager();
  theManager = nullptr;
}

// Built in raw storage on first use, so the language registers no destructor for it and EndManager
// alone decides when it ends. The static pointer makes the construction happen once, even with
// several threads arriving together.
DataSourceManager& DataSourceManager::Instance()
{
  alignas(DataSourceManager) static unsigned char storage[sizeof(DataSourceManager)];
  static DataSourceManager* const manager = theManager = new (storage) DataSourceManager;
  return *manager;
}

// An empty variable counts as unset. The variable is read at each scan, so a change takes effect
// when an application next opens the manager.
std::filesystem::path DataSourceManager::SourceFolder()
{
  const char* folder = std::getenv("VELOR_TWAIN_DS_DIR");
  if (folder != nullptr && *folder != '\0') {
    return folder;
  }
  return "/usr/local/lib/twain";
}

// Looks the caller up by Id alone. An identity that has not been through MSG_OPENDSM normally
// carries 0, which is never assigned, and gives null.
DataSourceManager::Application* DataSourceManager::FindApplication(const TW_IDENTITY* identity)
{
  if (identity == nullptr) {
    return nullptr;
  }
  const auto found = applications_.find(identity->Id);
  return found == applications_.end() ? nullptr : &found->second;
}

// Stores the reason for a later DAT_STATUS and returns the failure code, so that callers can
// refuse in one statement. Without a known application the reason goes into the manager's own
// conditionCode_.
TW_UINT16 DataSourceManager::Fail(Application* application, TW_UINT16 conditionCode)
{
  if (application != nullptr) {
    application->conditionCode = conditionCode;
  } else {
    conditionCode_ = conditionCode;
  }
  return TWRC_FAILURE;
}

// The one way in for applications and sources. The guard is handed on by reference so that a
// handler can release the lock before it calls foreign code.
TW_UINT16 DataSourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* destination,
                                   TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                                   TW_UINT16 message, TW_MEMREF data)
{
  Guard guard(lock_);
  if (origin == nullptr) {
    return Fail(nullptr, TWCC_BADVALUE);
  }
  // Here the roles are reversed: origin is the source and destination the application.
  if (dataGroup == DG_CONTROL && dataArgumentType == DAT_NULL) {
    return FromSource(guard, origin, destination, message);
  }
  // Identity triplets other than a source's own MSG_GET are the manager's, whatever the
  // destination says.
  const bool managerIdentity = dataGroup == DG_CONTROL && dataArgumentType == DAT_IDENTITY &&
                               (destination == nullptr || message != MSG_GET);
  if (destination == nullptr || managerIdentity) {
    return ManagerTriplet(guard, origin, dataGroup, dataArgumentType, message, data);
  }
  return SourceTriplet(guard, origin, destination, dataGroup, dataArgumentType, message, data);
}

// Answers requests meant for the manager. The order matters: MSG_OPENDSM comes before the lookup
// because its caller is not registered yet, and the status request comes before the refusal of
// unknown callers so that a failed open can still be explained.
TW_UINT16 DataSourceManager::ManagerTriplet(Guard& guard, TW_IDENTITY* origin, TW_UINT32 dataGroup,
                                            TW_UINT16 dataArgumentType, TW_UINT16 message,
                                            TW_MEMREF data)
{
  if (dataGroup == DG_CONTROL && dataArgumentType == DAT_PARENT && message == MSG_OPENDSM) {
    return OpenManager(origin);
  }
  Application* application = FindApplication(origin);
  if (dataGroup == DG_CONTROL && dataArgumentType == DAT_STATUS && message == MSG_GET) {
    if (data == nullptr) {
      return TWRC_FAILURE;
    }
    // A reference, so that the reset below reaches the stored code: a condition is reported once
    // and then reads as success.
    TW_UINT16& code = application != nullptr ? application->conditionCode : conditionCode_;
    auto* status = static_cast<TW_STATUS*>(data);
    status->ConditionCode = code;
    status->Reserved = 0;
    code = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (application == nullptr) {
    return Fail(nullptr, TWCC_SEQERROR);
  }
  if (dataGroup != DG_CONTROL) {
    return Fail(application, TWCC_BADPROTOCOL);
  }
  if (dataArgumentType == DAT_PARENT && message == MSG_CLOSEDSM) {
    return CloseManager(*application);
  }
  if (dataArgumentType == DAT_ENTRYPOINT && message == MSG_GET) {
    auto* entryPoint = static_cast<TW_ENTRYPOINT*>(data);
    if (entryPoint == nullptr) {
      return Fail(application, TWCC_BADVALUE);
    }
    *entryPoint = EntryPoint();
    return TWRC_SUCCESS;
  }
  if (dataArgumentType == DAT_IDENTITY) {
    auto* identity = static_cast<TW_IDENTITY*>(data);
    if (identity == nullptr) {
      return Fail(application, TWCC_BADVALUE);
    }
    switch (message) {
    case MSG_GETFIRST:
    case MSG_GETNEXT:
    case MSG_GETDEFAULT:
    case MSG_USERSELECT:
      return ListSource(*application, message, identity);
    case MSG_OPENDS:
      return OpenSource(*application, identity);
    case MSG_CLOSEDS:
      return CloseSource(guard, *application, identity);
    default:
      break;
    }
  }
  return Fail(application, TWCC_BADPROTOCOL);
}

// Registers the application and scans the source folder for it. The list found now serves the
// whole session, so sources installed later appear only at the next open.
TW_UINT16 DataSourceManager::OpenManager(TW_IDENTITY* origin)
{
  // An identity whose Id is still registered is already open.
  if (FindApplication(origin) != nullptr) {
    return Fail(FindApplication(origin), TWCC_SEQERROR);
  }
  Application application;
  // The lowest free Id, as the public manager gives: an application that opens the manager again
  // is the same application to its sources.
  TW_UINT32 id = 1;
  while (applications_.count(id) != 0)
    ++id;
  // Written into the caller's own structure, which it must send along with every later call.
  origin->Id = id;
  // Tells a TWAIN 2 application that the manager is one too and that it may ask for the entry
  // point.
  if ((origin->SupportedGroups & DF_APP2) != 0) {
    origin->SupportedGroups |= DF_DSM2;
  }
  // Copied only now, so that the stored identity has the Id and the flag as well.
  application.identity = *origin;
  application.sources = ScanSources();
  applications_[origin->Id] = std::move(application);
  return TWRC_SUCCESS;
}

// As the public manager does, the session ends even with sources still open: they are neither
// closed nor unloaded, and a source learns that its session is over when a later session opens it.
TW_UINT16 DataSourceManager::CloseManager(Application& application)
{
  // Moved out before the erase below, which would otherwise drop the last references and unload
  // sources that are still open.
  for (auto& [id, session] : application.sessions)
    keptLoaded_.push_back(std::move(session.library));
  // The record that application refers to ends here, so it must not be used afterwards.
  applications_.erase(application.identity.Id);
  return TWRC_SUCCESS;
}

// Returns the library already in memory when someone still holds it, and loads it otherwise. The
// map keeps weak references only, so it never keeps a source loaded by itself. Null means that the
// file did not load or has no DS_Entry.
std::shared_ptr<DataSourceManager::Library>
DataSourceManager::LoadLibrary(const std::filesystem::path& path)
{
  if (auto loaded = libraries_[path].lock()) {
    return loaded;
  }
  // RTLD_LOCAL keeps the sources apart, since each exports a function of the same name.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return nullptr;
  }
  auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(handle, "DS_Entry"));
  if (entry == nullptr) {
    // No Library owns the handle yet, so it is closed by hand.
    dlclose(handle);
    return nullptr;
  }
  auto library = std::make_shared<Library>(handle, entry);
  libraries_[path] = library;
  return library;
}

// Finds the sources below the source folder and asks each for its identity. A missing folder gives
// an empty list, and an error on the way ends the walk with what was found until then.
std::vector<DataSourceManager::Source> DataSourceManager::ScanSources()
{
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  const auto options = std::filesystem::directory_options::follow_directory_symlink |
                       std::filesystem::directory_options::skip_permission_denied;
  for (auto it = std::filesystem::recursive_directory_iterator(SourceFolder(), options, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().extension() == ".ds" && it->is_regular_file(error)) {
      paths.push_back(it->path());
    }
  }
  // Directory order is not fixed. Sorting gives a stable list, whose first entry serves as the
  // default source.
  std::sort(paths.begin(), paths.end());

  std::vector<Source> sources;
  for (const auto& path : paths) {
    // Released at the end of each pass, so a source that nobody has open is unloaded again after
    // answering.
    std::shared_ptr<Library> library = LoadLibrary(path);
    if (library == nullptr) {
      continue;
    }
    Source source;
    source.path = path;
    // Asked directly, with no application, as the public manager asks it. A source that does
    // not answer keeps the identity read when it last did.
    TW_IDENTITY identity{};
    if (library->entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity) == TWRC_SUCCESS) {
      knownIdentities_[path] = identity;
    } else if (knownIdentities_.count(path) == 0) {
      continue;
    }
    source.identity = knownIdentities_[path];
    // Ids belong to paths and outlive a scan, so a source has the same Id in every application's
    // list. HeldByOtherApplication relies on that.
    auto id = sourceIds_.find(path);
    if (id == sourceIds_.end()) {
      id = sourceIds_.emplace(path, nextSourceId_++).first;
    }
    source.identity.Id = id->second;
    sources.push_back(source);
  }
  return sources;
}

// Steps through the application's own list with a cursor in its record. With two sources,
// MSG_GETFIRST and one MSG_GETNEXT deliver them, and a further MSG_GETNEXT gives TWRC_ENDOFLIST,
// which sets no condition code.
TW_UINT16 DataSourceManager::ListSource(Application& application, TW_UINT16 message,
                                        TW_IDENTITY* identity)
{
  if (message == MSG_GETFIRST) {
    application.nextSource = 0;
  }
  if (message == MSG_GETDEFAULT || message == MSG_USERSELECT) {
    // No user interface: the default and the user's choice are the first source.
    if (application.sources.empty()) {
      return Fail(&application, TWCC_NODS);
    }
    *identity = application.sources.front().identity;
    return TWRC_SUCCESS;
  }
  if (application.nextSource >= application.sources.size()) {
    return TWRC_ENDOFLIST;
  }
  *identity = application.sources[application.nextSource++].identity;
  return TWRC_SUCCESS;
}

// Tells a refusal because of another user from other refusals. The path must have been through
// ScanSources, since at() throws for one without an Id.
bool DataSourceManager::HeldByOtherApplication(const Application& application,
                                               const std::filesystem::path& path) const
{
  for (const auto& [id, other] : applications_) {
    if (id == application.identity.Id) {
      continue;
    }
    for (const auto& [sourceId, session] : other.sessions) {
      if (sourceId == sourceIds_.at(path)) {
        return true;
      }
    }
  }
  return false;
}

// Finds the wanted source, loads it, passes it the entry point when it is a TWAIN 2 source, and
// asks it to open. Only when the source agrees is a session recorded, and that session then keeps
// the library loaded.
TW_UINT16 DataSourceManager::OpenSource(Application& application, TW_IDENTITY* identity)
{
  // By Id when given, else by product name, else the default source.
  const Source* chosen = nullptr;
  for (const Source& source : application.sources) {
    const bool match = identity->Id != 0 ? source.identity.Id == identity->Id
                       : identity->ProductName[0] != '\0'
                           ? SameText(source.identity.ProductName, identity->ProductName)
                           : true;
    if (match) {
      chosen = &source;
      break;
    }
  }
  if (chosen == nullptr) {
    return Fail(&application, TWCC_NODS);
  }
  const Source source = *chosen;
  std::shared_ptr<Library> library = LoadLibrary(source.path);
  if (library == nullptr) {
    return Fail(&application, TWCC_NODS);
  }
  *identity = source.identity;
  const TW_UINT32 applicationId = application.identity.Id;
  TW_IDENTITY* origin = &application.identity;
  // A second open from the same application is still passed on, so the source itself decides
  // whether to accept it.
  const bool held = application.sessions.count(source.identity.Id) != 0;
  if (!held) {
    // The public manager loads a source to open it and asks its identity directly first.
    TW_IDENTITY loaded{};
    library->entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &loaded);
  }
  if ((source.identity.SupportedGroups & DF_DS2) != 0 && !held) {
    // A TWAIN 2 source sends its messages through the entry it is given, as with the public
    // manager; one that refuses it still opens and finds the manager by name. A source this
    // session holds open is not given it again: a manager hands its entry over only to open.
    TW_ENTRYPOINT entryPoint = EntryPoint();
    library->entry(origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entryPoint);
  }
  const TW_UINT16 result = library->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, identity);
  // Found again by Id, so that the outcome is recorded on the entry that stands after the source's
  // code has run.
  Application* current = &applications_.at(applicationId);
  if (result != TWRC_SUCCESS) {
    // The reasons are tried from the most specific on: another application has the source, this
    // one already has it, or the source explains the refusal itself.
    if (HeldByOtherApplication(*current, source.path)) {
      return Fail(current, TWCC_MAXCONNECTIONS);
    }
    if (current->sessions.count(source.identity.Id) != 0) {
      return Fail(current, TWCC_SEQERROR);
    }
    // Nobody holds the source: its own status says why it refused.
    TW_STATUS status{};
    const bool known =
        library->entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS;
    return Fail(current, known ? status.ConditionCode : TWCC_BUMMER);
  }
  Session session;
  session.library = library;
  session.identity = source.identity;
  // Replaces a session that is already there, together with its callback and waiting messages.
  current->sessions[source.identity.Id] = std::move(session);
  return TWRC_SUCCESS;
}

TW_UINT16 DataSourceManager::CloseSource(Guard& guard, Application& application,
                                         TW_IDENTITY* identity)
{
  const auto found = application.sessions.find(identity->Id);
  if (found == application.sessions.end()) {
    return Fail(&application, TWCC_NODS);
  }
  // While the lock is open the session may vanish; this reference keeps the source's code in
  // memory until its call returns.
  std::shared_ptr<Library> library = found->second.library;
  const TW_UINT32 applicationId = application.identity.Id;
  // Copied for the same reason: the application's record may be gone before the source has
  // finished.
  TW_IDENTITY applicationIdentity = application.identity;
  // The source may wait for its acquisition, which may be sending us a message.
  guard.unlock();
  const TW_UINT16 result =
      library->entry(&applicationIdentity, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, identity);
  guard.lock();
  const auto current = applications_.find(applicationId);
  // A source that refuses to close keeps its session and can be closed again later.
  if (current != applications_.end() && result == TWRC_SUCCESS) {
    current->second.sessions.erase(identity->Id);
  }
  return result;
}

// Handles what an application sends to a source it has open. Registering a callback and delivering
// waiting messages are the manager's part; everything else goes to the source, whose answer is
// returned unchanged.
TW_UINT16 DataSourceManager::SourceTriplet(Guard& guard, TW_IDENTITY* origin,
                                           TW_IDENTITY* destination, TW_UINT32 dataGroup,
                                           TW_UINT16 dataArgumentType, TW_UINT16 message,
                                           TW_MEMREF data)
{
  Application* application = FindApplication(origin);
  if (application == nullptr) {
    return Fail(nullptr, TWCC_SEQERROR);
  }
  // Only the caller's own sessions are searched, so a source opened by another application is an
  // unknown destination here.
  const auto found = application->sessions.find(destination->Id);
  if (found == application->sessions.end()) {
    return Fail(application, TWCC_BADDEST);
  }
  Session& session = found->second;
  if (dataGroup == DG_CONTROL &&
      (dataArgumentType == DAT_CALLBACK || dataArgumentType == DAT_CALLBACK2) &&
      message == MSG_REGISTER_CALLBACK) {
    if (data == nullptr) {
      return Fail(application, TWCC_BADVALUE);
    }
    TW_MEMREF procedure = dataArgumentType == DAT_CALLBACK
                              ? static_cast<TW_CALLBACK*>(data)->CallBackProc
                              : static_cast<TW_CALLBACK2*>(data)->CallBackProc;
    // Later messages go to this procedure. Those already queued stay there until they are polled.
    session.callback = reinterpret_cast<DSMENTRYPROC>(procedure);
    return TWRC_SUCCESS;
  }
  // With an empty queue the event goes on to the source like any other request.
  if (dataGroup == DG_CONTROL && dataArgumentType == DAT_EVENT && message == MSG_PROCESSEVENT &&
      !session.messages.empty()) {
    return ProcessEvent(*application, destination, data);
  }
  // The source may call back into the manager: keep the library alive, hold no iterators.
  std::shared_ptr<Library> library = session.library;
  guard.unlock();
  return library->entry(origin, dataGroup, dataArgumentType, message, data);
}

// Hands out the oldest waiting message, one per call. It needs the lock held and a queue that is
// not empty, both of which SourceTriplet ensures.
TW_UINT16 DataSourceManager::ProcessEvent(Application& application, TW_IDENTITY* destination,
                                          TW_MEMREF data)
{
  auto* event = static_cast<TW_EVENT*>(data);
  if (event == nullptr) {
    return Fail(&application, TWCC_BADVALUE);
  }
  Session& session = application.sessions.at(destination->Id);
  event->TWMessage = session.messages.front();
  session.messages.pop_front();
  return TWRC_DSEVENT;
}

// Delivers a source's message to the application that has it open. Both ends must match a session,
// and only the three messages listed below get through.
TW_UINT16 DataSourceManager::FromSource(Guard& guard, TW_IDENTITY* origin, TW_IDENTITY* destination,
                                        TW_UINT16 message)
{
  Application* application = FindApplication(destination);
  if (application == nullptr) {
    return Fail(nullptr, TWCC_BADDEST);
  }
  const auto found = application->sessions.find(origin->Id);
  if (found == application->sessions.end()) {
    return Fail(application, TWCC_BADDEST);
  }
  if (message != MSG_XFERREADY && message != MSG_CLOSEDSREQ && message != MSG_CLOSEDSOK) {
    return Fail(application, TWCC_BADPROTOCOL);
  }
  Session& session = found->second;
  // An application without a callback collects the message later through DAT_EVENT.
  if (session.callback == nullptr) {
    session.messages.push_back(message);
    return TWRC_SUCCESS;
  }
  // Copies: the application may close the source or the manager from inside its callback. As
  // with the public manager, closing the source unloads it there and then, although the
  // source's own call is still on the stack: the source keeps itself loaded for as long as it
  // needs to.
  DSMENTRYPROC callback = session.callback;
  TW_IDENTITY sourceIdentity = session.identity;
  TW_IDENTITY applicationIdentity = application->identity;
  guard.unlock();
  // The callback's answer is not passed on: the source learns only that its message was delivered.
  callback(&sourceIdentity, &applicationIdentity, DG_CONTROL, DAT_NULL, message, nullptr);
  return TWRC_SUCCESS;
}
