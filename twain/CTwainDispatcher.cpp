#include "twain/CTwainDispatcher.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "foundations/core/ExternalLibrary.h"
#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/Thread.h"

// What an acquisition thread starts with: the dispatcher and the application's window. It holds
// nothing of the manager, which the application may unload while the source scans, and load
// again for a new session (the source itself is never unloaded).
struct AcquisitionThreadStart
{
  CTwainDispatcher* dispatcher = nullptr;
  TW_HANDLE parent = nullptr;
};

struct AcquisitionThreadAccess
{
  static void Run(AcquisitionThreadStart& start);
};

namespace {

// Set on acquisition threads: a triplet that such a thread makes (from the application's
// callback) must not wait for the acquisition it is part of.
thread_local bool tOnAcquisitionThread = false;

// The file of the loaded module holding the address, by the name it was loaded under; empty for
// the program itself (or an address in no module). Only while that module cannot be unloaded:
// on the thread of a call that the module makes.
std::string ModuleHolding(const void* address)
{
  Dl_info info{};
  link_map* map = nullptr;
  if (address == nullptr ||
      dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr || map->l_name == nullptr) {
    return std::string();
  }
  return map->l_name;
}

// A new reference to the module of that file when it is loaded and holds the address: the
// manager that handed over the entry, or the same manager loaded again. Null when the manager is
// gone (or another module stands where it was). Asked by name, so the call cannot fail and leave
// an error message behind on the calling thread.
void* ReferenceModule(const std::string& module, const void* address)
{
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr)
    return nullptr;
  Dl_info info{};
  link_map* holding = nullptr;
  link_map* loaded = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&holding), RTLD_DL_LINKMAP) == 0 ||
      dlinfo(handle, RTLD_DI_LINKMAP, &loaded) != 0 || holding != loaded) {
    dlclose(handle);
    return nullptr;
  }
  return handle;
}

void CopyText(TW_STR32& destination, const char* text)
{
  std::memset(destination, 0, sizeof destination);
  std::strncpy(destination, text, sizeof destination - 1);
}

TW_IDENTITY InitialSourceIdentity()
{
  TW_IDENTITY identity{};
  identity.Id = 0;
  identity.Version.MajorNum = 1;
  identity.Version.MinorNum = 105;
  identity.Version.Language = TWLG_USA;
  identity.Version.Country = TWCY_USA;
  CopyText(identity.Version.Info, "1.1.0.5");
  // A TWAIN 2 source (DF_DS2): a TWAIN 2 manager hands over its entry (DAT_ENTRYPOINT) before
  // opening it, and the messages go back through that entry.
  identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
  identity.ProtocolMinor = TWON_PROTOCOLMINOR;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
  CopyText(identity.Manufacturer, "Solvex");
  CopyText(identity.ProductFamily, "Velor TWAIN Acquisition");
  CopyText(identity.ProductName, "Velor Twain Driver");
  return identity;
}

// The identity names are fixed-size fields that an application may leave unterminated.
std::string Text(const TW_STR32& field)
{
  return std::string(field, strnlen(field, sizeof field));
}

// The depth the acquired images are reduced to, as the settings program wrote it.
TW_UINT16 ConfiguredOutputBits()
{
  int32_t bits = 8;
  velor::core::ReadRegistryDword("Solvex", "TwainBitsPerPixel", bits, 8,
                                 velor::core::kRegistryNoBound, velor::core::kRegistryNoBound);
  // Outside 8 to 16 no image is delivered at all; the capability then reports the default.
  return static_cast<TW_UINT16>(bits >= 8 && bits <= 16 ? bits : 8);
}

// The acquisition thread's entry.
void* RunAcquisitionThread(void* start)
{
  std::unique_ptr<AcquisitionThreadStart> owned(static_cast<AcquisitionThreadStart*>(start));
  AcquisitionThreadAccess::Run(*owned);
  return nullptr;
}

} // namespace

void AcquisitionThreadAccess::Run(AcquisitionThreadStart& start)
{
  tOnAcquisitionThread = true;
  CTwainDispatcher& dispatcher = *start.dispatcher;
  // The exit waits for this work (promised by the thread that started this one); the plug-ins
  // have gates of their own.
  win32::ExitGate::Work work{win32::ExitGate::Promised{}};
  bool settled = false;
  try {
    dispatcher.RunAcquisition(start.parent, settled);
  } catch (...) {
    // RunAcquisition turns every failure of the acquisition into a message; what is left (a
    // failed trace) has nobody to tell.
  }
  std::lock_guard<std::recursive_mutex> guard(dispatcher.lock_);
  if (!settled)
    --dispatcher.undecidedAcquisitions_;
  --dispatcher.runningAcquisitions_;
  dispatcher.acquisitionChanged_.notify_all();
}

