/*
 * Runs one TWAIN session from loading the manager library to saving the images, and unwinds it
 * from whatever point it reached. Each step that succeeds sets a flag (managerOpen_, sourceOpen_,
 * sourceEnabled_, transfersPending_), and Shutdown undoes just the flagged steps in reverse order.
 * Requests go out through entry_, the manager's single entry function. Messages come back either
 * through the static Callback, which queues them under messageLock_, or by polling; NextMessage
 * hides the difference from Run.
 */
#include "platform/twainapp/TwainApplication.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/twainapp/TransferImage.h"

namespace {

// The manager calls back without a way to name the application object: there is one per run.
TwainApplication* theApplication = nullptr;

// Returns string literals, so the pointer stays valid and nothing has to be freed.
const char* ReturnCodeName(TW_UINT16 code)
{
  switch (code) {
  case TWRC_SUCCESS:
    return "TWRC_SUCCESS";
  case TWRC_FAILURE:
    return "TWRC_FAILURE";
  case TWRC_CHECKSTATUS:
    return "TWRC_CHECKSTATUS";
  case TWRC_CANCEL:
    return "TWRC_CANCEL";
  case TWRC_DSEVENT:
    return "TWRC_DSEVENT";
  case TWRC_NOTDSEVENT:
    return "TWRC_NOTDSEVENT";
  case TWRC_XFERDONE:
    return "TWRC_XFERDONE";
  case TWRC_ENDOFLIST:
    return "TWRC_ENDOFLIST";
  default:
    return "unknown return code";
  }
}

// A code without a name here can still be told from the output, since ReportFailure prints the
// number beside the name.
const char* ConditionCodeName(TW_UINT16 code)
{
  switch (code) {
  case TWCC_SUCCESS:
    return "TWCC_SUCCESS";
  case TWCC_BUMMER:
    return "TWCC_BUMMER (failure of unknown cause)";
  case TWCC_LOWMEMORY:
    return "TWCC_LOWMEMORY (not enough memory)";
  case TWCC_NODS:
    return "TWCC_NODS (no such data source)";
  case TWCC_MAXCONNECTIONS:
    return "TWCC_MAXCONNECTIONS (the source is in use)";
  case TWCC_OPERATIONERROR:
    return "TWCC_OPERATIONERROR";
  case TWCC_BADCAP:
    return "TWCC_BADCAP (capability not supported)";
  case TWCC_BADPROTOCOL:
    return "TWCC_BADPROTOCOL (operation not supported)";
  case TWCC_BADVALUE:
    return "TWCC_BADVALUE (bad argument)";
  case TWCC_SEQERROR:
    return "TWCC_SEQERROR (operation out of sequence)";
  case TWCC_BADDEST:
    return "TWCC_BADDEST (unknown destination)";
  default:
    return "unknown condition code";
  }
}

// strncpy leaves a text that is too long without a terminator. The field is zeroed first and its
// last byte is never written, so the result always ends in a zero.
void CopyText(TW_STR32& destination, const char* text)
{
  std::memset(destination, 0, sizeof destination);
  std::strncpy(destination, text, sizeof destination - 1);
}

// The field was filled by someone else and may lack a terminator, so the length search stops at
// the field's end.
std::string Text(const TW_STR32& field)
{
  return std::string(field, strnlen(field, sizeof field));
}

} // namespace

// Fills in the identity that goes with every call. Its Id stays 0 until the manager assigns one
// during OpenManager.
TwainApplication::TwainApplication(Options options) : options_(std::move(options))
{
  application_.Version.MajorNum = 1;
  application_.Version.MinorNum = 0;
  application_.Version.Language = TWLG_USA;
  application_.Version.Country = TWCY_USA;
  CopyText(application_.Version.Info, "1.0");
  application_.ProtocolMajor = TWON_PROTOCOLMAJOR;
  application_.ProtocolMinor = TWON_PROTOCOLMINOR;
  // DF_APP2 announces a TWAIN 2 application. A manager that understands it answers by setting
  // DF_DSM2 in this same field, which OpenManager tests.
  application_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
  CopyText(application_.Manufacturer, "Velor");
  CopyText(application_.ProductFamily, "Velor Tools");
  CopyText(application_.ProductName, "Velor TWAIN Application");
  // From here on Callback can reach this object. A second application object would take the
  // messages over, so only one may exist at a time.
  theApplication = this;
}

// Shutdown calls through entry_, so it has to run before dlclose unmaps the manager. After Run it
// finds its flags cleared and does nothing.
TwainApplication::~TwainApplication()
{
  Shutdown();
  if (managerModule_ != nullptr) {
    dlclose(managerModule_);
  }
  theApplication = nullptr;
}

TW_UINT16 TwainApplication::Callback(TW_IDENTITY* /*origin*/, TW_IDENTITY* /*destination*/,
                                     TW_UINT32 /*dataGroup*/, TW_UINT16 /*dataArgumentType*/,
                                     TW_UINT16 message, TW_MEMREF /*data*/)
{
  // Only note the message: it may come from inside a call of ours or from the source's own
  // thread.
  if (theApplication != nullptr) {
    // The lock covers the queue, which NextMessage empties on the application's thread.
    std::lock_guard<std::mutex> guard(theApplication->messageLock_);
    theApplication->messages_.push_back(message);
    theApplication->messageArrived_.notify_all();
  }
  return TWRC_SUCCESS;
}

// A null destination addresses the manager itself. LoadManager must have set entry_ before.
TW_UINT16 TwainApplication::CallManager(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                                        TW_UINT16 message, TW_MEMREF data)
{
  return entry_(&application_, nullptr, dataGroup, dataArgumentType, message, data);
}

// The manager finds the source by the Id in source_, so this is for use after OpenSource has
// opened it.
TW_UINT16 TwainApplication::CallSource(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                                       TW_UINT16 message, TW_MEMREF data)
{
  return entry_(&application_, &source_, dataGroup, dataArgumentType, message, data);
}

// Call this right after the failed call and before any other: the condition code describes the
// latest failure, and reading it clears it. fromSource picks whose status is asked. A failed open
// or close of a source asks the manager, which handled that call.
void TwainApplication::ReportFailure(const std::string& what, TW_UINT16 result, bool fromSource)
{
  TW_STATUS status{};
  const TW_UINT16 statusResult = fromSource ? CallSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                                            : CallManager(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  if (statusResult == TWRC_SUCCESS) {
    std::fprintf(stderr, "twainapp: %s failed: %s, condition %s (%u)\n", what.c_str(),
                 ReturnCodeName(result), ConditionCodeName(status.ConditionCode),
                 static_cast<unsigned>(status.ConditionCode));
  } else {
    std::fprintf(stderr, "twainapp: %s failed: %s, condition code not available\n", what.c_str(),
                 ReturnCodeName(result));
  }
}

// Allocate, Free, Lock and Unlock use the manager's memory functions when OpenManager obtained
// them and the C heap otherwise. A block must be released by the same family that made it, also
// when the source allocated it, so entryPoint_ must not change while a handle is alive.
TW_HANDLE TwainApplication::Allocate(TW_UINT32 size)
{
  return entryPoint_.DSM_MemAllocate != nullptr ? entryPoint_.DSM_MemAllocate(size)
                                                : std::calloc(size, 1);
}

void TwainApplication::Free(TW_HANDLE handle)
{
  if (entryPoint_.DSM_MemFree != nullptr) {
    entryPoint_.DSM_MemFree(handle);
  } else {
    std::free(handle);
  }
}

// Without a lock function the handle is itself the pointer to the block.
TW_MEMREF TwainApplication::Lock(TW_HANDLE handle)
{
  return entryPoint_.DSM_MemLock != nullptr ? entryPoint_.DSM_MemLock(handle) : handle;
}

void TwainApplication::Unlock(TW_HANDLE handle)
{
  if (entryPoint_.DSM_MemUnlock != nullptr) {
    entryPoint_.DSM_MemUnlock(handle);
  }
}

bool TwainApplication::LoadManager()
{
  // A bare name goes through the system search first, then beside this program, then the
  // manager's build folder (the program's run path, which a loader call from an instrumented
  // build does not consult), then under its versioned library name.
  std::vector<std::string> candidates = {options_.managerPath};
  // A path with a slash is taken literally and is the only candidate.
  if (options_.managerPath.find('/') == std::string::npos) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
      candidates.push_back((self.parent_path() / options_.managerPath).string());
    }
#ifdef TWAINAPP_MANAGER_DIR
    candidates.push_back(std::string(TWAINAPP_MANAGER_DIR) + "/" + options_.managerPath);
#endif
    // An installed manager without its development link answers to its library name.
    candidates.push_back(options_.managerPath + ".2");
  }
  std::string firstError;
  for (const std::string& candidate : candidates) {
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at its first call.
    // RTLD_GLOBAL lets libraries loaded later, such as the sources, find the manager's symbols.
    managerModule_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (managerModule_ != nullptr) {
      break;
    }
    // The first error belongs to the name exactly as the user gave it, which says more than the
    // failure of the last fallback.
    if (firstError.empty()) {
      firstError = dlerror();
    }
  }
  if (managerModule_ == nullptr) {
    std::fprintf(stderr, "twainapp: cannot load the TWAIN manager %s: %s\n",
                 options_.managerPath.c_str(), firstError.c_str());
    return false;
  }
  entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(managerModule_, "DSM_Entry"));
  // The module stays loaded on this path too; the destructor closes it.
  if (entry_ == nullptr) {
    std::fprintf(stderr, "twainapp: %s has no DSM_Entry\n", options_.managerPath.c_str());
    return false;
  }
  return true;
}