CTwainDispatcher::CTwainDispatcher() : sourceIdentity_(InitialSourceIdentity())
{
  Register(DG_CONTROL, DAT_IDENTITY, MSG_GET, &CTwainDispatcher::GetIdentity);
  Register(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &CTwainDispatcher::OpenDataSource);
  Register(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &CTwainDispatcher::CloseDataSource);
  Register(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &CTwainDispatcher::DisableDataSource);
  Register(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &CTwainDispatcher::EnableDataSource);
  Register(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &CTwainDispatcher::GetCapability);
  Register(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &CTwainDispatcher::GetCurrentCapability);
  Register(DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, &CTwainDispatcher::GetDefaultCapability);
  Register(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &CTwainDispatcher::SetCapability);
  Register(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &CTwainDispatcher::ResetCapability);
  Register(DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &CTwainDispatcher::QuerySupportCapability);
  Register(DG_CONTROL, DAT_STATUS, MSG_GET, &CTwainDispatcher::GetStatus);
  Register(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &CTwainDispatcher::ProcessEvent);
  Register(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &CTwainDispatcher::SetEntryPoint);
  Register(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &CTwainDispatcher::GetPendingXfer);
  Register(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &CTwainDispatcher::EndPendingXfer);
  Register(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &CTwainDispatcher::ResetPendingXfer);
  Register(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &CTwainDispatcher::SetupMemXferMsg);
  Register(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &CTwainDispatcher::GetImageInfo);
  Register(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &CTwainDispatcher::GetImageMemXfer);
  Register(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &CTwainDispatcher::GetImageNativeXfer);
  Register(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &CTwainDispatcher::GetImageLayout);
  // What every TWAIN 2 source answers besides.
  Register(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &CTwainDispatcher::ResetAllCapabilities);
  Register(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &CTwainDispatcher::GetXferGroup);
  Register(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &CTwainDispatcher::NegotiateImageLayout);
  Register(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &CTwainDispatcher::NegotiateImageLayout);
  Register(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &CTwainDispatcher::NegotiateImageLayout);
  state_ = kStateLoaded;
}

CTwainDispatcher::~CTwainDispatcher()
{
  WaitForAcquisition();
}

int32_t CTwainDispatcher::GetState() const
{
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return state_;
}

bool CTwainDispatcher::AcquisitionCancelled() const
{
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return cancelAcquisition_;
}

TW_UINT16 CTwainDispatcher::GetConditionCode() const
{
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return session_.conditionCode;
}

TW_UINT16 CTwainDispatcher::Fail(TW_UINT16 conditionCode)
{
  session_.conditionCode = conditionCode;
  return TWRC_FAILURE;
}

void CTwainDispatcher::Register(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
                                Handler handler)
{
  handlers_[dataGroup][dataArgumentType][message] = handler;
}

CTwainDispatcher::Handler CTwainDispatcher::FindHandler(TW_UINT32 dataGroup,
                                                        TW_UINT16 dataArgumentType,
                                                        TW_UINT16 message) const
{
  const auto group = handlers_.find(dataGroup);
  if (group == handlers_.end()) {
    return nullptr;
  }
  const auto type = group->second.find(dataArgumentType);
  if (type == group->second.end()) {
    return nullptr;
  }
  const auto entry = type->second.find(message);
  return entry == type->second.end() ? nullptr : entry->second;
}

bool CTwainDispatcher::InState(std::initializer_list<int32_t> states) const
{
  for (int32_t state : states) {
    if (state_ == state) {
      return true;
    }
  }
  return false;
}