// Opens the session with the manager, which writes the Id and its capability flags into
// application_, then asks for its memory functions.
bool TwainApplication::OpenManager()
{
  TW_HANDLE parent = nullptr;
  const TW_UINT16 result = CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
  if (result != TWRC_SUCCESS) {
    ReportFailure("opening the TWAIN manager", result, false);
    return false;
  }
  // Set before the entry point is asked for, so that Shutdown closes the manager whatever that
  // request gives.
  managerOpen_ = true;
  // The request carries the structure's size, so it is filled in before the call.
  entryPoint_.Size = sizeof entryPoint_;
  if ((application_.SupportedGroups & DF_DSM2) == 0 ||
      CallManager(DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entryPoint_) != TWRC_SUCCESS) {
    // An older manager: its memory is the C heap.
    entryPoint_ = TW_ENTRYPOINT{};
  }
  return true;
}

// Walks the manager's list until a product name equals the wanted one exactly, opens that source
// and registers the callback. Registering here, before Enable, means that no message can precede
// it.
bool TwainApplication::OpenSource()
{
  TW_IDENTITY candidate{};
  bool found = false;
  TW_UINT16 result = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &candidate);
  while (result == TWRC_SUCCESS) {
    if (Text(candidate.ProductName) == options_.sourceName) {
      // The whole identity is kept, since the Id in it is what later calls are routed by.
      source_ = candidate;
      found = true;
      break;
    }
    result = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &candidate);
  }
  if (!found) {
    // The list normally runs out with TWRC_ENDOFLIST, which is no failure and has no condition
    // code to report.
    if (result == TWRC_FAILURE) {
      ReportFailure("listing the TWAIN sources", result, false);
    } else {
      std::fprintf(stderr, "twainapp: no TWAIN source named \"%s\" in the manager's folder\n",
                   options_.sourceName.c_str());
    }
    return false;
  }
  result = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
  if (result != TWRC_SUCCESS) {
    ReportFailure("opening the source \"" + options_.sourceName + "\"", result, false);
    return false;
  }
  sourceOpen_ = true;
  std::printf("twainapp: opened %s, %s (%s)\n", Text(source_.ProductName).c_str(),
              Text(source_.Manufacturer).c_str(), Text(source_.Version.Info).c_str());
  TW_CALLBACK callback{};
  callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&TwainApplication::Callback);
  callbackRegistered_ =
      CallSource(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback) == TWRC_SUCCESS;
  if (!callbackRegistered_) {
    // Without a callback the messages come from DAT_EVENT.
    std::fprintf(stderr, "twainapp: the manager takes no callback; polling for messages\n");
  }
  return true;
}

// Chooses between native and memory transfer by a one-value capability container. This has to
// happen while the source is open but not yet enabled, which is why Run calls it before Enable.
bool TwainApplication::SetTransferMechanism()
{
  TW_CAPABILITY capability{};
  capability.Cap = ICAP_XFERMECH;
  capability.ConType = TWON_ONEVALUE;
  capability.hContainer = Allocate(sizeof(TW_ONEVALUE));
  if (capability.hContainer == nullptr) {
    std::fprintf(stderr, "twainapp: not enough memory for a capability\n");
    return false;
  }
  // The pointer is good only until Unlock; afterwards the container is named by its handle again.
  auto* value = static_cast<TW_ONEVALUE*>(Lock(capability.hContainer));
  value->ItemType = TWTY_UINT16;
  value->Item = options_.memoryTransfer ? TWSX_MEMORY : TWSX_NATIVE;
  Unlock(capability.hContainer);
  const TW_UINT16 result = CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  // The container stays the application's own, so it is freed before the result is looked at, on
  // success and failure alike.
  Free(capability.hContainer);
  if (result != TWRC_SUCCESS) {
    ReportFailure("setting the transfer mechanism", result, true);
    return false;
  }
  return true;
}

// Starts the acquisition without a window. Success only means that the source has begun; the
// outcome arrives later through NextMessage.
bool TwainApplication::Enable()
{
  TW_USERINTERFACE userInterface{};
  userInterface.ShowUI = 0;
  userInterface.ModalUI = 0;
  userInterface.hParent = nullptr;
  const TW_UINT16 result = CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface);
  if (result != TWRC_SUCCESS) {
    ReportFailure("enabling the source", result, true);
    return false;
  }
  sourceEnabled_ = true;
  return true;
}