TW_UINT16 CTwainDispatcher::Dispatch(TW_IDENTITY* origin, TW_UINT32 dataGroup,
                                     TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data)
{
  VX_TRACE(TraceLog::INFORMATION)
  ("CTwainDispatcher Dispatch DAT %d MSG %d", dataArgumentType, message);
  // Counted while it runs, so that an exit that begins meanwhile waits for it; once the exit has
  // begun, the triplet is still answered, at once and from the source's own state.
  win32::ExitGate::Stint call;
  TW_UINT16 result = TWRC_FAILURE;
  Notice notice;
  {
    std::unique_lock<std::recursive_mutex> guard(lock_);
    // The manager asking the source's identity directly, as it lists the sources or loads one.
    const bool managerLookup = origin == nullptr && dataGroup == DG_CONTROL &&
                               dataArgumentType == DAT_IDENTITY && message == MSG_GET;
    const bool afterLookup = std::exchange(lastWasManagerLookup_, managerLookup);
    // Only the application that opened the source may talk to it; the others are refused
    // without touching the condition code, which belongs to that application. The manager may
    // always read the source's identity.
    if (applicationIdentity_.Id != 0 && !managerLookup &&
        (origin == nullptr || origin->Id != applicationIdentity_.Id)) {
      return TWRC_FAILURE;
    }
    if (managerLookup && state_ != kStateLoaded) {
      ++managerLookups_;
    }
    if (dataGroup == DG_CONTROL && dataArgumentType == DAT_ENTRYPOINT && message == MSG_SET) {
      offeredAfterLookup_ = afterLookup;
    }
    // A new manager session opening the source ends the one its manager let go, as MSG_CLOSEDS
    // would have.
    const bool leavesAcquisition =
        dataGroup == DG_CONTROL &&
        ((dataArgumentType == DAT_USERINTERFACE && message == MSG_DISABLEDS) ||
         (dataArgumentType == DAT_IDENTITY &&
          (message == MSG_CLOSEDS ||
           (message == MSG_OPENDS && SessionLetGo() && data != nullptr))));
    if (leavesAcquisition && undecidedAcquisitions_ > 0 && !tOnAcquisitionThread) {
      // The application gives up the acquisition: its images must not become pending, and the
      // plug-ins are asked to stop (a scanner program is stopped as at its time-out). The
      // triplet waits for them, without the lock, which the acquisition needs to end. A thread
      // that has decided already is not waited for: it may be inside the application's
      // callback, waiting for this very thread. Once the process has begun to exit, the scan
      // has stopped for good, and the plug-ins are no longer called.
      cancelAcquisition_ = true;
      if (!win32::ExitGate::Closing()) {
        guard.unlock();
        CancelAcquisition();
        guard.lock();
        AwaitNone(guard, undecidedAcquisitions_);
      }
    }
    const Handler handler = FindHandler(dataGroup, dataArgumentType, message);
    if (handler == nullptr) {
      return Fail(TWCC_BADPROTOCOL);
    }
    TwainTriplet triplet;
    triplet.origin = origin;
    triplet.dataGroup = dataGroup;
    triplet.dataArgumentType = dataArgumentType;
    triplet.message = message;
    triplet.data = data;
    result = (this->*handler)(triplet);
    notice = TakeNotice();
  }
  SendToManager(notice);
  return result;
}

void CTwainDispatcher::WaitForAcquisition()
{
  std::unique_lock<std::recursive_mutex> guard(lock_);
  AwaitNone(guard, runningAcquisitions_);
}

void CTwainDispatcher::AwaitNone(std::unique_lock<std::recursive_mutex>& guard,
                                 const int32_t& counter)
{
  if (tOnAcquisitionThread)
    return;
  // An exit ends the wait (the acquisition then stops where it is and never ends), and waits for
  // the triplet to be answered.
  while (counter > 0 && !win32::ExitGate::Closing())
    acquisitionChanged_.wait_for(guard, std::chrono::milliseconds(20));
}

bool CTwainDispatcher::StartAcquisitionThread(TW_HANDLE parent)
{
  auto start = std::make_unique<AcquisitionThreadStart>();
  start->dispatcher = this;
  start->parent = parent;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0)
    return false;
  // Nobody joins it: its end is told through the condition.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  ++runningAcquisitions_;
  ++undecidedAcquisitions_;
  // An exit from the moment the thread is started on waits for it to reach its first checkpoint:
  // the gate goes after every module loaded for the scan, and counts the thread's work from here.
  win32::ExitGate::Arm();
  win32::ExitGate::Promise();
  // The application's signals stay with the application's threads (the mask comes back on return).
  win32::AsyncSignalsBlocked signals;
  const int error = pthread_create(&thread, &attributes, &RunAcquisitionThread, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    win32::ExitGate::Withdraw();
    --runningAcquisitions_;
    --undecidedAcquisitions_;
    return false;
  }
  start.release();
  return true;
}