// The source's next message: from the callback, or from DAT_EVENT without one. The source
// acquires after MSG_ENABLEDS has returned, so the message may take a while.
TW_UINT16 TwainApplication::NextMessage()
{
  // One deadline for the whole wait, so that wakeups and empty polls do not extend it.
  const auto deadline = std::chrono::steady_clock::now() + kMessageWait;
  if (callbackRegistered_) {
    std::unique_lock<std::mutex> guard(messageLock_);
    // The condition is tested before sleeping, so a message that came while MSG_ENABLEDS was still
    // running is picked up at once.
    if (!messageArrived_.wait_until(guard, deadline, [this] { return !messages_.empty(); })) {
      return MSG_NULL;
    }
    const TW_UINT16 message = messages_.front();
    messages_.pop_front();
    return message;
  }
  while (std::chrono::steady_clock::now() < deadline) {
    TW_EVENT event{};
    // The source may claim the event and still have nothing to say, which it shows by MSG_NULL;
    // polling then goes on.
    if (CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT &&
        event.TWMessage != MSG_NULL) {
      return event.TWMessage;
    }
    // The pause keeps the polling from occupying a processor during a long scan.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return MSG_NULL;
}

// Takes one image as a bitmap block. The source allocates the block and hands over its ownership,
// so it is freed here once decoded.
bool TwainApplication::TransferNative(PngImage& image)
{
  TW_HANDLE dib = nullptr;
  const TW_UINT16 result = CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
  // A finished transfer answers TWRC_XFERDONE; a plain TWRC_SUCCESS is treated as a failure.
  if (result != TWRC_XFERDONE || dib == nullptr) {
    ReportFailure("the native transfer", result, true);
    return false;
  }
  // Both Linux managers hand out calloc'ed blocks: the block's usable size bounds the bitmap.
  const size_t size = malloc_usable_size(dib);
  const auto* bytes = static_cast<const uint8_t*>(Lock(dib));
  std::string error;
  const bool ok = velor::twainapp::DecodeDib(bytes, size, image, error);
  if (!ok) {
    std::fprintf(stderr, "twainapp: the native transfer gave a bad bitmap: %s\n", error.c_str());
  }
  // DecodeDib has copied the samples into image, so the block can go whether decoding worked or
  // not.
  Unlock(dib);
  Free(dib);
  return ok;
}

// Takes one image as raw planes, one per call, all through one reused buffer. TWRC_SUCCESS means
// that more planes follow and TWRC_XFERDONE marks the last one.
bool TwainApplication::TransferMemory(const TW_IMAGEINFO& info, PngImage& image)
{
  TW_SETUPMEMXFER setup{};
  TW_UINT16 result = CallSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  if (result != TWRC_SUCCESS) {
    ReportFailure("setting up the memory transfer", result, true);
    return false;
  }
  // The size is the source's wish, so it is bounded before a buffer of that size is allocated.
  if (setup.Preferred == 0 || setup.Preferred > velor::twainapp::kMaxTransferBuffer) {
    std::fprintf(stderr, "twainapp: the source asks for a memory buffer of %u bytes\n",
                 static_cast<unsigned>(setup.Preferred));
    return false;
  }
  std::vector<std::vector<uint8_t>> planeData;
  TW_IMAGEMEMXFER transfer{};
  std::vector<uint8_t> buffer(setup.Preferred);
  do {
    // The source writes its results into the record, so each call starts from a fresh one. After
    // the loop it holds the last call's values, which AssembleMemoryImage compares with the image
    // information.
    transfer = TW_IMAGEMEMXFER{};
    transfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    transfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    transfer.Memory.TheMem = buffer.data();
    result = CallSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer);
    if (result != TWRC_SUCCESS && result != TWRC_XFERDONE) {
      ReportFailure("the memory transfer", result, true);
      return false;
    }
    // Must come before the copy below, which would otherwise read past the buffer's end.
    if (transfer.BytesWritten > buffer.size()) {
      std::fprintf(stderr, "twainapp: the memory transfer claims %u bytes in a buffer of %zu\n",
                   static_cast<unsigned>(transfer.BytesWritten), buffer.size());
      return false;
    }
    // The next call overwrites the buffer, so the plane is copied out now. At most four are
    // collected, which ends the loop for a source that never reports the end.
    planeData.emplace_back(buffer.begin(), buffer.begin() + transfer.BytesWritten);
  } while (result == TWRC_SUCCESS && planeData.size() < 4);
  std::string error;
  if (result != TWRC_XFERDONE) {
    error = "the memory transfer did not end after the planes of one image";
  } else if (velor::twainapp::AssembleMemoryImage(info, transfer, planeData, image, error)) {
    return true;
  }
  std::fprintf(stderr, "twainapp: %s\n", error.c_str());
  return false;
}