TW_UINT16 CTwainDispatcher::AcquireOrFail(TW_HANDLE parent, PendingImageList& images,
                                          TW_UINT16& failure)
{
  failure = TWCC_SUCCESS;
  try {
    return Acquire(parent, images);
  } catch (const std::bad_alloc&) {
    failure = TWCC_LOWMEMORY;
    VX_TRACE(TraceLog::ERROR)("RunAcquisition: the acquisition ran out of memory");
  } catch (const std::exception& error) {
    failure = TWCC_BUMMER;
    VX_TRACE(TraceLog::ERROR)("RunAcquisition: the acquisition failed: %s", error.what());
  } catch (...) {
    failure = TWCC_BUMMER;
    VX_TRACE(TraceLog::ERROR)("RunAcquisition: the acquisition failed");
  }
  // Whatever it made before the failure goes with it.
  images.clear();
  return 1;
}

void CTwainDispatcher::RunAcquisition(TW_HANDLE parent, bool& settled)
{
  PendingImageList images;
  TW_UINT16 failure = TWCC_SUCCESS;
  const TW_UINT16 result = AcquireOrFail(parent, images, failure);
  Notice notice;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Decided: from here on a MSG_DISABLEDS or MSG_CLOSEDS no longer waits for this thread.
    settled = true;
    --undecidedAcquisitions_;
    acquisitionChanged_.notify_all();
    if (cancelAcquisition_ || state_ != kStateEnabled) {
      // Disabled or closed meanwhile: these images belong to nobody now.
      VX_TRACE(TraceLog::INFORMATION)
      ("RunAcquisition: %d image(s) dropped, the source was "
       "disabled during the acquisition",
       static_cast<int>(images.size()));
      return;
    }
    if (failure != TWCC_SUCCESS) {
      session_.conditionCode = failure;
    }
    if (result == 1 || images.empty()) {
      NotifyCloseDSReq();
    } else {
      session_.pendingImages = std::move(images);
      NoteImagesArrived();
      // Ready before the message: the application may transfer as soon as it has it.
      state_ = kStateTransferReady;
      NotifyXferReady();
    }
    notice = TakeNotice();
  }
  // The application hears of nothing once the process has begun to exit.
  win32::ExitGate::Checkpoint();
  SendToManager(notice);
}

TW_UINT16 CTwainDispatcher::GetIdentity(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetIdentity Entry");
  if (triplet.data == nullptr) {
    session_.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  std::memcpy(triplet.data, &sourceIdentity_, sizeof sourceIdentity_);
  VX_TRACE(TraceLog::INFORMATION)("GetIdentity ended");
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::OpenDataSource(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)
  ("OpenDataSource Entry appIdentity.Id %d", applicationIdentity_.Id);
  TW_UINT16 status = TWRC_SUCCESS;
  if (state_ != kStateLoaded && SessionLetGo() && triplet.origin != nullptr &&
      triplet.data != nullptr) {
    VX_TRACE(TraceLog::INFORMATION)
    ("OpenDataSource: the manager of the open session let it go; that session ends");
    EndSession();
  }
  if (state_ != kStateLoaded) {
    session_.conditionCode = TWCC_SEQERROR;
    status = TWRC_FAILURE;
  } else if (triplet.origin == nullptr || triplet.data == nullptr) {
    session_.conditionCode = TWCC_BADVALUE;
    status = TWRC_FAILURE;
  } else {
    std::memcpy(&applicationIdentity_, triplet.origin, sizeof applicationIdentity_);
    VX_TRACE(TraceLog::INFORMATION)
    ("OpenDataSource identify APP SM Id %d Manufacturer %s ProductFamily %s ProductName %s",
     applicationIdentity_.Id, Text(applicationIdentity_.Manufacturer).c_str(),
     Text(applicationIdentity_.ProductFamily).c_str(),
     Text(applicationIdentity_.ProductName).c_str());
    std::memcpy(&sourceIdentity_, triplet.data, sizeof sourceIdentity_);
    VX_TRACE(TraceLog::INFORMATION)
    ("OpenDataSource identify DS SM Id %d Manufacturer %s ProductFamily %s ProductName %s",
     sourceIdentity_.Id, Text(sourceIdentity_.Manufacturer).c_str(),
     Text(sourceIdentity_.ProductFamily).c_str(), Text(sourceIdentity_.ProductName).c_str());
    state_ = kStateOpen;
    managerEntry_ = offeredEntry_.value_or(ManagerEntry{});
    offeredEntry_.reset();
    managerLookups_ = 0;
    session_ = Session{};
    session_.capabilities.InitCapabilityTable(ConfiguredOutputBits(), session_.lastResolution);
  }
  VX_TRACE(TraceLog::INFORMATION)("OpenDataSource Ended status %x", status);
  return status;
}

TW_UINT16 CTwainDispatcher::CloseDataSource(TwainTriplet& /*triplet*/)
{
  VX_TRACE(TraceLog::INFORMATION)
  ("CloseDataSource Entry appIdentity.Id %d", applicationIdentity_.Id);
  TW_UINT16 status = TWRC_SUCCESS;
  if (InState({kStateOpen, kStateEnabled, kStateTransferReady, kStateTransferring})) {
    EndSession();
  } else {
    session_.conditionCode = TWCC_SEQERROR;
    status = TWRC_FAILURE;
  }
  VX_TRACE(TraceLog::INFORMATION)("CloseDataSource Ended status %x", status);
  return status;
}

void CTwainDispatcher::EndSession()
{
  std::memset(&applicationIdentity_, 0, sizeof applicationIdentity_);
  // The manager may be unloaded once the source is closed; the next opening hands it over again.
  managerEntry_ = ManagerEntry{};
  state_ = kStateLoaded;
  session_.capabilities.ReleaseCapabilityTable();
  // Images not taken belong to this session's patient and application; the next opening
  // must not receive them. A running acquisition was given up before this handler.
  DiscardPendingImages();
}

// A manager holding the source open never lists the sources again, and never hands over its entry
// but to open the source; the one that opens a source asks its identity right before. So a
// second opening within the open session (the same manager, which may have loaded the source
// again first) is refused as a second opening; one from a manager that has listed the sources
// since (the application let its manager go, closing or unloading it, and began a new session)
// ends the open session.
bool CTwainDispatcher::SessionLetGo() const
{
  const int32_t listings = managerLookups_ - (offeredAfterLookup_ ? 1 : 0);
  return state_ != kStateLoaded && offeredEntry_.has_value() && listings > 0;
}

TW_UINT16 CTwainDispatcher::EnableDataSource(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("EnableDataSource Entry");
  TW_UINT16 status = TWRC_FAILURE;
  if (triplet.data == nullptr) {
    Fail(TWCC_BADVALUE);
  } else if (state_ != kStateOpen) {
    Fail(TWCC_SEQERROR);
  } else if (win32::ExitGate::Closing()) {
    // No acquisition starts once the process has begun to exit.
    Fail(TWCC_BUMMER);
  } else {
    const auto* userInterface = static_cast<const TW_USERINTERFACE*>(triplet.data);
    TW_HANDLE parent = userInterface->hParent;
    VX_TRACE(TraceLog::INFORMATION)
    ("EnableDataSource hAppWnd %x ShowUI %d",
     static_cast<unsigned>(reinterpret_cast<uintptr_t>(parent)), userInterface->ShowUI);
    session_.showUI = userInterface->ShowUI != 0;
    cancelAcquisition_ = false;
    // The source has no user interface of its own: it starts acquiring at once, and the
    // application hears of the images (or of none) by message when the acquisition is over.
    state_ = kStateEnabled;
    try {
      PrepareAcquisition();
    } catch (...) {
      // What could not be loaded is missing from the acquisition, which tells of it.
      VX_TRACE(TraceLog::ERROR)("EnableDataSource: the acquisition could not be prepared");
    }
    if (win32::ExitGate::Closing()) {
      VX_TRACE(TraceLog::ERROR)("EnableDataSource: the process exits, no acquisition starts");
      state_ = kStateOpen;
      Fail(TWCC_BUMMER);
    } else if (StartAcquisitionThread(parent)) {
      status = TWRC_SUCCESS;
    } else {
      state_ = kStateOpen;
      Fail(TWCC_LOWMEMORY);
    }
  }
  VX_TRACE(TraceLog::INFORMATION)("EnableDataSource Ended status %x", status);
  return status;
}

// Back to state 400 only from 500: with images pending (600, 700) the application must first
// end or reset the transfers, so that no image of this acquisition reaches the next one.
TW_UINT16 CTwainDispatcher::DisableDataSource(TwainTriplet& /*triplet*/)
{
  VX_TRACE(TraceLog::INFORMATION)("DisableDataSource Entry");
  TW_UINT16 status = TWRC_FAILURE;
  if (state_ == kStateEnabled) {
    state_ = kStateOpen;
    DiscardPendingImages();
    status = TWRC_SUCCESS;
  } else {
    Fail(TWCC_SEQERROR);
  }
  VX_TRACE(TraceLog::INFORMATION)("DisableDataSource Ended status %x", status);
  return status;
}

TW_UINT16 CTwainDispatcher::GetStatus(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetStatus Entry");
  if (triplet.data == nullptr) {
    // Nowhere to report to: keep the code for a call that can receive it.
    return TWRC_FAILURE;
  }
  auto* status = static_cast<TW_STATUS*>(triplet.data);
  status->ConditionCode = session_.conditionCode;
  status->Reserved = 0;
  session_.conditionCode = TWCC_SUCCESS;
  VX_TRACE(TraceLog::INFORMATION)("GetStatus Ended status %x", TWRC_SUCCESS);
  return TWRC_SUCCESS;
}

// The source has no window and so no events of its own: every event the application passes on
// is not the source's.
TW_UINT16 CTwainDispatcher::ProcessEvent(TwainTriplet& triplet)
{
  if (!InState({kStateOpen, kStateEnabled, kStateTransferReady, kStateTransferring})) {
    session_.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (triplet.data == nullptr) {
    session_.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  static_cast<TW_EVENT*>(triplet.data)->TWMessage = MSG_NULL;
  return TWRC_NOTDSEVENT;
}

// A TWAIN 2 manager's entry and memory functions, handed over before each MSG_OPENDS: the
// messages for the application go back through the manager that opened the source. A manager
// never opens a source it holds open, so an entry handed over while the source is open (in any
// state: the application may have let the manager go during a scan) comes from a manager session
// after the one that opened it, which its MSG_OPENDS then ends.
TW_UINT16 CTwainDispatcher::SetEntryPoint(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("SetEntryPoint Entry");
  const auto* entryPoint = static_cast<const TW_ENTRYPOINT*>(triplet.data);
  if (entryPoint == nullptr || entryPoint->DSM_Entry == nullptr) {
    session_.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // The manager is inside this call: its module stays loaded while it is looked up.
  offeredEntry_ = ManagerEntry{*entryPoint,
                               ModuleHolding(reinterpret_cast<const void*>(entryPoint->DSM_Entry))};
  return TWRC_SUCCESS;
}

// A failed capability call leaves the reason for the application's DAT_STATUS.
TW_UINT16 CTwainDispatcher::CapabilityResult(TW_UINT16 status)
{
  if (status == TWRC_FAILURE) {
    session_.conditionCode = session_.capabilities.GetConditionCode();
  }
  return status;
}

TW_UINT16 CTwainDispatcher::GetCapability(TwainTriplet& triplet)
{
  return CapabilityResult(
      session_.capabilities.GetCapability(static_cast<TW_CAPABILITY*>(triplet.data)));
}

TW_UINT16 CTwainDispatcher::GetCurrentCapability(TwainTriplet& triplet)
{
  return CapabilityResult(
      session_.capabilities.GetCurrentCapability(static_cast<TW_CAPABILITY*>(triplet.data)));
}

TW_UINT16 CTwainDispatcher::GetDefaultCapability(TwainTriplet& triplet)
{
  return CapabilityResult(
      session_.capabilities.GetDefaultCapability(static_cast<TW_CAPABILITY*>(triplet.data)));
}

// Capabilities are negotiated in state 400 only (the source offers no extended negotiation).
TW_UINT16 CTwainDispatcher::SetCapability(TwainTriplet& triplet)
{
  if (state_ != kStateOpen && state_ != kStateLoaded) {
    return Fail(TWCC_SEQERROR);
  }
  return CapabilityResult(
      session_.capabilities.SetCapability(static_cast<TW_CAPABILITY*>(triplet.data)));
}

TW_UINT16 CTwainDispatcher::ResetCapability(TwainTriplet& triplet)
{
  if (state_ != kStateOpen && state_ != kStateLoaded) {
    return Fail(TWCC_SEQERROR);
  }
  return CapabilityResult(
      session_.capabilities.ResetCapability(static_cast<TW_CAPABILITY*>(triplet.data)));
}

TW_UINT16 CTwainDispatcher::QuerySupportCapability(TwainTriplet& triplet)
{
  return CapabilityResult(
      session_.capabilities.QuerySupport(static_cast<TW_CAPABILITY*>(triplet.data)));
}

TW_UINT16 CTwainDispatcher::ResetAllCapabilities(TwainTriplet& /*triplet*/)
{
  if (state_ != kStateOpen) {
    return Fail(TWCC_SEQERROR);
  }
  return CapabilityResult(session_.capabilities.ResetAllCapabilities());
}

void CTwainDispatcher::NotifyXferReady()
{
  VX_TRACE(TraceLog::INFORMATION)("NotifyXferReady Entry");
  queuedMessage_ = MSG_XFERREADY;
  VX_TRACE(TraceLog::INFORMATION)("NotifyXferReady Ended");
}

void CTwainDispatcher::NotifyCloseDSReq()
{
  VX_TRACE(TraceLog::INFORMATION)("NotifyCloseDSReq Entry");
  queuedMessage_ = MSG_CLOSEDSREQ;
  VX_TRACE(TraceLog::INFORMATION)("NotifyCloseDSReq Ended");
}

CTwainDispatcher::Notice CTwainDispatcher::TakeNotice()
{
  Notice notice;
  notice.message = queuedMessage_;
  queuedMessage_ = MSG_NULL;
  if (notice.message != MSG_NULL) {
    notice.source = sourceIdentity_;
    notice.application = applicationIdentity_;
    notice.entry = managerEntry_.entry.DSM_Entry;
    const auto* entry = reinterpret_cast<const void*>(notice.entry);
    if (entry != nullptr && !managerEntry_.module.empty()) {
      notice.entryModule = ReferenceModule(managerEntry_.module, entry);
    }
    notice.reachable = notice.entryModule != nullptr || managerEntry_.module.empty();
  }
  return notice;
}

void CTwainDispatcher::SendToManager(Notice& notice)
{
  if (notice.message == MSG_NULL) {
    return;
  }
  const TW_UINT16 message = notice.message;
  if (message == MSG_XFERREADY) {
    VX_TRACE(TraceLog::INFORMATION)("NotifyXferReady: Notify that the transfer is Ready");
  } else {
    VX_TRACE(TraceLog::INFORMATION)("NotifyCloseDSReq: Notify that the source is closed");
  }
  // The manager and the application's callback are other modules' code, which may wait for the
  // application's other threads (one of them exiting the process): the exit does not wait for
  // this thread meanwhile.
  win32::ExitGate::Away application;
  if (notice.entry != nullptr) {
    if (!notice.reachable) {
      // The application unloaded the manager without closing the source: nobody is told.
      VX_TRACE(TraceLog::ERROR)("SendToManager: the manager is gone, message %d not sent", message);
      return;
    }
    ReportSend(message, notice.entry(&notice.source, &notice.application, DG_CONTROL, DAT_NULL,
                                     message, nullptr));
    if (notice.entryModule != nullptr) {
      dlclose(notice.entryModule);
    }
    return;
  }
  // An older manager gave no entry. It is already loaded in this process: loading it by name
  // finds the running one. The reference is dropped when the library object goes out of scope.
  ExternalLibrary manager;
  auto entry = manager.Load("TWAIN_32.DLL")
                   ? reinterpret_cast<DSMENTRYPROC>(manager.GetFunction("DSM_Entry"))
                   : nullptr;
  if (entry == nullptr) {
    VX_TRACE(TraceLog::ERROR)("SendToManager: no TWAIN manager to send message %d to", message);
    return;
  }
  ReportSend(message,
             entry(&notice.source, &notice.application, DG_CONTROL, DAT_NULL, message, nullptr));
}
// A message the application never receives leaves it waiting: say so where it can be found.
void CTwainDispatcher::ReportSend(TW_UINT16 message, TW_UINT16 result)
{
  if (result != TWRC_SUCCESS) {
    VX_TRACE(TraceLog::ERROR)
    ("SendToManager: the manager refused message %d with return code %d", message, result);
  }
}

void CTwainDispatcher::DiscardPendingImages()
{
  session_.pendingImages.clear();
  session_.partialTransfer = false;
  session_.transferRow = 0;
}