// Names the file by the count of images saved so far: the first is image_001.png, and the
// thousandth widens to image_1000.png. The count rises only after a successful write, so numbers
// have no gaps.
bool TwainApplication::Save(const PngImage& image)
{
  char name[32];
  std::snprintf(name, sizeof name, "image_%03d.png", saved_ + 1);
  const std::string path = (std::filesystem::path(options_.outputFolder) / name).string();
  std::string error;
  if (!WritePng(path, image, error)) {
    std::fprintf(stderr, "twainapp: cannot save %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  ++saved_;
  std::printf("twainapp: saved %s (%u x %u, %u bits)\n", path.c_str(), image.width, image.height,
              image.significantBits);
  return true;
}

// Repeats information, transfer, end of transfer and save until the source reports nothing
// pending. Any failure ends the loop and leaves the remaining images to Shutdown.
int TwainApplication::TransferAll()
{
  TW_PENDINGXFERS pending{};
  // MSG_XFERREADY promises at least one image, so the loop is entered before the source has given
  // a count.
  pending.Count = 1;
  int unchanged = 0;
  while (pending.Count != 0) {
    if (saved_ >= kMaxImages) {
      std::fprintf(stderr,
                   "twainapp: stopped after %d images: the source still reports %u pending\n",
                   saved_, static_cast<unsigned>(pending.Count));
      return kFailure;
    }
    // Asked anew for each image, as size and depth may differ from one to the next.
    TW_IMAGEINFO info{};
    TW_UINT16 result = CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (result != TWRC_SUCCESS) {
      ReportFailure("reading the image information", result, true);
      return kFailure;
    }
    PngImage image;
    const bool transferred =
        options_.memoryTransfer ? TransferMemory(info, image) : TransferNative(image);
    if (!transferred) {
      return kFailure;
    }
    const TW_UINT16 before = pending.Count;
    // Each transfer has to be ended before the next can begin; the call also returns how many
    // images remain.
    result = CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (result != TWRC_SUCCESS) {
      ReportFailure("ending the transfer", result, true);
      return kFailure;
    }
    // Updated before saving, so that a failed Save leaves Shutdown knowing whether images must be
    // discarded.
    transfersPending_ = pending.Count != 0;
    if (!Save(image)) {
      return kFailure;
    }
    // The first count is our own guess; after that each transfer should take one image away.
    unchanged = saved_ > 1 && pending.Count >= before ? unchanged + 1 : 0;
    // With counts of 3, 3, 3 after three transfers, the second and third each add one and the loop
    // stops after image 3. Any drop in the count starts over at zero.
    if (unchanged >= 2) {
      std::fprintf(stderr,
                   "twainapp: stopped after %d images: the source's pending count stays at %u\n",
                   saved_, static_cast<unsigned>(pending.Count));
      return kFailure;
    }
  }
  return kSuccess;
}

// Undoes the session in the order TWAIN requires: pending images, enabled source, open source,
// manager. A failing step is reported but its flag is cleared all the same, so the later steps
// still run and a second call repeats nothing.
void TwainApplication::Shutdown()
{
  if (sourceEnabled_ && transfersPending_) {
    // Images left after a failure: the source is disabled only once they are discarded.
    TW_PENDINGXFERS pending{};
    const TW_UINT16 result = CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    if (result != TWRC_SUCCESS) {
      ReportFailure("discarding the pending images", result, true);
    }
    transfersPending_ = false;
  }
  if (sourceEnabled_) {
    TW_USERINTERFACE userInterface{};
    const TW_UINT16 result =
        CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
    if (result != TWRC_SUCCESS) {
      ReportFailure("disabling the source", result, true);
    }
    sourceEnabled_ = false;
  }
  // The source is closed before the manager, because closing the manager does not by itself close
  // the sources.
  if (sourceOpen_) {
    const TW_UINT16 result = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    if (result != TWRC_SUCCESS) {
      ReportFailure("closing the source", result, false);
    }
    sourceOpen_ = false;
  }
  if (managerOpen_) {
    TW_HANDLE parent = nullptr;
    const TW_UINT16 result = CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    if (result != TWRC_SUCCESS) {
      ReportFailure("closing the TWAIN manager", result, false);
    }
    managerOpen_ = false;
  }
}

// The steps depend on each other, and the short-circuiting conditions stop at the first that
// fails. Every way out passes through Shutdown.
int TwainApplication::Run()
{
  if (!LoadManager() || !OpenManager() || !OpenSource()) {
    Shutdown();
    return kFailure;
  }
  if (!SetTransferMechanism() || !Enable()) {
    Shutdown();
    return kFailure;
  }
  // The source acquires after MSG_ENABLEDS and tells the outcome by its message.
  int code = kFailure;
  // Comes back as MSG_NULL when the time runs out, which ends in the last branch below with
  // kFailure.
  const TW_UINT16 message = NextMessage();
  if (message == MSG_XFERREADY) {
    transfersPending_ = true;
    code = TransferAll();
  } else if (message == MSG_CLOSEDSREQ) {
    std::fprintf(stderr, "twainapp: the source acquired no image and asks to be closed\n");
    code = kNoImage;
  } else {
    std::fprintf(stderr, "twainapp: the source sent no message after being enabled\n");
  }
  // Failures while closing are printed but leave the exit code as the acquisition decided it.
  Shutdown();
  if (code == kSuccess) {
    std::printf("twainapp: %d image(s) saved in %s\n", saved_, options_.outputFolder.c_str());
  }
  return code;
}
